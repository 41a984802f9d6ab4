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

# Wall time is the goal; CPU time (user + system) is printed beside it because it
# stays comparable when other work shares the machine.
timed() {  # timed <output file> <command...>: wall and CPU milliseconds into the file
  /usr/bin/time -f "%e %U %S" -o "$1.time" "${@:2}" > "$1"
  awk '{ printf "%d %d\n", $1 * 1000, ($2 + $3) * 1000 }' "$1.time" > "$1.ms"
}
best() { if [ -z "$1" ] || [ "$2" -lt "$1" ]; then echo "$2"; else echo "$1"; fi; }
best_copy=""; best_copy_cpu=""; best_program=""; best_program_cpu=""; best_inner=""
for round in $(seq 1 "$ROUNDS"); do
  rm -rf "$work/copy" "$work/run" "$work/home"
  mkdir -p "$work/copy" "$work/run" "$work/home"
  sync
  timed "$work/copy.out" sh -c 'cp -r "$1/in" "$1/copy/in" && cp "$1/base/arc.pp" "$1/copy/arc.pp"' sh "$work"
  read -r copy_ms copy_cpu < "$work/copy.out.ms"

  cp "$work/base/arc.tbl" "$work/base/arc.pp" "$work/run/"
  sync
  MORAPACK_HOME="$work/home" QT_QPA_PLATFORM=offscreen \
    timed "$work/program.out" "$DRIVER" run "$work/run/arc.tbl" "$work/in" $((FILES + MEMBERS)) 2>"$work/stderr" || {
    echo "the program's run failed:" >&2; cat "$work/stderr" >&2; exit 1; }
  read -r program_ms program_cpu < "$work/program.out.ms"
  inner=$(cat "$work/program.out")
  drop_save_ms=$(echo "$inner" | sed -E 's/.*drop_ms=([0-9]+) save_ms=([0-9]+).*/\1 \2/' | awk '{print $1 + $2}')

  printf 'round %d: cp -r + cp %5d ms (cpu %5d) | program %5d ms (cpu %5d; %s)\n' \
    "$round" "$copy_ms" "$copy_cpu" "$program_ms" "$program_cpu" "$inner"
  best_copy=$(best "$best_copy" "$copy_ms"); best_copy_cpu=$(best "$best_copy_cpu" "$copy_cpu")
  best_program=$(best "$best_program" "$program_ms"); best_program_cpu=$(best "$best_program_cpu" "$program_cpu")
  best_inner=$(best "$best_inner" "$drop_save_ms")
done

ratio() { awk -v p="$1" -v c="$2" 'BEGIN { printf "%.2f", p / (c > 0 ? c : 1) }'; }
echo "files $FILES x $BYTES bytes onto $MEMBERS members, best of $ROUNDS rounds"
echo "cp -r + cp:                          $best_copy ms (cpu $best_copy_cpu ms)"
echo "whole program run (start to exit):   $best_program ms = $(ratio "$best_program" "$best_copy")x" \
     "(cpu $best_program_cpu ms = $(ratio "$best_program_cpu" "$best_copy_cpu")x)"
echo "drop + save inside the window:       $best_inner ms = $(ratio "$best_inner" "$best_copy")x"
if awk -v r="$(ratio "$best_program" "$best_copy")" 'BEGIN { exit !(r <= 3.0) }'; then
  echo "goal (whole run <= 3x cp): met"
else
  echo "goal (whole run <= 3x cp): NOT met"
  exit 1
fi
