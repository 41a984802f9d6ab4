#!/bin/sh
# Installs the build into a fresh prefix and runs the installed programs from it, as a
# user who cannot write the prefix and without MORAPACK_HOME: their settings file and
# staging folder must then live under $XDG_DATA_HOME/morapack/, and nothing may be
# written beside the programs.
#
# root may write any folder (access(W_OK) says yes even for a read-only one), so as
# root the programs run as the user "nobody"; anyone else gets the prefix's bin/
# folder made read-only. Before that, the same program run by a user who CAN write
# bin/ must keep its settings there: the folder's writability decides, nothing else.
#
# usage: readonly_install.sh BUILD_FOLDER
set -eu

build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/morapack-install-XXXXXX")
prefix=$work/prefix
cleanup() {
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/morapack bin/morapack-tool share/applications/morapack.desktop \
            share/mime/packages/morapack.xml share/pixmaps/morapack.xpm \
            share/icons/hicolor/32x32/apps/morapack.png share/icons/hicolor/256x256/apps/morapack.png \
            share/man/man1/morapack.1.gz share/man/man1/morapack-tool.1.gz \
            share/bash-completion/completions/morapack-tool share/metainfo/org.example.morapack.metainfo.xml \
            share/doc/morapack/copyright; do
    [ -f "$prefix/$file" ] || fail "not installed: $file"
done
[ -x "$prefix/bin/morapack" ] && [ -x "$prefix/bin/morapack-tool" ] || fail "programs not executable"
grep -q '^MimeType=application/x-morapack-table;$' "$prefix/share/applications/morapack.desktop" ||
    fail "desktop entry without the table MIME type"
grep -q 'type="application/x-morapack-table"' "$prefix/share/mime/packages/morapack.xml" &&
    grep -q 'pattern="\*.tbl"' "$prefix/share/mime/packages/morapack.xml" || fail "MIME type for *.tbl missing"
if command -v update-mime-database >/dev/null; then
    # The MIME database built from our file alone knows *.tbl.
    mkdir -p "$work/mime/packages"
    cp "$prefix/share/mime/packages/morapack.xml" "$work/mime/packages/"
    update-mime-database "$work/mime" >/dev/null 2>&1 || fail "update-mime-database refuses the MIME file"
    grep -q 'application/x-morapack-table:\*.tbl' "$work/mime/globs2" || fail "the MIME database does not map *.tbl"
fi

# Without a display; settings only where the rule puts them.
unset MORAPACK_HOME DISPLAY WAYLAND_DISPLAY || true
export QT_QPA_PLATFORM=offscreen
data=$work/data
mkdir -p "$data" "$work/run"
chmod 755 "$work"
chmod 777 "$data" "$work/run"
printf 'first member' > "$work/run/x.bmp"
printf 'second' > "$work/run/y.bmp"
chmod 666 "$work/run/x.bmp" "$work/run/y.bmp"

# 1. A writable program folder keeps the settings beside the program.
( cd "$work/run" && XDG_DATA_HOME=$data "$prefix/bin/morapack" x.bmp first.tbl ) 2>"$work/first.err" ||
    fail "morapack in a writable folder: $(cat "$work/first.err")"
[ -f "$prefix/bin/morapack.ini" ] || fail "writable program folder: morapack.ini not beside the program"
[ ! -e "$data/morapack" ] || fail "writable program folder: $data/morapack was used"
rm -rf "$prefix/bin/morapack.ini" "$prefix/bin/Temp"

# 2. A program folder its user cannot write.
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || fail "setpriv is needed to run as nobody"
    nobody_uid=$(id -u nobody)
    nobody_gid=$(id -g nobody)
    as_user() { setpriv --reuid="$nobody_uid" --regid="$nobody_gid" --clear-groups "$@"; }
    # What the test relies on: nobody really cannot write bin/.
    as_user sh -c "test ! -w '$prefix/bin'" || fail "nobody can write $prefix/bin"
else
    chmod a-w "$prefix/bin"
    as_user() { "$@"; }
    [ ! -w "$prefix/bin" ] || fail "cannot make $prefix/bin read-only"
fi

( cd "$work/run" && as_user env XDG_DATA_HOME="$data" "$prefix/bin/morapack" x.bmp out.tbl ) 2>"$work/second.err" ||
    fail "morapack from a read-only folder: $(cat "$work/second.err")"
[ -f "$data/morapack/morapack.ini" ] || fail "no morapack.ini in \$XDG_DATA_HOME/morapack/"
[ -d "$data/morapack/Temp" ] || fail "the file was not staged in \$XDG_DATA_HOME/morapack/Temp"
[ -z "$(ls -A "$data/morapack/Temp")" ] || fail "staged files left behind"
[ ! -e "$prefix/bin/morapack.ini" ] && [ ! -e "$prefix/bin/Temp" ] || fail "something was written beside the program"
[ -f "$work/run/out.tbl" ] && [ -f "$work/run/out.pp" ] || fail "the archive was not written"
listing=$(cd "$work/run" && as_user env XDG_DATA_HOME="$data" "$prefix/bin/morapack-tool" list out.tbl) ||
    fail "morapack-tool cannot list the archive"
[ "$listing" = "$(printf 'x.bmp\t0\t12')" ] || fail "unexpected listing: $listing"

# 3. morapack-tool reads its codes from that same settings file and stages there too.
#    "[マスク]", "コード１=0x1234", "コード２=0x5678" in CP932.
printf '[\203\175\203\130\203\116]\r\n\203\122\201\133\203\150\202\120=0x1234\r\n\203\122\201\133\203\150\202\121=0x5678\r\n' \
    >>"$data/morapack/morapack.ini"
( cd "$work/run" && as_user env XDG_DATA_HOME="$data" "$prefix/bin/morapack-tool" create masked.tbl y.bmp ) ||
    fail "morapack-tool create"
[ -z "$(ls -A "$data/morapack/Temp")" ] || fail "morapack-tool left staged files"
[ ! -e "$prefix/bin/Temp" ] || fail "morapack-tool staged beside the program"
( cd "$work/run" && as_user env XDG_DATA_HOME="$data" "$prefix/bin/morapack-tool" list --codes 0 0 masked.tbl ) \
    >/dev/null 2>&1 && fail "masked.tbl reads without the settings file's codes"
( cd "$work/run" && as_user env XDG_DATA_HOME="$data" "$prefix/bin/morapack-tool" list --codes 0x1234 0x5678 masked.tbl ) \
    >/dev/null || fail "masked.tbl does not read with the settings file's codes"

echo "installed programs keep settings and staging in \$XDG_DATA_HOME/morapack/ when bin/ is read-only"
