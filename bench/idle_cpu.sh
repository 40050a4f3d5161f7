#!/usr/bin/env bash
# The release game's CPU share and peak resident size under Xvfb, by hand:
# for each run folder given (a built `run/` with tavrikestrune, its archive
# and layouts) the game starts on its own X server with a private settings
# folder, and the CPU it uses is measured over 20 s at the main menu, on the
# island map, idle in a level and over the first seconds of a deal; then its
# peak resident size (VmHWM). Any command given after `--` is started the
# same way and measured over 20 s idle, for comparison.
#
# Usage: bench/idle_cpu.sh RUN_DIR [RUN_DIR ...] [-- COMMAND [ARG ...]]
# With IDLE_CPU_SHOTS set to a folder, each screen is photographed there
# (xwd), so that a run can be checked to have reached every screen.
# The X server's own share is shown beside the game's: presents through
# shared memory move work into it.
set -euo pipefail

window_seconds=20
deal_seconds=4
splash_seconds=9

runs=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    runs+=("$1")
    shift
done
[ "${1:-}" = "--" ] && shift
other=("$@")
if [ ${#runs[@]} -eq 0 ] && [ ${#other[@]} -eq 0 ]; then
    echo "usage: $0 RUN_DIR [RUN_DIR ...] [-- COMMAND [ARG ...]]" >&2
    exit 2
fi
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "idle_cpu: $tool is not installed" >&2; exit 1; }
done

ticks_per_second=$(getconf CLK_TCK)
work="$(mktemp -d)"
server=""
program=""
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

start_server() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    server=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
}

stop_all() {
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    program=""
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=""
    rm -f "$work/display"
}

# User plus system time of a process, in clock ticks.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# The CPU share (percent of one core) of the game and of the X server over
# the given seconds.
measure() {
    local seconds=$1 game_before server_before game_after server_after
    game_before=$(cpu_ticks "$program")
    server_before=$(cpu_ticks "$server")
    sleep "$seconds"
    game_after=$(cpu_ticks "$program")
    server_after=$(cpu_ticks "$server")
    awk -v g=$((game_after - game_before)) -v x=$((server_after - server_before)) -v s="$seconds" -v t="$ticks_per_second" \
        'BEGIN { printf "%5.1f %% (X %4.1f %%)", 100 * g / (s * t), 100 * x / (s * t) }'
}

peak_rss() {
    awk '/^VmHWM/ { printf "%d MB", $2 / 1024 }' "/proc/$program/status"
}

shot() {
    if [ -n "${IDLE_CPU_SHOTS:-}" ] && command -v xwd >/dev/null 2>&1; then
        mkdir -p "$IDLE_CPU_SHOTS"
        xwd -root -silent >"$IDLE_CPU_SHOTS/$1.xwd" || true
    fi
}

# Clicks a point of the game's 800 x 600 picture.
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
}

printf '%-34s %-22s %-22s %-22s %-22s %s\n' "program" "main menu (${window_seconds} s)" "map (${window_seconds} s)" \
    "level idle (${window_seconds} s)" "dealing (${deal_seconds} s)" "VmHWM"

for run in "${runs[@]}"; do
    start_server
    export XDG_CONFIG_HOME="$work/settings"
    rm -rf "$XDG_CONFIG_HOME"
    mkdir -p "$XDG_CONFIG_HOME"
    (cd "$run" && exec env SDL_AUDIODRIVER=dummy ./tavrikestrune >"$work/game.log" 2>&1) &
    program=$!
    sleep "$splash_seconds"
    window=$(xdotool search --pid "$program" | tail -1)
    tag=$(realpath "$run" | tr / _)
    menu=$(measure "$window_seconds")
    shot "$tag-menu"
    click 400 197 # Play
    sleep 3
    map=$(measure "$window_seconds")
    shot "$tag-map"
    click 713 33 # Start level
    dealing=$(measure "$deal_seconds")
    sleep 4
    shot "$tag-greeting"
    click 399 365 # the greeting's OK
    sleep 3
    level=$(measure "$window_seconds")
    shot "$tag-level"
    printf '%-34s %-22s %-22s %-22s %-22s %s\n' "$run" "$menu" "$map" "$level" "$dealing" "$(peak_rss)"
    stop_all
done

if [ ${#other[@]} -gt 0 ]; then
    start_server
    export XDG_CONFIG_HOME="$work/settings"
    rm -rf "$XDG_CONFIG_HOME"
    mkdir -p "$XDG_CONFIG_HOME"
    "${other[@]}" >"$work/other.log" 2>&1 &
    program=$!
    sleep "$splash_seconds"
    idle=$(measure "$window_seconds")
    printf '%-34s %-22s %-22s %-22s %-22s %s\n' "${other[*]}" "$idle (idle)" "-" "-" "-" "$(peak_rss)"
    stop_all
fi
