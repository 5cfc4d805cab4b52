#!/usr/bin/env bash
# Seeks in the live window, timed from the key to the first frame of the new run
# on the screen: the show in a window on a virtual X display (Xvfb) with SDL's disk
# audio driver, a cache that one offline run has filled, and keys sent with
# xdotool. The program reports each seek (QUIB_REPORT_SEEKS); each line here adds
# how far the newest cached snapshot lies before the frame the seek landed on.
#   bench/seeks_in_window.sh [path/to/quib] [keys...]
# Needs xvfb and xdotool (Debian's packages of those names).
set -euo pipefail

quib=$(realpath "${1:-build/app/quib}")
shift || true
keys=("$@")
[ ${#keys[@]} -gt 0 ] || keys=(Right Right Left Left Next Prior 3 Left Right Left 4 Right Left Left 5 Next Left Left 2
  Right Left Home Right)
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "seeks_in_window: needs $tool" >&2; exit 2; }
done
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_CACHE_HOME=$work/cache
"$quib" --headless >/dev/null
snapshots=$(find "$work/cache" -name '*.snap' -printf '%f\n' | cut -d- -f1 | sort -n)

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/device.raw" QUIB_REPORT_SEEKS=1 \
  "$quib" >/dev/null 2>"$work/err.txt" &
pids+=($!)
sleep 3
window=$(DISPLAY=$display xdotool search --name '^quib$' | head -1)
for key in "${keys[@]}"; do
  DISPLAY=$display xdotool key --window "$window" "$key"
  sleep 1.5
done
DISPLAY=$display xdotool key --window "$window" Escape
sleep 1

grep "^quib: seek to" "$work/err.txt" | awk -v list="$snapshots" '
  BEGIN { n = split(list, times, "\n") }
  {
    at = $4 * 1e9; ms = $7; newest = 0
    for (i = 1; i <= n; ++i) if (times[i] + 0 <= at && times[i] + 0 > newest) newest = times[i] + 0
    gap = (at - newest) / 1e9
    printf "seek to %8.3f s: %6.1f ms (cached snapshot %.2f s before)\n", $4, ms, gap
    all[++count] = ms
    if (gap <= 2) { near[++nears] = ms }
  }
  function median(a, k,   i, j, t) {
    for (i = 1; i <= k; ++i) for (j = i + 1; j <= k; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
  }
  END {
    if (count == 0) { print "no seek was reported"; exit 1 }
    printf "%d seeks, median %.1f ms", count, median(all, count)
    if (nears) {
      middle = median(near, nears)  # sorts them: the last is the longest
      printf "; %d with a snapshot within 2 s: median %.1f ms, longest %.1f ms", nears, middle, near[nears]
    }
    printf "\n"
  }'
