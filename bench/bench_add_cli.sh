#!/usr/bin/env bash
# Adds 10,000 files of 4 KiB to an archive of 10,000 members and saves it under a new
# name, through the window's command line (headless) and through morapack-tool add,
# side by side with copying the same files (cp -r) plus the old pack (cp) on the same
# disk. Goal: each within 3x of the copies.
#
#   bench/bench_add_cli.sh [data folder (default /tmp)] [files (default 10000)]
#                          [members (default 10000)] [rounds (default 3)]
#
# BUILD_DIR selects the build folder (default: build). The data are made in a fresh
# subfolder of the data folder and removed afterwards; the best round of each is
# compared.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
DATA=${1:-/tmp}
FILES=${2:-10000}
MEMBERS=${3:-10000}
ROUNDS=${4:-3}
BYTES=4096

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD_DIR" --target add_drop_driver morapack morapack-tool >/dev/null
DRIVER="$BUILD_DIR/bench/add_drop_driver"
PROGRAM=$(realpath "$BUILD_DIR/morapack")
TOOL=$(realpath "$BUILD_DIR/morapack-tool")

work=$(mktemp -d "$DATA/add_cli.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$DRIVER" folder "$work/in" "$FILES" "$BYTES"
mkdir -p "$work/base"
"$DRIVER" archive "$work/base/arc.tbl" "$MEMBERS" "$BYTES"
cat "$work"/in/* "$work/base/arc.pp" > /dev/null
mapfile -t inputs < <(find "$work/in" -type f | sort)

ms() {  # ms <command...>: wall milliseconds of the command
  local start end
  start=$(date +%s%N)
  "$@"
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
best() { if [ -z "$1" ] || [ "$2" -lt "$1" ]; then echo "$2"; else echo "$1"; fi; }
fresh() { rm -rf "$work/run" "$work/home"; mkdir -p "$work/run" "$work/home"; cp "$work/base/arc.tbl" "$work/base/arc.pp" "$work/run/"; sync; }

best_copy=""; best_window=""; best_tool=""
for round in $(seq 1 "$ROUNDS"); do
  rm -rf "$work/copy"; mkdir -p "$work/copy"; sync
  copy=$(ms sh -c 'cp -r "$1/in" "$1/copy/in" && cp "$1/base/arc.pp" "$1/copy/arc.pp"' sh "$work")

  fresh
  window=$(MORAPACK_HOME="$work/home" QT_QPA_PLATFORM=offscreen ms "$PROGRAM" "$work/run/arc.tbl" "${inputs[@]}" "$work/run/out.tbl")
  [ -f "$work/run/out.tbl" ] || { echo "the window's command line saved nothing" >&2; exit 1; }

  fresh
  tool=$(MORAPACK_HOME="$work/home" ms "$TOOL" add "$work/run/arc.tbl" "${inputs[@]}")

  printf 'round %d: cp -r + cp %5d ms | morapack command line %5d ms | morapack-tool add %5d ms\n' \
    "$round" "$copy" "$window" "$tool"
  best_copy=$(best "$best_copy" "$copy"); best_window=$(best "$best_window" "$window"); best_tool=$(best "$best_tool" "$tool")
done

ratio() { awk -v p="$1" -v c="$2" 'BEGIN { printf "%.2f", p / (c > 0 ? c : 1) }'; }
echo "files $FILES x $BYTES bytes onto $MEMBERS members, best of $ROUNDS rounds"
echo "cp -r + cp:              $best_copy ms"
echo "morapack command line:   $best_window ms = $(ratio "$best_window" "$best_copy")x"
echo "morapack-tool add:       $best_tool ms = $(ratio "$best_tool" "$best_copy")x"
status=0
for r in "$(ratio "$best_window" "$best_copy")" "$(ratio "$best_tool" "$best_copy")"; do
  awk -v r="$r" 'BEGIN { exit !(r <= 3.0) }' || status=1
done
if [ "$status" = 0 ]; then echo "goal (each <= 3x cp): met"; else echo "goal (each <= 3x cp): NOT met"; fi
exit "$status"
