#!/usr/bin/env bash
# Save with pack rebuild of a 1 GiB pack, side by side with cp of the same pack on the
# same disk (goal: within 1.3x). Builds the benchmark program and runs it once.
#
#   bench/bench_save.sh [data folder (default /tmp)] [pack MiB (default 1024)] [members (default 1000)]
#
# BUILD_DIR selects the build folder (default: build). The data are made in a fresh
# subfolder of the data folder and removed afterwards; about 4 GiB must be free there.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD_DIR" --target bench_save_rebuild >/dev/null
exec "$BUILD_DIR/bench/bench_save_rebuild" "${1:-/tmp}" "${2:-1024}" "${3:-1000}"
