#!/usr/bin/env bash
# Drops a folder of 10,000 files of 4 KiB on an archive of 10,000 members and saves,
# through the real window, side by side with copying the same folder (cp -r) plus the
# old pack (cp) on the same disk. Goal: the drop and save within 3x of the copies.
#
#   bench/bench_add_drop.sh [data folder (default /tmp)] [files (default 10000)]
#                           [members (default 10000)] [rounds (default 3)]
#
# BUILD_DIR selects the build folder (default: build). The data are made in a fresh
# subfolder of the data folder and removed afterwards. Each round runs the copies and
# then the program on fresh copies of the inputs; the best round of each is compared.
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
cmake --build "$BUILD_DIR" --target add_drop_driver >/dev/null
DRIVER="$BUILD_DIR/bench/add_drop_driver"

work=$(mktemp -d "$DATA/add_drop.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$DRIVER" folder "$work/in" "$FILES" "$BYTES"
mkdir -p "$work/base"
"$DRIVER" archive "$work/base/arc.tbl" "$MEMBERS" "$BYTES"
# Read the inputs once so that neither side pays for the first read from disk.
cat "$work"/in/* "$work/base/arc.pp" > /dev/null

now_ms() { date +%s%3N; }
best_copy=""
best_program=""
best_inner=""
for round in $(seq 1 "$ROUNDS"); do
  rm -rf "$work/copy" "$work/run" "$work/home"
  mkdir -p "$work/copy" "$work/run" "$work/home"
  sync
  start=$(now_ms)
  cp -r "$work/in" "$work/copy/in"
  cp "$work/base/arc.pp" "$work/copy/arc.pp"
  copy_ms=$(( $(now_ms) - start ))

  cp "$work/base/arc.tbl" "$work/base/arc.pp" "$work/run/"
  sync
  start=$(now_ms)
  inner=$(MORAPACK_HOME="$work/home" QT_QPA_PLATFORM=offscreen \
          "$DRIVER" run "$work/run/arc.tbl" "$work/in" $((FILES + MEMBERS)) 2>"$work/stderr") || {
    echo "the program's run failed:" >&2; cat "$work/stderr" >&2; exit 1; }
  program_ms=$(( $(now_ms) - start ))
  drop_save_ms=$(echo "$inner" | sed -E 's/.*drop_ms=([0-9]+) save_ms=([0-9]+).*/\1 \2/' | awk '{print $1 + $2}')

  printf 'round %d: cp -r + cp %6d ms | program %6d ms (%s)\n' "$round" "$copy_ms" "$program_ms" "$inner"
  if [ -z "$best_copy" ] || [ "$copy_ms" -lt "$best_copy" ]; then best_copy=$copy_ms; fi
  if [ -z "$best_program" ] || [ "$program_ms" -lt "$best_program" ]; then best_program=$program_ms; fi
  if [ -z "$best_inner" ] || [ "$drop_save_ms" -lt "$best_inner" ]; then best_inner=$drop_save_ms; fi
done

ratio=$(awk -v p="$best_program" -v c="$best_copy" 'BEGIN { printf "%.2f", p / (c > 0 ? c : 1) }')
inner_ratio=$(awk -v p="$best_inner" -v c="$best_copy" 'BEGIN { printf "%.2f", p / (c > 0 ? c : 1) }')
echo "files $FILES x $BYTES bytes onto $MEMBERS members, best of $ROUNDS"
echo "cp -r + cp:                          $best_copy ms"
echo "whole program run (start to exit):   $best_program ms  = ${ratio}x"
echo "drop + save inside the window:       $best_inner ms  = ${inner_ratio}x"
awk -v r="$ratio" 'BEGIN { exit !(r <= 3.0) }' && echo "goal (<= 3x): met" || { echo "goal (<= 3x): NOT met"; exit 1; }
