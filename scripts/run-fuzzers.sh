#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a few seconds.
# Usage: scripts/run-fuzzers.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
jobs=$(nproc 2>/dev/null || echo 4)

if ! ls fuzz/*.cpp >/dev/null 2>&1; then
  echo "No fuzz targets yet."
  exit 0
fi

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTK_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$jobs"

failed=0
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  name=${name#fuzz_}
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  # The layout target reads its input after a "<images>" of its own: the
  # shipped layouts, without theirs, are its seeds.
  if [ "$name" = layout ]; then
    shipped=build/fuzz/seeds/layout
    mkdir -p "$shipped"
    for file in data/layouts/*.dat; do
      sed '0,/^<images>/s/^<images>//' "$file" > "$shipped/$(basename "$file")"
    done
    seeds+=("$shipped")
  fi
  extra=()
  # The tokenizer also gets inputs of megabytes, so that a word or a string
  # that grows badly with its length shows up as a slow run.
  if [ "$name" = tokenizer ]; then
    extra=(-max_len=4194304)
    # Seeds of megabytes: one long word, an unclosed quote, one long number.
    long=build/fuzz/seeds/tokenizer-long
    mkdir -p "$long"
    head -c 3000000 /dev/zero | tr '\0' 'w' > "$long/word"
    { printf '\0"'; head -c 3000000 /dev/zero | tr '\0' 'q'; } > "$long/quote"
    { printf '\0'; head -c 3000000 /dev/zero | tr '\0' '7'; } > "$long/number"
    seeds+=("$long")
  fi
  echo "== fuzz $name (${seconds}s)"
  if ! ASAN_OPTIONS=detect_leaks=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
      "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
      "${extra[@]}" "$corpus" "${seeds[@]}" > "build/fuzz/$name.log" 2>&1; then
    echo "fuzz $name FAILED"; tail -n 40 "build/fuzz/$name.log"
    failed=1
  fi
done
exit $failed
