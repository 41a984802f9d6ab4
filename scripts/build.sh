#!/usr/bin/env bash
# Sets up the machine (idempotent) and builds MoraPack into build/: the programs, their
# tests, benchmarks and package files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORAPACK_BUILD_TESTS=ON -DMORAPACK_BUILD_BENCH=ON >/dev/null
cmake --build build -j"$(nproc)"
