#!/usr/bin/env bash
# Sets up what building and running needs, builds the two programs (morapack and
# morapack-tool, nothing else) and starts MoraPack; arguments go to the program.
# Without a display the program runs on Qt's offscreen platform (it then works its
# command line through and ends). The first start on a fresh Debian takes a few
# minutes, most of them the package download; later starts build only what changed.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash scripts/setup.sh run >&2
# A first configuration leaves out the tests and benchmarks, whose packages and build
# only scripts/test.sh needs; a build folder configured before keeps its options.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORAPACK_BUILD_TESTS=OFF -DMORAPACK_BUILD_BENCH=OFF >&2
fi
cmake --build build -j"$(nproc)" --target morapack morapack-tool >&2
exec "$here/build/morapack" "$@"
