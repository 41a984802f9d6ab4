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

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/morapack_*.deb)
[ -f "$deb" ] || fail "cpack made no .deb"

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for file in ./usr/bin/morapack ./usr/bin/morapack-tool \
            ./usr/share/man/man1/morapack.1.gz ./usr/share/man/man1/morapack-tool.1.gz \
            ./usr/share/bash-completion/completions/morapack-tool \
            ./usr/share/metainfo/org.example.morapack.metainfo.xml \
            ./usr/share/applications/morapack.desktop \
            ./usr/share/doc/morapack/copyright ./usr/share/doc/morapack/changelog.Debian.gz; do
    grep -qx "$file" "$work/contents" || fail "not in the package: $file"
done
# dpkg-shlibdeps found the libraries the programs link.
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "Depends without Qt: $(dpkg-deb -f "$deb" Depends)"

# The package is not uploaded to Debian, so there is no ITP bug for its first
# changelog entry to close. The project has no mail address of its own: a package built
# without DEBEMAIL names its maintainer without one, which lintian reports in the
# control file and in the changelog's trailer; nothing but an invented address would
# silence that, so those two tags are left out then (and only then).
suppressed=initial-upload-closes-no-bugs
case $(dpkg-deb -f "$deb" Maintainer) in
    *"<"*"@"*">"*) ;;
    *) suppressed=$suppressed,malformed-contact,syntax-error-in-debian-changelog ;;
esac
lintian --fail-on error,warning --tag-display-limit 0 --suppress-tags "$suppressed" \
    "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian"; }
cat "$work/lintian.log"
echo "package, desktop entry, metadata and manual pages pass their checks"
