#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache python3
  libsdl2-dev libsdl2-image-dev libx11-dev libxtst-dev libxcomposite-dev
  libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0 mesa-utils
  libfontconfig-dev libfreetype-dev libharfbuzz-dev fonts-dejavu-core
  fonts-paratype fonts-lato fonts-liberation2
  libagg-dev libmupdf-dev libjbig2dec0-dev libopenjp2-7-dev libmujs-dev libgumbo-dev
  libjpeg-dev libpng-dev libtiff-dev libwebp-dev libgif-dev zlib1g-dev libssl-dev openssl
  libkrb5-dev krb5-kdc krb5-admin-server krb5-user
  duktape-dev patch libdw-dev libdbus-1-dev dbus-daemon libcups2-dev libxxhash-dev libsqlite3-dev
  putty-tools xdg-utils clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xclip postgresql
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "install-deps: installed ${#missing[@]} packages"
