#!/usr/bin/env bash
# Full screen and message boxes on a real X server: starts Xvfb on a free
# display, runs the XvfbScreen tests of test_platform with no window
# manager, then again under openbox, and stops both. Screenshots are kept in
# $TK_XVFB_KEEP when it names a folder. Usage: xvfb_screen.sh <build dir>
set -euo pipefail

build="${1:?usage: xvfb_screen.sh <build dir>}"
program="$build/tests/test_platform"

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "xvfb_screen: Xvfb is not installed; skipped"
    exit 0
fi
for tool in xdotool xwd openbox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "xvfb_screen: $tool is not installed" >&2
        exit 1
    fi
done
if [ ! -x "$program" ]; then
    echo "xvfb_screen: $program not built" >&2
    exit 1
fi

work="$(mktemp -d)"
server=""
manager=""
cleanup() {
    for pid in $manager $server; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
server=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    if ! kill -0 "$server" 2>/dev/null; then
        echo "xvfb_screen: Xvfb did not start" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "xvfb_screen: Xvfb named no display" >&2
    exit 1
fi
display=":$(tr -d '[:space:]' <"$work/display")"
echo "xvfb_screen: X server on $display"
shots="${TK_XVFB_KEEP:-$work}"
mkdir -p "$shots"

# As in the smoke test, the X libraries' allocations kept past exit are
# left to the headless tests' leak checking.
run() {
    local wm="$1" status=0
    DISPLAY="$display" SDL_VIDEODRIVER=x11 \
        ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:halt_on_error=1" \
        TK_XVFB_WM="$wm" TK_XVFB_SHOTS="$shots" \
        timeout 120 "$program" --gtest_filter='XvfbScreen.*' >"$work/test-$wm.log" 2>&1 || status=$?
    cat "$work/test-$wm.log"
    if [ "$status" -ne 0 ]; then
        exit "$status"
    fi
    # Tests that did not run (filtered away or skipped) prove nothing.
    if ! grep -q '^\[  PASSED  \] 3 tests' "$work/test-$wm.log" || grep -q 'SKIPPED' "$work/test-$wm.log"; then
        echo "xvfb_screen: the tests did not run ($wm)" >&2
        exit 1
    fi
}

run none
DISPLAY="$display" openbox --sm-disable >"$work/openbox.log" 2>&1 &
manager=$!
run openbox
