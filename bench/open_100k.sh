#!/usr/bin/env bash
# Opening an archive of 100,000 members in the main window until its list is painted,
# side by side with `tar -tf` listing a tar of the same 100,000 names (goal: within 1.2x), and its peak memory against the window alone.
#
# First, as a user meets it: the program itself (build/morapack), headless, opening
# the archive from its command line and ending, its table in the literal form (9 MB,
# as 再圧縮実行=0 saves it), against `tar -tf` (goal: at most 1.2x), and its peak
# memory against the same run on an archive without members (goal: at most 1.5x: the
# table file and the decoded table are never both whole in memory, and nothing is
# kept per member beyond the list's row).
#
#   bench/open_100k.sh [members (default 100000)] [runs (default 5)]
#
# BUILD_DIR selects the build folder (default: build). The window runs on Qt's offscreen
# platform. Both sides are timed in every run, alternately, from warm caches; the
# medians are compared. The data are made in a fresh folder under /tmp and removed.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
COUNT=${1:-100000}
RUNS=${2:-5}
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD_DIR" --target open_100k_window morapack >/dev/null
PROGRAM="$BUILD_DIR/bench/open_100k_window"
WINDOW="$PWD/$BUILD_DIR/morapack"

WORK=$(mktemp -d /tmp/morapack-open-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen
export MORAPACK_HOME="$WORK/home"
export WINEPREFIX="$WORK/no-wine-prefix"
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$MORAPACK_HOME" "$WORK/files"
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$PROGRAM" make "$WORK/big.tbl" "$COUNT"
"$PROGRAM" make "$WORK/literal.tbl" "$COUNT" literal
"$PROGRAM" make "$WORK/empty.tbl" 0 literal
# The same names as empty files, then one tar of them.
"$PROGRAM" names "$COUNT" | (cd "$WORK/files" && xargs touch)
tar -cf "$WORK/big.tar" -C "$WORK/files" .
rm -rf "$WORK/files"

now_ns() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One untimed round of each warms the page cache.
listed=$(tar -tf "$WORK/big.tar" | grep -vc '/$')
"$PROGRAM" open "$WORK/big.tbl" >/dev/null

# The program itself, from its command line to its end.
run_ms() { local start end; start=$(now_ns); "$@" >/dev/null 2>&1; end=$(now_ns); echo $(( (end - start) / 1000 )); }
"$WINDOW" "$WORK/literal.tbl" >/dev/null 2>&1
program_tar=()
program_open=()
for _ in $(seq "$(( RUNS * 2 + 1 ))"); do
  program_tar+=("$(run_ms tar -tf "$WORK/big.tar")")
  program_open+=("$(run_ms "$WINDOW" "$WORK/literal.tbl")")
done
peak_program_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
program_kb=$(peak_program_kb "$WINDOW" "$WORK/literal.tbl")
empty_kb=$(peak_program_kb "$WINDOW" "$WORK/empty.tbl")
awk -v t="$(printf '%s\n' "${program_tar[@]}" | median)" -v o="$(printf '%s\n' "${program_open[@]}" | median)" \
    -v size="$(stat -c %s "$WORK/literal.tbl")" -v p="$program_kb" -v e="$empty_kb" 'BEGIN {
  printf "the program, %s members from its command line (table %.1f MB, literal), median of the runs:\n", "'"$COUNT"'", size / 1e6
  printf "  tar -tf %.1f ms, morapack %.1f ms   ratio %.2f (goal <= 1.2)\n", t / 1000, o / 1000, o / t
  printf "  peak memory %.1f MB, on an archive without members %.1f MB   ratio %.2f (goal <= 1.5)\n", p / 1024, e / 1024, p / e
}'

tar_ms=()
open_ms=()
window_ms=()
page_ms=()
end_ms=()
click_ms=()
for _ in $(seq "$RUNS"); do
  start=$(now_ns)
  tar -tf "$WORK/big.tar" >/dev/null
  end=$(now_ns)
  tar_ms+=("$(( (end - start) / 1000 ))")

  # Whole process (start-up, window, open, paint) and the open itself, as the program
  # measures it from the click on Open to the list's first paint.
  start=$(now_ns)
  result=$("$PROGRAM" open "$WORK/big.tbl")
  end=$(now_ns)
  window_ms+=("$(( (end - start) / 1000 ))")
  read -r inner members page jump click <<<"$result"
  open_ms+=("$inner")
  page_ms+=("$page")
  end_ms+=("$jump")
  click_ms+=("$click")
done

tar_median=$(printf '%s\n' "${tar_ms[@]}" | median)
open_median=$(printf '%s\n' "${open_ms[@]}" | median)
window_median=$(printf '%s\n' "${window_ms[@]}" | median)
page_median=$(printf '%s\n' "${page_ms[@]}" | median)
end_median=$(printf '%s\n' "${end_ms[@]}" | median)
click_median=$(printf '%s\n' "${click_ms[@]}" | median)
awk -v t="$tar_median" -v o="$open_median" -v w="$window_median" -v n="$members" -v l="$listed" \
    -v runs="$RUNS" -v p="$page_median" -v e="$end_median" -v c="$click_median" 'BEGIN {
  t /= 1000; w /= 1000
  printf "members listed: %d (tar entries: %d), median of %d runs\n", n, l, runs
  printf "tar -tf:                        %8.1f ms\n", t
  printf "Open until the list is painted: %8.1f ms   ratio %.2f (goal <= 1.2)\n", o, o / t
  printf "whole process (start to exit):  %8.1f ms   ratio %.2f\n", w, w / t
  printf "then, until painted: page down %.1f ms, jump to the end %.1f ms, click a line %.1f ms\n", p, e, c
}'

# Peak memory (resident set, no display) of the window with the archive open, against
# the window without an archive (goal: at most 1.5x).
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
idle_kb=$(peak_kb "$PROGRAM" idle -)
open_kb=$(peak_kb "$PROGRAM" open "$WORK/big.tbl")
awk -v i="$idle_kb" -v o="$open_kb" 'BEGIN {
  printf "peak memory: window alone %.1f MB, with the archive %.1f MB   ratio %.2f (goal <= 1.5)\n", i / 1024, o / 1024, o / i
}'

# The window's commands on the open archive: how long each holds the window (goal: no
# step over 100 ms).
read -r all_ms invert_ms matching_ms matched delete_ms deleted <<<"$("$PROGRAM" commands "$WORK/big.tbl")"
printf 'Select all %.1f ms, Invert %.1f ms, Select matching %.1f ms (%d lines), Delete %.1f ms (%d members)   (goal <= 100 each)\n' \
  "$all_ms" "$invert_ms" "$matching_ms" "$matched" "$delete_ms" "$deleted"
