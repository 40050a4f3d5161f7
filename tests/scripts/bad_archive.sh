#!/usr/bin/env bash
# The built game started on damaged archives, headless: a game name that
# would name another settings key is refused before any window opens, and an
# archive without its main script ends the start with one error box; neither
# touches the settings of a working archive. Usage: bad_archive.sh <build dir>
set -euo pipefail

build="${1:?usage: bad_archive.sh <build dir>}"
game="$build/run/tavrikestrune"
mkarchive="$build/tools/mkarchive"
data="$build/gamedata"
for needed in "$game" "$mkarchive"; do
    if [ ! -x "$needed" ]; then
        echo "bad_archive: $needed not built" >&2
        exit 1
    fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config"

failed=0
# Runs the game from a folder of its own holding the given archive; checks
# its exit status and that its error output has the line expected.
expect() {
    local what=$1 status=$2 line=$3 folder=$4
    local got=0
    (cd "$folder" && timeout 60 ./tavrikestrune >"$folder/out.log" 2>&1) || got=$?
    if [ "$got" -ne "$status" ]; then
        echo "bad_archive: $what: exit status $got, not $status" >&2
        failed=1
    fi
    if [ "$(grep -cxF "$line" "$folder/out.log" || true)" -ne 1 ]; then
        echo "bad_archive: $what: not one line \"$line\" in:" >&2
        cat "$folder/out.log" >&2
        failed=1
    fi
}

# A game folder with the executable and an archive packed from `items`.
make_game() {
    local folder=$1
    shift
    mkdir -p "$folder"
    cp "$game" "$folder/"
    "$mkarchive" "$folder/TavriKestrune.bin" "$@" >/dev/null
}

printf 'Tavri\\Other' >"$work/badname.txt"
make_game "$work/badname" "$data" \
    "music_win.mod=$data/modules/music_win.mod" "music_final.mod=$data/modules/music_final.mod" \
    "GAMENAME=$work/badname.txt"
expect "a game name with a backslash" 1 "Error: The game data could not be loaded: GAMENAME" "$work/badname"
if [ -e "$work/config/Quillmoor/registry.sqlite3" ]; then
    echo "bad_archive: the refused archive made a settings file" >&2
    failed=1
fi

printf 'TavriKestrune' >"$work/name.txt"
make_game "$work/noscript" "GAMENAME=$work/name.txt"
cp -r "$build/run/layouts" "$work/noscript/"
expect "no main script" 0 "Error: The game data could not be loaded: datfile" "$work/noscript"

exit $failed
