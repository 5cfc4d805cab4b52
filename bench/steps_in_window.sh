#!/usr/bin/env bash
# Frame steps back in the live window, timed from the key to the new frame on the
# screen: the show in a window on a virtual X display (Xvfb) with SDL's disk audio
# driver, paused at about 20 s (mid scene 2), then comma pressed 20 times, each
# step a run from the newest snapshot the window keeps in memory (one every 0.5 s).
# The program reports each (QUIB_REPORT_SEEKS).
#   bench/steps_in_window.sh [path/to/quib] [seconds before the pause]
# Needs xvfb and xdotool (Debian's packages of those names).
set -euo pipefail

quib=$(realpath "${1:-build/app/quib}")
play_s=${2:-20}
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "steps_in_window: needs $tool" >&2; exit 2; }
done
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_CACHE_HOME=$work/cache

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/device.raw" QUIB_REPORT_SEEKS=1 \
  "$quib" >/dev/null 2>"$work/err.txt" &
pids+=($!)
sleep "$play_s"
window=$(DISPLAY=$display xdotool search --name '^quib$' | head -1)
DISPLAY=$display xdotool key --window "$window" Pause
sleep 1
for _ in $(seq 20); do
  DISPLAY=$display xdotool key --window "$window" comma
  sleep 0.4
done
DISPLAY=$display xdotool key --window "$window" Escape
sleep 1

grep "^quib: seek to" "$work/err.txt" | awk '
  { ms[++n] = $7; printf "step back to %8.3f s: %5.1f ms\n", $4, $7 }
  END {
    if (n == 0) { print "no step was reported"; exit 1 }
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (ms[j] < ms[i]) { t = ms[i]; ms[i] = ms[j]; ms[j] = t }
    printf "%d steps back: median %.1f ms, worst %.1f ms\n", n, n % 2 ? ms[(n + 1) / 2] : (ms[n / 2] + ms[n / 2 + 1]) / 2, ms[n]
  }'
