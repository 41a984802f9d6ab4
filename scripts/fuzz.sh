#!/usr/bin/env bash
# Fuzzes with libFuzzer (clang, AddressSanitizer, UndefinedBehaviorSanitizer) for a
# given time, the targets side by side: table loading, the block decoder, the
# preview's readers of members, the settings file, the Wine registry and drive links.
#
#   scripts/fuzz.sh SECONDS [--runs N] [TARGET...]
#
# SECONDS     time per target (0: no time limit, then give --runs)
# --runs N    stop a target after N executions
# TARGET      table_load, decode, content, ini, registry, drives (default: all)
#
# Builds into build-fuzz/. The seed corpus is written there by the build; inputs the
# fuzzer finds interesting collect in build-fuzz/fuzz/corpus-run/TARGET, findings
# (crash-*, leak-*, timeout-*, oom-*) in build-fuzz/fuzz/findings/TARGET, the log in
# build-fuzz/fuzz/logs/TARGET.log. A finding makes the script fail; replay it with
#   build-fuzz/fuzz/fuzz_TARGET FILE
# and keep it as a regression case by copying it into the seed corpus generator's
# output (or the replay folder) once fixed.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ]; then
  sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
seconds=$1
shift
runs=-1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    table_load|decode|content|ini|registry|drives) targets+=("$1"); shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(table_load decode content ini registry drives)
if [ "$seconds" = 0 ] && [ "$runs" = -1 ]; then
  echo "give a time or --runs" >&2
  exit 2
fi

bash scripts/setup.sh
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DMORAPACK_BUILD_FUZZ=ON -DMORAPACK_BUILD_GUI=OFF \
  -DMORAPACK_BUILD_TESTS=OFF -DMORAPACK_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_corpus "${targets[@]/#/fuzz_}" >/dev/null

out=build-fuzz/fuzz
seed_dir() { [ "$1" = table_load ] && echo "$out/corpus/table" || echo "$out/corpus/$1"; }
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus-run/$t" "$out/findings/$t" "$out/logs"
  "$out/fuzz_$t" -max_total_time="$seconds" -runs="$runs" -print_final_stats=1 \
    -artifact_prefix="$out/findings/$t/" "$out/corpus-run/$t" "$(seed_dir "$t")" \
    >"$out/logs/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if ! wait "${pids[$i]}"; then status=1; fi
  executed=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$t.log" | grep -o '[0-9]*$' || true)
  # The last status line: coverage (cov) and features (ft) reached, time taken.
  last=$(grep -E '^#[0-9]+' "$out/logs/$t.log" | tail -1 || true)
  cov=$(echo "$last" | grep -o 'cov: [0-9]*' || true)
  ft=$(echo "$last" | grep -o 'ft: [0-9]*' || true)
  took=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$out/logs/$t.log" | grep -o '[0-9]* second' || true)
  findings=$(find "$out/findings/$t" -type f | wc -l)
  echo "$t: ${executed:-?} executions in ${took:-? second}s, ${cov:-cov: ?}, ${ft:-ft: ?}, $findings findings (log: $out/logs/$t.log)"
  [ "$findings" -eq 0 ] || status=1
done
exit $status
