#!/usr/bin/env bash
# Makes the encoded sound fixtures of the sound tests: half a second of a
# 441 Hz sine (50 frames a period at 22050 Hz, mono, amplitude 16384), encoded
# as Ogg Vorbis with oggenc and as MPEG Layer III with lame.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/sine.wav" <<'PY'
import math, struct, sys, wave
rate, frequency, frames = 22050, 441, 11025
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(rate)
    out.writeframes(b"".join(struct.pack("<h", round(16384 * math.sin(2 * math.pi * frequency * i / rate))) for i in range(frames)))
PY
oggenc --quiet -q 0 -o sine441.ogg "$work/sine.wav"
lame --quiet -b 64 "$work/sine.wav" sine441.mp3
