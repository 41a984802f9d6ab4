#!/usr/bin/env bash
# Sets up what building and running needs, builds the two programs (morapack and
# morapack-tool) and their manual pages, and starts MoraPack; arguments go to the
# program. It runs in the folder it is started from, so file names on its command
# line are taken there, as they would be for the program itself. Without a display the
# program runs on Qt's offscreen platform (it then works its command line through and
# ends). The first start on a fresh Debian takes a few minutes, most of them the
# package download; later starts build only what changed.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh" run >&2
# A first configuration leaves out the tests and benchmarks, whose packages and build
# only scripts/test.sh needs; a build folder configured before keeps its options, and
# is configured again so that it finds what setup.sh installed since (scdoc).
if [ ! -f "$here/build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORAPACK_BUILD_TESTS=OFF -DMORAPACK_BUILD_BENCH=OFF >&2
else
  cmake -S "$here" -B "$here/build" >&2
fi
cmake --build "$here/build" -j"$(nproc)" --target morapack morapack-tool morapack_man_pages >&2
exec "$here/build/morapack" "$@"
