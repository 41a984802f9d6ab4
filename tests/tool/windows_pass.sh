#!/bin/sh
# The Windows build of morapack-tool under Wine, in a Wine prefix of its own made
# afresh for this run and removed after it:
#  1. the tool's process tests (test_tool) once more, against the .exe;
#  2. the same edits made by the Linux and the Windows tool, with Japanese member and
#     file names, must leave byte for byte the same pairs, lists and extracted files;
#  3. the tool in cmd: wildcards, /? and quoted folders ending in a backslash;
#  4. the .exe's resources (version, manifest, icon) and its stripped debug sections;
#  5. the Windows manual's examples, run in cmd as printed.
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

# ---- In cmd, as a Windows user types it -------------------------------------------
# cmd passes wildcards, "/?" and a quoted folder's closing backslash on as typed; the
# tool must take them as Windows programs do. The .exe lies in the folder, as the zip
# unpacks it, and each status is written down for the checks below.
mkdir -p "$work/cmd/new/sub.bmp"
cd "$work/cmd"
cp "$windows_tool" morapack-tool.exe
printf 'grass 1' >'new/01!grass.bmp'
printf 'grass 2' >'new/02!grass.bmp'
printf 'stone' >new/Stone.BMP
printf 'not a bmp' >new/x.bmpx
printf 'readme' >new/readme
printf 'thumbnails' >new/Thumbs.db
sed 's/$/\r/' >habits.bat <<'EOF'
@echo off
attrib +h +s new\Thumbs.db
morapack-tool create w.tbl new\*.bmp
>>status.txt echo create %errorlevel%
morapack-tool add w.tbl "new\*.*" -v >added.txt
>>status.txt echo add %errorlevel%
morapack-tool add w.tbl new\*.gif 2>nomatch.txt
>>status.txt echo nomatch %errorlevel%
morapack-tool list w.tbl >list.txt
morapack-tool /? >help.txt
>>status.txt echo help %errorlevel%
morapack-tool extract w.tbl -C "out dir\" grass.bmp Stone.BMP
>>status.txt echo extract %errorlevel%
morapack-tool extract w.tbl -C "%CD%\whole path\"
>>status.txt echo extract-full %errorlevel%
exit /b 0
EOF
"$wine64" cmd /c habits.bat
printf 'create 0\r\nadd 0\r\nnomatch 1\r\nhelp 0\r\nextract 0\r\nextract-full 0\r\n' | cmp - status.txt
# new\*.bmp in name order (02! replaces 01!), not x.bmpx; "new\*.*" quoted too, with
# the name without a dot, never the hidden system file or the folder.
printf 'Stone.BMP\t0\t5\ngrass.bmp\t5\t7\nreadme\t12\t6\nx.bmpx\t18\t9\n' >expected-list.txt
cmp expected-list.txt list.txt
printf 'grass.bmp\ngrass.bmp\nreadme\nStone.BMP\nx.bmpx\n' | cmp - added.txt
grep -q 'new\\\*.gif: no file matches' nomatch.txt
MORAPACK_HOME="$work/cmd" "$wine64" morapack-tool.exe --help | cmp - help.txt
# The folders as meant: no name ending in a quote, no argument swallowed.
[ "$(LC_ALL=C ls 'out dir')" = "$(printf 'Stone.BMP\ngrass.bmp')" ]
[ "$(cat 'out dir/grass.bmp')" = 'grass 2' ]
[ "$(ls 'whole path' | wc -l)" = 4 ]
[ "$(ls -d ./*\"* 2>/dev/null | wc -l)" = 0 ]
echo "cmd's wildcards, /? and quoted folders are taken as Windows programs take them"

# ---- The .exe as a Windows program ------------------------------------------------
# Version information from the project's version, a manifest (run as the user, the
# Windows versions named, long paths, no UTF-8 code page), the icon, no debug sections.
version=$("$linux_tool" --version | sed 's/^morapack-tool //')
x86_64-w64-mingw32-windres -J coff -O rc -i "$windows_tool" -o "$work/resources.rc"
for want in "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
            'VALUE "OriginalFilename", "morapack-tool.exe"' 'level=""asInvoker""' \
            '<longPathAware xmlns=""http://schemas.microsoft.com/SMI/2016/WindowsSettings"">true</longPathAware>' \
            '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' \
            '/* Type: group icon'; do
  grep -qF "$want" "$work/resources.rc" || { echo "not in the .exe's resources: $want"; exit 1; }
done
! grep -q activeCodePage "$work/resources.rc"
! x86_64-w64-mingw32-objdump -h "$windows_tool" | grep -q '\.debug_'
echo "the .exe carries its version, manifest and icon, and no debug sections"

# ---- The Windows manual's examples, in cmd as printed --------------------------------
# Every line after "C:\mods>" in its EXAMPLES is run in cmd, in order, in a folder
# holding the files they name; what each writes (both streams) must be the lines the
# manual shows under it.
manual=$(dirname "$0")/../../packaging/windows/morapack-tool.txt.in
mkdir -p "$work/examples/new" "$work/examples/DATA" "$work/examples-home"
cd "$work/examples"
cp "$windows_tool" morapack-tool.exe
head -c 1000 /dev/zero | tr '\0' g >grass.bmp
head -c 2104 /dev/zero | tr '\0' s >stone.bmp
head -c 3390 /dev/zero | tr '\0' G >'new/02!grass.bmp'
head -c 512 /dev/zero | tr '\0' k >new/sky.bmp
printf 'sky.bmp\r\n' >old-members.txt
printf 'a' >"$work/examples-home/a.bmp"
printf 'b' >"$work/examples-home/b.bmp"
MORAPACK_HOME="$work/examples-home" "$linux_tool" --codes 0x12345678 0x9ABCDEF0 \
  create DATA/system.tbl "$work/examples-home/a.bmp" "$work/examples-home/b.bmp"
awk '
  /^EXAMPLES/ { on = 1; print "@echo off" >"examples.bat"; next }
  !on { next }
  /^    C:\\mods> / {
    n++; command = substr($0, 14); output = 1
    printf "" >("expected-" n ".txt")
    # A line with its own redirection writes nothing on the screen.
    if (index(command, ">")) print command >"examples.bat"
    else print command " >output-" n ".txt 2>&1" >"examples.bat"
    next
  }
  /^    PS> / { output = 0; next }
  /^    / && output { print substr($0, 5) >("expected-" n ".txt"); next }
  { output = 0 }
  END { print "exit /b 0" >"examples.bat" }
' "$manual"
sed -i 's/$/\r/' examples.bat
[ "$(grep -c morapack-tool examples.bat)" -ge 12 ]
"$wine64" cmd /c examples.bat
for expected in expected-*.txt; do
  output=output-${expected#expected-}
  # (cmd's echo keeps the blank before a redirection)
  if [ -f "$output" ]; then sed 's/[ \r]*$//' "$output" | cmp - "$expected"
  else [ ! -s "$expected" ]
  fi
done
cmp grass-copy.bmp 'new/02!grass.bmp'
[ -f out/stone.bmp ] && [ "$(ls 'extracted files' | wc -l)" = 3 ] && [ -s members.json ]
echo "the Windows manual's examples run in cmd as printed"
