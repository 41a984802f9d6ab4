#!/bin/sh
# The package as a Debian maintainer checks it: the desktop entry, the AppStream
# metadata, the manual pages as man reads them, and lintian on the .deb that cpack
# makes from the build, which must hold the manual pages, the completion and the
# metadata. Any lintian error or warning fails.
#
# usage: package_checks.sh BUILD_FOLDER SOURCE_FOLDER
set -eu

build=$1
source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/morapack-package-XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for program in desktop-file-validate appstreamcli lintian man groff dpkg-deb dpkg-shlibdeps cpack; do
    command -v "$program" >/dev/null || fail "$program is missing (scripts/setup.sh installs it)"
done

desktop-file-validate "$source/packaging/morapack.desktop" || fail "desktop-file-validate"
appstreamcli validate --pedantic "$build/packaging/org.example.morapack.metainfo.xml" ||
    fail "appstreamcli validate"

# The manual pages read without a warning from man or groff.
for page in morapack morapack-tool; do
    man_page=$build/packaging/man/$page.1
    [ -s "$man_page" ] || fail "manual page not built: $man_page"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$man_page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man -l $page.1: $warnings"
    warnings=$(groff -k -Tutf8 -ww -z -man "$man_page" 2>&1)
    [ -z "$warnings" ] || fail "groff $page.1: $warnings"
done

# A package names its maintainer with an address, as Debian's tools take it from the
# environment cpack runs in; without one cpack says what to set and makes nothing.
(cd "$build" && env -u DEBFULLNAME -u DEBEMAIL -u NAME -u EMAIL cpack -G DEB -B "$work/anonymous" \
    >"$work/anonymous.log" 2>&1) && fail "cpack made a package without a maintainer"
grep -q 'DEBFULLNAME' "$work/anonymous.log" && grep -q 'DEBEMAIL' "$work/anonymous.log" ||
    { cat "$work/anonymous.log" >&2; fail "cpack without a maintainer does not say what to set"; }
[ -z "$(find "$work/anonymous" -name '*.deb' 2>/dev/null)" ] || fail "cpack without a maintainer left a .deb"

(cd "$build" && env -u NAME -u EMAIL DEBFULLNAME='Package Checks' DEBEMAIL=package-checks@example.org \
    cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/morapack_*.deb)
[ -f "$deb" ] || fail "cpack made no .deb"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "Package Checks <package-checks@example.org>" ] ||
    fail "maintainer: $(dpkg-deb -f "$deb" Maintainer)"

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for file in ./usr/bin/morapack ./usr/bin/morapack-tool \
            ./usr/share/man/man1/morapack.1.gz ./usr/share/man/man1/morapack-tool.1.gz \
            ./usr/share/bash-completion/completions/morapack-tool \
            ./usr/share/metainfo/org.example.morapack.metainfo.xml \
            ./usr/share/applications/morapack.desktop \
            ./usr/share/doc/morapack/copyright ./usr/share/doc/morapack/changelog.Debian.gz; do
    grep -qx "$file" "$work/contents" || fail "not in the package: $file"
done
# dpkg-shlibdeps found the libraries the programs link, the C library among them.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6widgets6; do
    echo "$depends" | grep -q "\(^\|, \)$library\( \|,\|$\)" || fail "Depends without $library: $depends"
done
# The preview reads TGA textures through Qt's image format plugins.
dpkg-deb -f "$deb" Recommends | grep -q 'qt6-image-formats-plugins' ||
    fail "Recommends without qt6-image-formats-plugins: $(dpkg-deb -f "$deb" Recommends)"
# The changelog's trailer names the same maintainer.
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/morapack/changelog.Debian.gz | gzip -dc |
    grep -q '^ -- Package Checks <package-checks@example.org>  ' || fail "changelog trailer without the maintainer"

# The package is not uploaded to Debian, so there is no ITP bug for its first
# changelog entry to close: that one warning is left out, nothing else.
lintian --fail-on error,warning --tag-display-limit 0 --suppress-tags initial-upload-closes-no-bugs \
    "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian"; }
# Plain lintian, as a user runs it, finds no error.
lintian "$deb" >"$work/lintian-plain.log" 2>&1 || { cat "$work/lintian-plain.log" >&2; fail "plain lintian"; }
cat "$work/lintian.log"
echo "package, desktop entry, metadata and manual pages pass their checks"
