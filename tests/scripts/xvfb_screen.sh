#!/usr/bin/env bash
# Full screen and message boxes on a real X server: starts Xvfb on a free
# display, runs the XvfbScreen tests of test_platform with no window
# manager, then again under openbox (whose own full-screen key one test
# presses), and stops both. Screenshots are kept in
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

# A display number of its own, away from the low numbers other X servers
# on the machine take and give up: a server going away removes the socket
# of a newcomer that took its number.
display=""
for _ in $(seq 20); do
    number=$((100 + RANDOM % 800))
    [ -e "/tmp/.X11-unix/X$number" ] && continue
    Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    server=$!
    for _ in $(seq 100); do
        if ! kill -0 "$server" 2>/dev/null; then
            break
        fi
        if DISPLAY=":$number" xdotool getdisplaygeometry >/dev/null 2>&1; then
            display=":$number"
            break
        fi
        sleep 0.1
    done
    [ -n "$display" ] && break
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=""
done
if [ -z "$display" ]; then
    echo "xvfb_screen: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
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
    # Without a window manager its own full-screen test is the one skipped.
    local expected=4 skipped=""
    if [ "$wm" = none ]; then
        expected=3
        skipped="1 test"
    fi
    local skips
    skips="$(grep -o '^\[  SKIPPED \] [0-9]* tests*' "$work/test-$wm.log" | sed 's/^\[  SKIPPED \] //' || true)"
    if ! grep -q "^\[  PASSED  \] $expected tests" "$work/test-$wm.log" || [ "$skips" != "$skipped" ]; then
        echo "xvfb_screen: the tests did not run ($wm)" >&2
        exit 1
    fi
}

run none
# openbox with one key of its own: F11 switches the focused window into
# full screen and out of it.
cat >"$work/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard>
    <keybind key="F11"><action name="ToggleFullscreen"/></keybind>
  </keyboard>
</openbox_config>
XML
DISPLAY="$display" openbox --sm-disable --config-file "$work/rc.xml" >"$work/openbox.log" 2>&1 &
manager=$!
run openbox
