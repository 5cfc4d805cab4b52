#!/usr/bin/env bash
# Frame steps back in the live window, timed from the key to the new frame on the
# screen: the show in a window on a virtual X display (Xvfb) with SDL's disk audio
# driver, paused at about 20 s (mid scene 2), then comma pressed 20 times, each
# step a run from the newest snapshot the window keeps in memory (one every 0.25 s).
# The program reports each (QUIB_REPORT_SEEKS).
#   bench/steps_in_window.sh [path/to/quib] [seconds before the pause]
# Needs xvfb and xdotool (Debian's packages of those names).
set -euo pipefail

quib=$(realpath "${1:-build/app/quib}")
play_s=${2:-20}
. "$(dirname "$0")/live_window_setup.sh"
needs steps_in_window Xvfb xdotool
export XDG_CACHE_HOME=$work/cache
start_display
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
