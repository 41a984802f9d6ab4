#!/bin/sh
# The Windows build of morapack-tool under Wine, in a Wine prefix of its own made
# afresh for this run and removed after it:
#  1. the tool's process tests (test_tool) once more, against the .exe;
#  2. the same edits made by the Linux and the Windows tool, with Japanese member and
#     file names, must leave byte for byte the same pairs, lists and extracted files.
#   windows_pass.sh TEST_TOOL LINUX_TOOL WINDOWS_TOOL WINE64
set -eu
# Wine puts Windows' shared user data at its fixed address in every program it starts.
# With the address space laid out at random, another mapping lies there now and then
# (about one start in several thousand): the program then ends with exit status 1
# before it has run, and says why ("failed to map the shared user data", c0000018)
# only on a debug channel that WINEDEBUG=-all closes. That made tests fail by chance.
# The pass, and so every program it starts, runs with the layout fixed.
if [ -z "${MORAPACK_PASS_LAYOUT_FIXED:-}" ]; then
  MORAPACK_PASS_LAYOUT_FIXED=1 exec setarch "$(uname -m)" --addr-no-randomize sh "$0" "$@"
fi
test_tool=$1 linux_tool=$2 windows_tool=$3 wine64=$4
wineserver=$(dirname "$wine64")/wineserver
work=$(mktemp -d /tmp/morapack-windows-pass.XXXXXX)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Stopped from outside (a time-out), the pass still ends its server, which would
# otherwise stay for good.
trap 'exit 1' HUP INT TERM
# One server serves every run, started persistent before any program: a server that
# Wine starts by itself ends 3 seconds after its last program, and the next program
# then starts another one, and Wine's own programs with it, all over again (a pause
# that long comes now and then under load). Asked once a server runs, "-p" starts no
# second one and leaves the first as it is.
mkdir "$WINEPREFIX"
"$wineserver" -p
# The prefix is made by the first program Wine starts.
"$wine64" "$windows_tool" --version >/dev/null 2>&1

MORAPACK_TOOL_LAUNCHER="$wine64" MORAPACK_TOOL_PROGRAM="$windows_tool" "$test_tool"

# The same edits by both builds, each in a folder of its own.
for side in linux windows; do
  mkdir -p "$work/$side/home" "$work/$side/in/新しい"
  cd "$work/$side"
  printf 'grass' >in/grass.bmp
  printf 'テクスチャ' >'in/テクスチャ.bmp'
  printf 'new grass, longer' >'in/新しい/02!grass.bmp'
  printf 'voice' >'in/声.wav'
  printf 'data' >in/data.bin
  if [ "$side" = linux ]; then tool() { MORAPACK_HOME="$work/$side/home" "$linux_tool" "$@"; }
  else tool() { MORAPACK_HOME="$work/$side/home" "$wine64" "$windows_tool" "$@"; }
  fi
  tool create '書庫.tbl' in/grass.bmp 'in/テクスチャ.bmp' in/data.bin
  tool add '書庫.tbl' 'in/新しい/02!grass.bmp' 'in/声.wav'
  tool rename '書庫.tbl' data.bin 'con.bin'
  tool delete '書庫.tbl' 'テクスチャ.bmp'
  tool add '書庫.tbl' 'in/テクスチャ.bmp'
  tool list '書庫.tbl' >list.txt
  tool list --format=json '書庫.tbl' >list.json
  tool extract '書庫.tbl' -C out
  tool verify '書庫.tbl' >verify.txt
done
cd "$work"
for f in 書庫.tbl 書庫.pp list.txt list.json verify.txt; do
  cmp "linux/$f" "windows/$f"
done
diff -r linux/out windows/out
[ -f linux/out/_con.bin ]
[ -f 'linux/out/テクスチャ.bmp' ]
echo "the Linux and the Windows tool wrote the same pairs, lists and files"
