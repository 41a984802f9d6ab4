#!/usr/bin/env bash
# The preview of a 4096 x 4096 BMP member (goal: shown within 0.3 s of the click),
# Select matching on 100,000 members, and the memory of an open 100,000-member archive
# (the session alone, and the window with its list).
#
#   bench/preview_select.sh [runs (default 5)]
#
# BUILD_DIR selects the build folder (default: build). Runs on Qt's offscreen platform;
# the data are made in a fresh folder under /tmp and removed.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
RUNS=${1:-5}
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD_DIR" --target preview_select_window open_100k_window >/dev/null
PROGRAM="$BUILD_DIR/bench/preview_select_window"

WORK=$(mktemp -d /tmp/morapack-preview-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen
export MORAPACK_HOME="$WORK/home"
export WINEPREFIX="$WORK/no-wine-prefix"
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$MORAPACK_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

shown=(); worker=()
for _ in $(seq "$RUNS"); do
  read -r s w < <("$PROGRAM" preview "$WORK" 4096 2>/dev/null)
  shown+=("$s"); worker+=("$w")
done
printf 'preview of a 4096 x 4096 24-bit BMP (48 MB), median of %d runs:\n' "$RUNS"
printf '  click until shown:   %8.1f ms (goal < 300)\n' "$(printf '%s\n' "${shown[@]}" | median)"
printf '  read and decode:     %8.1f ms\n' "$(printf '%s\n' "${worker[@]}" | median)"

"$BUILD_DIR/bench/open_100k_window" make "$WORK/big.tbl" 100000 2>/dev/null
select_ms=(); for _ in $(seq "$RUNS"); do
  read -r ms lines < <("$PROGRAM" select "$WORK/big.tbl" '*.wav; chr0??_*' 2>/dev/null)
  select_ms+=("$ms")
done
printf 'Select matching "*.wav; chr0??_*" on 100,000 members: %.1f ms, %d lines selected\n' \
  "$(printf '%s\n' "${select_ms[@]}" | median)" "$lines"
read -r ms lines < <("$PROGRAM" select "$WORK/big.tbl" '*' 2>/dev/null)
printf 'Select matching "*" (every line):                        %.1f ms, %d lines selected\n' "$ms" "$lines"

session_kb=$("$PROGRAM" memory "$WORK/big.tbl" session 2>/dev/null)
window_kb=$("$PROGRAM" memory "$WORK/big.tbl" window 2>/dev/null)
empty_kb=$("$PROGRAM" memory "$WORK/big.tbl" none 2>/dev/null)
printf 'peak memory, 100,000 members: window without archive %s kB, session only %s kB, window with its list %s kB\n' \
  "$empty_kb" "$session_kb" "$window_kb"
