#!/usr/bin/env bash
# Installs the Debian packages MoraPack needs. Idempotent: does nothing when everything
# is already installed.
#
#   setup.sh          everything: to build and run, test, benchmark, fuzz and package,
#                     and to build morapack-tool for Windows and test it under Wine
#   setup.sh run      only what building and running the two programs, and making
#                     and reading their manual pages, needs
#   setup.sh package  what `run` needs, and what making the .deb and checking it
#                     with lintian needs
#   setup.sh windows  only what building morapack-tool for Windows and running it
#                     under Wine needs
set -euo pipefail

run_packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-image-formats-plugins
  qt6-translations-l10n
  fonts-ipafont-gothic
  scdoc man-db
)
# dpkg-shlibdeps (in dpkg-dev) computes the package's dependencies.
package_packages=(
  dpkg-dev lintian
)
other_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils imagemagick xdotool
  clang-14 libclang-rt-14-dev
  groff-base bash-completion
  desktop-file-utils appstream
  acl attr
)

# Debian's mingw-w64 (the POSIX thread model) and Wine's 64-bit loader; Qt's image
# classes on the build machine render the .exe's icon.
windows_packages=(
  cmake make g++ g++-mingw-w64-x86-64-posix wine64 qt6-base-dev libgl-dev
)

case "${1:-}" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  windows) packages=("${windows_packages[@]}") ;;
  *) packages=("${run_packages[@]}" "${package_packages[@]}" "${other_packages[@]}" "${windows_packages[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
