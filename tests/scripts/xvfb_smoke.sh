#!/usr/bin/env bash
# The real window under Xvfb: starts an X server on a free display, runs the
# window smoke test of test_platform against it (a frame is drawn, clicked
# through the X server with xdotool, and photographed with xwd), stops the
# server. Usage: xvfb_smoke.sh <build dir>
set -euo pipefail

build="${1:?usage: xvfb_smoke.sh <build dir>}"
program="$build/tests/test_platform"

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "xvfb_smoke: Xvfb is not installed; skipped"
    exit 0
fi
for tool in xdotool xwd; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "xvfb_smoke: $tool is not installed" >&2
        exit 1
    fi
done
if [ ! -x "$program" ]; then
    echo "xvfb_smoke: $program not built" >&2
    exit 1
fi

work="$(mktemp -d)"
server=""
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the descriptor.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
server=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    if ! kill -0 "$server" 2>/dev/null; then
        echo "xvfb_smoke: Xvfb did not start" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "xvfb_smoke: Xvfb named no display" >&2
    exit 1
fi
display=":$(tr -d '[:space:]' <"$work/display")"
echo "xvfb_smoke: X server on $display"

# SDL's software renderer keeps the GL driver (and its JIT code) out of the
# run. The X libraries behind SDL's X11 backend keep allocations past exit
# that no suppression can name (their frames carry no unwind information),
# so this run leaves leak checking to the headless tests, which go through
# the same code of ours.
status=0
DISPLAY="$display" SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software \
    ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:halt_on_error=1" \
    TK_XVFB_DISPLAY="$display" TK_XVFB_SHOT="$work/shot.xwd" \
    "$program" --gtest_filter='XvfbSmoke.*' >"$work/test.log" 2>&1 || status=$?
cat "$work/test.log"
if [ "$status" -ne 0 ]; then
    exit "$status"
fi
# A test that did not run (filtered away or skipped) proves nothing.
if ! grep -q '^\[  PASSED  \] 1 test' "$work/test.log" || grep -q 'SKIPPED' "$work/test.log"; then
    echo "xvfb_smoke: the smoke test did not run" >&2
    exit 1
fi
