#!/usr/bin/env bash
# Sets up, builds and runs every test (ctest), then the whole suite once more under
# AddressSanitizer and UndefinedBehaviorSanitizer (scripts/test_sanitized.sh, its own
# build in build-asan/; MORAPACK_SKIP_SANITIZED=1 leaves that pass out). Extra
# arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@")
if [ "${MORAPACK_SKIP_SANITIZED:-0}" != 1 ]; then
  bash scripts/test_sanitized.sh "$@"
fi
