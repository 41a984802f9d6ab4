#!/bin/sh
# Installs the build into a fresh prefix and runs the installed programs from it,
# without MORAPACK_HOME and with a home folder of their own: an installed program never
# writes under its prefix, whoever runs it and whether or not it could write there. Its
# settings file lives in $XDG_CONFIG_HOME/morapack/, its staging folder in
# $XDG_DATA_HOME/morapack/Temp/; a settings file an earlier version kept in
# $XDG_DATA_HOME/morapack/ goes on working; a folder marked as portable (a morapack.ini
# beside the programs) keeps both beside the programs.
#
# As root the programs run once as root (who may write the prefix) and once as the user
# "nobody"; anyone else runs them as themselves.
#
# usage: installed_layout.sh BUILD_FOLDER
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

# Without a display.
unset MORAPACK_HOME DISPLAY WAYLAND_DISPLAY XDG_CONFIG_HOME XDG_DATA_HOME || true
export QT_QPA_PLATFORM=offscreen
mkdir -p "$work/run"
chmod 755 "$work"
chmod 777 "$work/run"
printf 'first member' > "$work/run/x.bmp"
printf 'second' > "$work/run/y.bmp"
chmod 666 "$work/run/x.bmp" "$work/run/y.bmp"

# What the prefix holds after the installation; nothing may be added to it.
prefix_files() { (cd "$prefix" && find . | sort); }
prefix_files >"$work/prefix.before"

users=me
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || fail "setpriv is needed to run as nobody"
    users="me nobody"
fi
for user in $users; do
    home=$work/home-$user
    mkdir -p "$home"
    if [ "$user" = nobody ]; then
        chown "$(id -u nobody):$(id -g nobody)" "$home"
        as_user() { setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups env HOME="$home" "$@"; }
    else
        as_user() { env HOME="$home" "$@"; }
    fi
    rm -f "$work/run/out.tbl" "$work/run/out.pp" "$work/run/masked.tbl" "$work/run/masked.pp"

    ( cd "$work/run" && as_user "$prefix/bin/morapack" x.bmp out.tbl ) 2>"$work/window.err" ||
        fail "$user: morapack: $(cat "$work/window.err")"
    [ -f "$home/.config/morapack/morapack.ini" ] || fail "$user: no settings file in ~/.config/morapack/"
    [ -d "$home/.local/share/morapack/Temp" ] || fail "$user: the file was not staged in ~/.local/share/morapack/Temp/"
    [ -z "$(ls -A "$home/.local/share/morapack/Temp")" ] || fail "$user: staged files left behind"
    [ -f "$work/run/out.tbl" ] && [ -f "$work/run/out.pp" ] || fail "$user: the archive was not written"
    listing=$(cd "$work/run" && as_user "$prefix/bin/morapack-tool" list out.tbl) ||
        fail "$user: morapack-tool cannot list the archive"
    [ "$listing" = "$(printf 'x.bmp\t0\t12')" ] || fail "$user: unexpected listing: $listing"

    # A settings file where an earlier version kept it: its codes go on working.
    # "[マスク]", "コード１=0x1234", "コード２=0x5678" in CP932.
    rm -f "$home/.config/morapack/morapack.ini"
    printf '[\203\175\203\130\203\116]\r\n\203\122\201\133\203\150\202\120=0x1234\r\n\203\122\201\133\203\150\202\121=0x5678\r\n' \
        >"$home/.local/share/morapack/morapack.ini"
    ( cd "$work/run" && as_user "$prefix/bin/morapack-tool" create masked.tbl y.bmp ) || fail "$user: morapack-tool create"
    ( cd "$work/run" && as_user "$prefix/bin/morapack-tool" list --codes 0 0 masked.tbl ) >/dev/null 2>&1 &&
        fail "$user: masked.tbl reads without the earlier settings file's codes"
    ( cd "$work/run" && as_user "$prefix/bin/morapack-tool" list --codes 0x1234 0x5678 masked.tbl ) >/dev/null ||
        fail "$user: masked.tbl does not read with the earlier settings file's codes"
    [ -f "$home/.config/morapack/morapack.ini" ] || fail "$user: the earlier settings file was not brought"

    prefix_files >"$work/prefix.after"
    cmp -s "$work/prefix.before" "$work/prefix.after" ||
        fail "$user: something was written under the prefix: $(diff "$work/prefix.before" "$work/prefix.after")"
done

# Folders are made only when something is written into them: a plain look at an
# archive leaves a fresh home folder empty.
fresh=$work/home-fresh
mkdir -p "$fresh" "$work/elsewhere"
( cd "$work/run" && env HOME="$fresh" "$prefix/bin/morapack-tool" list out.tbl ) >/dev/null ||
    fail "fresh home: morapack-tool list"
[ -z "$(ls -A "$fresh")" ] || fail "a plain list made folders: $(cd "$fresh" && find . -mindepth 1)"
# XDG variables that hold no absolute path are ignored, as the XDG rules say: the
# folders stay in the home folder, whatever folder the programs start in.
( cd "$work/elsewhere" && env HOME="$fresh" XDG_CONFIG_HOME=config XDG_DATA_HOME=./data \
    "$prefix/bin/morapack-tool" create relative.tbl ../run/x.bmp ) || fail "relative XDG: morapack-tool create"
( cd "$work/elsewhere" && env HOME="$fresh" XDG_CONFIG_HOME=config XDG_DATA_HOME=./data \
    "$prefix/bin/morapack" ../run/y.bmp window.tbl ) 2>"$work/window.err" || fail "relative XDG: morapack: $(cat "$work/window.err")"
[ ! -e "$work/elsewhere/config" ] && [ ! -e "$work/elsewhere/data" ] || fail "relative XDG variables were used"
[ -f "$fresh/.config/morapack/morapack.ini" ] && [ -d "$fresh/.local/share/morapack/Temp" ] ||
    fail "relative XDG variables: the home folder's folders were not used"
# Without HOME the programs never fall back on the folder they start in.
( cd "$work/elsewhere" && env -u HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME "$prefix/bin/morapack-tool" list relative.tbl ) \
    >/dev/null || fail "no HOME: morapack-tool list"
[ ! -e "$work/elsewhere/morapack" ] || fail "without HOME a folder morapack/ was made in the current folder"

# A folder the user marks as portable, by putting a settings file beside the programs.
: >"$prefix/bin/morapack.ini"
( cd "$work/run" && env HOME="$work/home-portable" "$prefix/bin/morapack-tool" create portable.tbl x.bmp ) ||
    fail "portable: morapack-tool create"
[ -d "$prefix/bin/Temp" ] || fail "portable: the staging folder is not beside the programs"
[ ! -e "$work/home-portable/.config/morapack" ] || fail "portable: the user's folders were used"

echo "installed programs write nothing under their prefix; a portable folder keeps its settings beside the programs"
