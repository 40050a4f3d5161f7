#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need that is
# not installed yet. Safe to run again: it does nothing when all are present.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
  # runtime libraries
  libsdl2-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev libvorbis-dev
  libmpg123-dev libxmp-dev libfreetype-dev libfontconfig-dev fonts-liberation2
  libsqlite3-dev libpixman-1-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool x11-apps lame vorbis-tools
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
