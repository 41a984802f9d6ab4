#!/usr/bin/env bash
# Lists of names (-T) against large archives through morapack-tool, at N and at N/10
# names and members, so that the time of each command shows how it grows: a name costs
# a hash lookup, whatever the archive's size, so every command is linear in the names
# plus the members. Goals at N = 100,000:
#   - list, extract -O of N names, delete of N names, N names that match no member:
#     each under 1 s;
#   - create and add of N files: these copy every file twice (into the staging folder
#     Temp/, then into the pack), so they are bound by the file system, not the names:
#     within 2x of cp -r of the same files (on this disk), and linear;
#   - 1,000 patterns: a pattern with text before its first wildcard ("m001*") looks at
#     the members whose names begin with that text only; one that begins with a
#     wildcard ("*001?.bin") is matched against every member, so the work is lines x
#     members, with a few byte comparisons for most pairs: 1,000 such lines on N
#     members under 3 s.
# A command whose time grows more than 15-fold from N/10 to N fails the run too.
#
#   bench/name_lists_100k.sh [data folder (default /tmp)] [N (default 100000)]
#
# BUILD_DIR selects the build folder (default: build). The data are made in a fresh
# subfolder of the data folder and removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
DATA=${1:-/tmp}
N=${2:-100000}

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD_DIR" --target morapack-tool >/dev/null
TOOL=$(realpath "$BUILD_DIR/morapack-tool")

work=$(mktemp -d "$DATA/name_lists.XXXXXX")
trap 'rm -rf "$work"' EXIT
export MORAPACK_HOME="$work/home"
mkdir -p "$MORAPACK_HOME"

ms() {  # ms <command...>: wall milliseconds of the command (its outputs dropped)
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

# make <count> <folder>: <count> files of 8 bytes named m000000.bin ..., and the lists.
make_data() {
  local count=$1 dir=$2
  mkdir -p "$dir/in" "$dir/more"
  # split writes the files far faster than a loop of the shell could.
  head -c $((count * 8)) /dev/urandom | (cd "$dir/in" && split -b 8 -a 6 -d --additional-suffix=.bin - m)
  head -c $((count * 8)) /dev/urandom | (cd "$dir/more" && split -b 8 -a 6 -d --additional-suffix=.bin - n)
  (cd "$dir" && find in -type f | sort >files.txt && find more -type f | sort >more.txt)
  sed 's|^in/||' "$dir/files.txt" >"$dir/names.txt"
  sed 's|^in/m|z|' "$dir/files.txt" >"$dir/missing.txt"
  seq -f 'm%03g*' 0 999 >"$dir/prefixed.txt"
  seq -f '*%03g?.bin' 0 999 >"$dir/leading.txt"
  sync
}

status=0
declare -A at
for size in $((N / 10)) "$N"; do
  dir="$work/$size"
  make_data "$size" "$dir"
  cd "$dir"
  at[cp,$size]=$(ms cp -r in copy)
  rm -rf copy
  at[create,$size]=$(ms "$TOOL" create a.tbl -T files.txt)
  [ "$("$TOOL" list a.tbl | wc -l)" = "$size" ] || { echo "create made no archive of $size members" >&2; exit 1; }
  at[list,$size]=$(ms "$TOOL" list a.tbl)
  at[extract,$size]=$(ms "$TOOL" extract -O a.tbl -T names.txt)
  at[missing,$size]=$(ms "$TOOL" extract -O a.tbl -T missing.txt)
  at[prefixed,$size]=$(ms "$TOOL" extract -O a.tbl -T prefixed.txt)
  at[leading,$size]=$(ms "$TOOL" extract -O a.tbl -T leading.txt)
  cp a.tbl b.tbl && cp a.pp b.pp
  at[add,$size]=$(ms "$TOOL" add b.tbl -T more.txt)
  [ "$("$TOOL" list b.tbl | wc -l)" = $((2 * size)) ] || { echo "add added no $size members" >&2; exit 1; }
  at[delete,$size]=$(ms "$TOOL" delete a.tbl -T names.txt)
  [ "$("$TOOL" list a.tbl | wc -l)" = 0 ] || { echo "delete left members" >&2; exit 1; }
  cd "$work"
  rm -rf "$dir"
done

small=$((N / 10))
printf '%-44s %9s %9s\n' "" "$small" "$N"
row() {  # row <key> <text> <goal ms at N, or "copy" for 2x cp -r>
  local key=$1 text=$2 goal=$3 a b limit
  a=${at[$key,$small]}
  b=${at[$key,$N]}
  limit=$goal
  [ "$goal" = copy ] && limit=$((2 * ${at[cp,$N]}))
  local verdict=ok
  if [ "$b" -gt "$limit" ]; then verdict="NOT met (goal $limit ms)"; status=1; fi
  if [ "$b" -gt $((15 * (a > 20 ? a : 20))) ]; then verdict="$verdict, grows faster than linear"; status=1; fi
  printf '%-44s %6d ms %6d ms  %s\n' "$text" "$a" "$b" "$verdict"
}
printf '%-44s %6d ms %6d ms\n' "cp -r of the files (for comparison)" "${at[cp,$small]}" "${at[cp,$N]}"
row create "create -T (files)" copy
row add "add -T (files) onto as many members" copy
row list "list" 1000
row extract "extract -O -T (every member by name)" 1000
row missing "extract -O -T (names that match no member)" 1000
row delete "delete -T (every member by name)" 1000
row prefixed "extract -O -T 1,000 patterns \"m001*\"" 1000
row leading "extract -O -T 1,000 patterns \"*001?.bin\"" 3000
if [ "$status" = 0 ]; then echo "goals: met"; else echo "goals: NOT met"; fi
exit "$status"
