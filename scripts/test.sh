#!/usr/bin/env bash
# Sets up, builds and runs every test (ctest), then the tests that need no window once
# more under AddressSanitizer and UndefinedBehaviorSanitizer (scripts/test_sanitized.sh,
# its own build in build-asan/; MORAPACK_SKIP_SANITIZED=1 leaves that pass out,
# MORAPACK_SANITIZE_WINDOW=1 adds the window's tests to it). Extra arguments go to ctest.
#
# morapack-tool is also built for Windows (scripts/build-windows.sh) and ctest runs its
# process tests once more against the .exe under wine64, and compares what the two
# builds write (the test tool_windows_build; MORAPACK_SKIP_WINDOWS=1 leaves it out).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ "${MORAPACK_SKIP_WINDOWS:-0}" != 1 ]; then
  bash scripts/build-windows.sh
  cmake -S . -B build -DMORAPACK_WINDOWS_TOOL="$PWD/build-windows/morapack-tool.exe" >/dev/null
else
  cmake -S . -B build -DMORAPACK_WINDOWS_TOOL= >/dev/null
fi
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@")
if [ "${MORAPACK_SKIP_SANITIZED:-0}" != 1 ]; then
  bash scripts/test_sanitized.sh "$@"
fi
