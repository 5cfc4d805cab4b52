#!/usr/bin/env bash
# Pause and resume in the live window, as heard: the show in a window on a virtual
# X display (Xvfb) with SDL's disk audio driver, Pause pressed a few times with
# xdotool. For each pause, the largest step between neighbouring samples in the
# 5 ms where the sound goes and where it comes back, and the last and first
# sample beside the silence, against the music's own largest step in the second
# before (a cut with no fade steps from the music's level to 0 at once).
#   bench/pause_in_window.sh [path/to/quib] [pauses]
# Needs xvfb, xdotool and python3 with numpy (python3-numpy).
set -euo pipefail

quib=$(realpath "${1:-build/app/quib}")
pauses=${2:-3}
source "$(dirname "$0")/live_window_setup.sh"
needs pause_in_window Xvfb xdotool numpy
start_display
DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/device.raw" "$quib" >/dev/null 2>&1 &
quib_pid=$!
pids+=($quib_pid)
sleep 4
window=$(DISPLAY=$display xdotool search --name '^quib$' | head -1)
for ((i = 0; i < pauses; ++i)); do
  DISPLAY=$display xdotool key --window "$window" Pause
  sleep 1
  DISPLAY=$display xdotool key --window "$window" Pause
  sleep 2.$((RANDOM % 10))
done
DISPLAY=$display xdotool key --window "$window" Escape
wait "$quib_pid" || true

$python - "$work/device.raw" <<'PYTHON'
import sys
import numpy as np
RATE = 48000
device = np.fromfile(sys.argv[1], np.int16).reshape(-1, 2).astype(np.int32)
first = int(np.argmax(np.abs(device).sum(1) > 0))
quiet = np.abs(device).sum(1) == 0
step = np.abs(np.diff(device, axis=0)).max(1)
# The pauses: runs of exact silence longer than half a second after the music began.
edges = np.flatnonzero(np.diff(quiet[first:].astype(np.int8))) + first + 1
runs = [(a, b) for a, b in zip(edges[::2], edges[1::2]) if b - a > RATE // 2]
if not runs:
    print("no pause was heard")
    sys.exit(1)
FADE = RATE // 200  # 5 ms: where a fade would be
for a, b in runs:
    own = step[max(first, a - RATE):a - FADE].max()
    going, coming = step[a - FADE:a].max(), step[b - 1:b + FADE].max()
    print(f"pause at {a / RATE:7.3f} s for {(b - a) / RATE:.2f} s: largest step in the 5 ms going {going}, "
          f"coming back {coming} (last sample {np.abs(device[a - 1]).max()}, first {np.abs(device[b]).max()}); "
          f"the music's own in the second before {own}")
PYTHON
