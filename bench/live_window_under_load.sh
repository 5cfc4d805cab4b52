#!/usr/bin/env bash
# The live window under load, as a viewer on a busy desktop has it: 30 s of the
# show in a window on a virtual X display (Xvfb), with SDL's disk audio driver
# writing what the sound device is given, while busy processes run (stress-ng; as
# many as cores, or as asked). Then counts the gaps in the device's stream (runs of
# silence where the offline render of the same stretch has sound) and times Esc, sent as
# a key to the window, until the end message. Along the way it presses the host's
# keys (F1, F12, F11 twice) and resizes the window.
#   bench/live_window_under_load.sh [path/to/quib] [seconds] [busy processes, default one a core]
# Needs xvfb, xdotool, stress-ng and python3 (Debian's packages of those names).
set -euo pipefail

quib=$(realpath "${1:-build/app/quib}")
seconds=${2:-30}
load=${3:-$(nproc)}
for tool in Xvfb xdotool stress-ng python3; do
  command -v $tool >/dev/null || { echo "live_window_under_load: needs $tool" >&2; exit 2; }
done
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT

# What the device should have been given: the same stretch, offline.
"$quib" --wav "$work/reference.wav" --esc-at $((seconds * 1000 + 2000)) >/dev/null 2>&1

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
stress-ng --cpu "$load" --timeout 3600s >/dev/null 2>&1 &
pids+=($!)
sleep 1

# In the work folder: F12 saves its screenshot there.
(cd "$work" && DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/device.raw" \
  exec "$quib" >"$work/out.txt" 2>"$work/err.txt") &
quib_pid=$!
pids+=($quib_pid)
sleep 3
window=$(DISPLAY=$display xdotool search --name '^quib$' | head -1)
DISPLAY=$display xdotool windowfocus "$window" 2>/dev/null || true
# The host's own keys and a resize along the way: none of them may starve the sound.
step=$(( (seconds - 3) / 6 ))
for action in "key F1" "key F12" "key F11" "key F11" "windowsize $window 1024 768" "key F1"; do
  sleep "$step"
  DISPLAY=$display xdotool $action >/dev/null 2>&1 || true
done
sleep $(( seconds - 3 - 6 * step ))
pressed=$(date +%s%N)
DISPLAY=$display xdotool key --window "$window" Escape
until [ -s "$work/out.txt" ]; do
  sleep 0.005
  kill -0 "$quib_pid" 2>/dev/null || break
done
ended=$(date +%s%N)
wait "$quib_pid" || true
echo "Esc to the end message: $(( (ended - pressed) / 1000000 )) ms"
grep -h "quib:" "$work/err.txt" || true

python3 - "$work/device.raw" "$work/reference.wav" <<'PYTHON'
import array, sys, wave
device = array.array("h", open(sys.argv[1], "rb").read())
with wave.open(sys.argv[2]) as w:
    reference = array.array("h", w.readframes(w.getnframes()))
SHORTEST = 32  # frames of exact silence that music never has: a starved device
def silent_runs(samples):
    runs, start = [], None
    for i in range(0, len(samples) - 1, 2):
        quiet = samples[i] == 0 and samples[i + 1] == 0
        if quiet and start is None:
            start = i // 2
        elif not quiet and start is not None:
            if i // 2 - start >= SHORTEST:
                runs.append((start, i // 2 - start))
            start = None
    return runs
def inner(runs, frames):  # leave out the silence before the music and after Esc
    return [r for r in runs if r[0] > 0 and r[0] + r[1] < frames]
frames = len(device) // 2
gaps = inner(silent_runs(device), frames)
own = inner(silent_runs(reference), len(reference) // 2)
print(f"device stream {frames / 48000:.1f} s; gaps {len(gaps)}, {sum(n for _, n in gaps) / 48:.0f} ms in all"
      f" (the offline render has {len(own)} such runs)")
for start, n in gaps[:10]:
    print(f"  at {start / 48000:7.3f} s: {n / 48:.1f} ms")
PYTHON
