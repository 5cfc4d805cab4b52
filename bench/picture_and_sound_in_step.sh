#!/usr/bin/env bash
# The picture and the sound in step, as a viewer sees and hears them: the show in
# a window on a virtual X display (Xvfb) exactly the window's size, the screen
# captured at 100 frames a second with ffmpeg's x11grab (each capture stamped
# with the wall clock), and the sound device's stream written by SDL's disk audio
# driver, its growth logged against the same clock. Each capture is matched to the
# show's own frames (rendered offline), each moment of the device stream to the
# show's sound (the --wav render) by correlation, so every change of picture has a
# picture time and a sound time. Reports picture minus sound, in ms (positive: the
# picture leads), in steady play, at the start, and at the first change after each
# seek; how many distinct pictures the window showed each second, and how often it
# held one over 30 ms while the show went on. The captures are 10 ms apart, so
# each change's time is good to +-5 ms: medians over many changes are the figure.
#   bench/picture_and_sound_in_step.sh [path/to/quib] [seconds before the seeks] [seeks] [quib options...]
# (the options default to --frame-blend off). KEEP_WORK=1 keeps the captures.
# Needs xvfb, xdotool, ffmpeg and python3 with numpy (python3-numpy).
set -euo pipefail

quib=$(realpath "${1:-build/app/quib}")
steady=${2:-20}
seeks=${3:-20}
shift 3 2>/dev/null || shift $#
options=("$@")
# The frames as they came: a blend of two frames matches neither.
[ ${#options[@]} -gt 0 ] || options=(--frame-blend off)
source "$(dirname "$0")/live_window_setup.sh"
needs picture_and_sound_in_step Xvfb xdotool ffmpeg numpy
export XDG_CACHE_HOME=$work/cache

# The show's own sound and frames, offline (the frames as the captures will be:
# 4:3, in grey, at 160 x 120).
"$quib" --wav "$work/reference.wav" >/dev/null 2>&1
"$quib" --headless --frames "$work/frames" >/dev/null 2>&1
ffmpeg -loglevel error -start_number 0 -i "$work/frames/frame_%06d.png" -vf scale=160:120,format=gray \
  -f rawvideo "$work/frames.gray"
pictures=("$work"/frames/frame_*.png)
first_frame=$(basename "${pictures[0]}" .png | tr -dc 0-9)
rm -rf "$work/frames"

start_display 960x720
ffmpeg -loglevel info -copyts -f x11grab -framerate 100 -video_size 960x720 -i "$display+0,0" \
  -vf scale=160:120,format=gray,showinfo -fps_mode passthrough -f rawvideo "$work/capture.gray" \
  </dev/null >/dev/null 2>"$work/capture.log" &
grabber=$!
pids+=($grabber)
sleep 1
: >"$work/device.raw"
# The device stream's growth against the wall clock (the disk driver writes each
# buffer as the device takes it).
$python - "$work/device.raw" "$work/growth.txt" <<'PYTHON' &
import os, sys, time
path, out = sys.argv[1], open(sys.argv[2], "w")
last = -1
while True:
    size = os.stat(path).st_size
    if size != last:
        out.write(f"{time.time_ns()} {size}\n")
        last = size
    if os.path.exists(path + ".stop"):
        break
    time.sleep(0.0002)
out.close()
PYTHON
watcher=$!
pids+=($watcher)
DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/device.raw" \
  "$quib" "${options[@]}" >/dev/null 2>"$work/err.txt" &
quib_pid=$!
pids+=($quib_pid)
echo "start $(date +%s%N)" >"$work/keys.txt"
sleep "$steady"
window=$(DISPLAY=$display xdotool search --name '^quib$' | head -1)
keys=(Right Left 3 Right Next Left 4 Prior Right 2 Left Right 5 Left Next Right 3 Left Home Right)
for ((i = 0; i < seeks; ++i)); do
  key=${keys[i % ${#keys[@]}]}
  echo "$key $(date +%s%N)" >>"$work/keys.txt"
  DISPLAY=$display xdotool key --window "$window" "$key"
  sleep 2
done
DISPLAY=$display xdotool key --window "$window" Escape
wait "$quib_pid" || true
touch "$work/device.raw.stop"
wait "$watcher" || true
kill -INT "$grabber"
wait "$grabber" || true

$python - "$work" "$first_frame" <<'PYTHON'
import re, sys, wave
import numpy as np
work, first_frame = sys.argv[1], int(sys.argv[2])
RATE = 48000
FRAME_MS = 800 * 449 / 25.175e6 * 1000  # a retrace's period: 14.268 ms
W, H = 160, 120

with wave.open(f"{work}/reference.wav") as w:
    reference = np.frombuffer(w.readframes(w.getnframes()), np.int16).reshape(-1, 2).astype(np.float32).mean(1)
device = np.fromfile(f"{work}/device.raw", np.int16).reshape(-1, 2).astype(np.float32).mean(1)
growth = np.loadtxt(f"{work}/growth.txt", dtype=np.int64).reshape(-1, 2)
# The driver writes a buffer (512 frames) at a time, through the C library's own
# 4 KB buffer, which goes to the file only when a write finds it full: the file
# grows by two buffers at the third write, the last of them written a buffer's
# time (the driver's own pace) before, the one before it two.
BUFFER = 512
growth = growth[growth[:, 1] > 0]
pace_ns = (growth[-1, 0] - growth[0, 0]) / max(1, (growth[-1, 1] - growth[0, 1]) // (4 * BUFFER))
write_ns, write_start = [], []
previous = 0
for t, size in growth:
    n = (size // 4 - previous) // BUFFER
    for i in range(n):
        write_ns.append(t - (n - i) * pace_ns)
        write_start.append(previous + i * BUFFER)
    previous += n * BUFFER
write_ns = np.array(write_ns, dtype=np.float64)
write_start = np.array(write_start, dtype=np.int64)
write_end = write_start + BUFFER
keys = [(line.split()[0], int(line.split()[1])) for line in open(f"{work}/keys.txt")]

def device_index(t_ns):
    """The device stream's frame playing at wall time t: its buffer is taken and
    written at once, then played at the device's rate."""
    k = np.searchsorted(write_ns, t_ns, side="right") - 1
    if k < 0:
        return 0.0
    return write_start[k] + min((t_ns - write_ns[k]) * 1e-9 * RATE, write_end[k] - write_start[k])

def lag_of(start, length=RATE // 2):
    """The offset from device frames to the reference's (ref = device - lag), by
    correlation of a stretch of the device stream against the whole render."""
    piece = device[start:start + length]
    if len(piece) < length or np.abs(piece).max() < 100:
        return None
    n = 1 << int(np.ceil(np.log2(len(reference) + length)))
    spectrum = np.fft.rfft(reference, n) * np.conj(np.fft.rfft(piece, n))
    corr = np.fft.irfft(spectrum, n)[:len(reference)]
    at = int(np.argmax(corr))
    return start - at

def sound_start_after(j):
    """Where the device's sound begins again after a cut at frame j: the end of
    the silence that follows (the cut's fade, then the device waiting)."""
    quiet = np.abs(device[j:j + 2 * RATE]) < 1
    i = 0
    while i < len(quiet) and not quiet[i]:
        i += 1
    while i < len(quiet) and quiet[i]:
        i += 1
    return j + i

# The device stream's stretches, each with its own offset to the render.
first_sound = int(np.argmax(np.abs(device) > 0))
segments = [(0, lag_of(first_sound + RATE))]
for name, t in keys[1:]:
    cut = int(device_index(t))
    begin = sound_start_after(cut)
    segments.append((cut, lag_of(begin + RATE // 10), begin))
def sound_ms(t_ns):
    j = device_index(t_ns)
    seg = [s for s in segments if s[0] <= j][-1]
    if seg[1] is None:
        return None
    return (j - seg[1]) / RATE * 1000

# The captures: pixels and wall-clock stamps.
stamps = [int(m.group(1)) * 1000 for m in re.finditer(r" pts:\s*(\d+)", open(f"{work}/capture.log").read())]
captures = np.fromfile(f"{work}/capture.gray", np.uint8)
count = min(len(stamps), len(captures) // (W * H))
captures = captures[:count * W * H].reshape(count, H, W).astype(np.int16)
stamps = np.array(stamps[:count], dtype=np.float64)
frames = np.fromfile(f"{work}/frames.gray", np.uint8).reshape(-1, H, W).astype(np.int16)

def frame_ms(k):
    return (first_frame + k) * FRAME_MS

# Each capture: the show's frame it is, among those near the sound then.
shown = []
for c in range(count):
    s = sound_ms(stamps[c])
    if s is None:
        shown.append(None)
        continue
    centre = int(s / FRAME_MS) - first_frame
    lo, hi = max(0, centre - 40), min(len(frames), centre + 40)
    if hi <= lo:
        shown.append(None)
        continue
    d = np.abs(frames[lo:hi] - captures[c]).mean(axis=(1, 2))
    order = np.argsort(d)
    best = order[0]
    second = d[order[1]] if len(order) > 1 else 1e9
    # Unmistakable only: close, and clearly closer than any other candidate (a
    # picture the show holds for a while, or black, tells no time).
    shown.append(lo + best if d[best] < 6 and second > 1.5 * d[best] + 1 else None)

# The changes of picture: the present lies between two captures.
changes = []  # (wall ns, picture ms - sound ms, new frame)
for c in range(1, count):
    a, b = shown[c - 1], shown[c]
    if b is None or b == a:
        continue
    if a is not None and np.abs(frames[a] - frames[b]).mean() < 1:
        continue
    t = (stamps[c - 1] + stamps[c]) / 2
    s = sound_ms(t)
    if s is None:
        continue
    changes.append((t, frame_ms(b) - s, b, a is None))

def summary(values):
    v = np.sort(np.array(values))
    if len(v) == 0:
        return "none"
    return (f"median {np.median(v):+.1f} ms, p5 {np.percentile(v, 5):+.1f}, p95 {np.percentile(v, 95):+.1f}, "
            f"worst {v[np.argmax(np.abs(v))]:+.1f} ({len(v)} changes)")

start_ns = keys[0][1]
first_key = keys[1][1] if len(keys) > 1 else stamps[-1]
steady = [d for t, d, b, fresh in changes if start_ns + 3e9 < t < first_key]
print(f"steady play: picture minus sound {summary(steady)}")
start = [d for t, d, b, fresh in changes if t > start_ns][:10]
print(f"the show's first 10 changes of picture: {', '.join(f'{d:+.1f}' for d in start)} ms")
after = []
for i, (name, t) in enumerate(keys[1:]):
    end = keys[i + 2][1] if i + 2 < len(keys) else t + 2e9
    firsts = [(ct, d, b) for ct, d, b, fresh in changes if t < ct < end][:3]
    if not firsts:
        print(f"  seek {name:6}: no change of picture matched")
        continue
    after.append(firsts[0][1])
    print(f"  seek {name:6}: first change {(firsts[0][0] - t) / 1e6:5.0f} ms after the key, to "
          f"{frame_ms(firsts[0][2]) / 1000:8.3f} s: picture minus sound "
          + ", ".join(f"{d:+.1f}" for _, d, _ in firsts) + " ms")
print(f"after seeks (first change each): {summary(after)}")
# Distinct pictures on screen each second of steady play: a capture that differs
# from the one before is a new picture (100 captures a second see every frame
# that stays a refresh of 70 Hz).
seconds = {}
for c in range(1, count):
    if start_ns + 3e9 < stamps[c] < first_key and np.abs(captures[c] - captures[c - 1]).mean() > 0.3:
        second = int((stamps[c] - start_ns) // 1e9)
        seconds[second] = seconds.get(second, 0) + 1
per = sorted(list(seconds.values())[1:-1])
if per:
    print(f"distinct pictures a second in steady play: median {per[len(per) // 2]}, least {per[0]}")
# Stalls: the picture held over 30 ms while the show's frames went on (the frames
# matched on either side of the wait are three or more apart).
changed = [c for c in range(1, count) if np.abs(captures[c] - captures[c - 1]).mean() > 0.3
           and start_ns + 3e9 < stamps[c] < first_key]
stalls = []
for a, b in zip(changed, changed[1:]):
    held_ms = (stamps[b] - stamps[a]) / 1e6
    if held_ms > 30 and shown[a] is not None and shown[b] is not None and shown[b] - shown[a] >= 3:
        stalls.append(held_ms)
print(f"pictures held over 30 ms while the show went on: {len(stalls)}"
      + (f", longest {max(stalls):.0f} ms" if stalls else ""))
PYTHON
