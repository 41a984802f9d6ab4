#!/usr/bin/env bash
# Cross-builds morapack-tool for 64-bit Windows with Debian's mingw-w64 into
# build-windows/morapack-tool.exe, statically linked so that the .exe runs alone (under
# Wine here, or on Windows). With "zip" it also makes the zip for Windows users:
#   scripts/build-windows.sh [zip]   ->  build-windows/morapack-tool-<version>-win64.zip
# Installs what it needs first (scripts/setup.sh windows).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh windows
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
jobs=$(nproc)
[ "$jobs" -le 2 ] || jobs=2
# The editor is built too: no Windows program uses it yet, but it must stay free of
# anything a Windows build lacks.
cmake --build build-windows -j"$jobs" --target morapack-tool morapack_editor
if [ "${1:-}" = zip ]; then
  cmake --build build-windows --target windows_zip
fi
