#!/usr/bin/env bash
# Installs the Debian packages one of the two commands needs that are not
# installed yet: "play" what the game needs to build and run, "check" that and
# what the tests, the fuzzers and the benchmarks need too. Safe to run again:
# it does nothing when all are present.
# Usage: scripts/install-deps.sh play|check
set -euo pipefail

play_packages=(
  # build
  cmake ninja-build g++ pkg-config
  # libraries and the font the game and its data builder use
  libsdl2-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev libvorbis-dev
  libmpg123-dev libxmp-dev libfreetype-dev libfontconfig-dev fonts-liberation2
  libsqlite3-dev libpixman-1-dev
  # opens the game's web page in the browser
  xdg-utils
)
check_packages=(
  # unit tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the real window under an X server, driven, photographed, and under a
  # window manager
  xvfb xdotool x11-apps openbox
  # fuzzers (clang with libFuzzer and the sanitizer runtimes)
  clang libclang-rt-14-dev
  # remaking the encoded sound fixtures (tests/data/make-sounds.sh)
  lame vorbis-tools
  # the layout generator, run by the test that checks data/layouts
  python3
)

case "${1:-}" in
  play) packages=("${play_packages[@]}") ;;
  check) packages=("${play_packages[@]}" "${check_packages[@]}") ;;
  *)
    echo "usage: $0 play|check" >&2
    exit 2
    ;;
esac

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
