#!/usr/bin/env bash
# The live window's CPU, thread by thread, in steady play: the show in a window on
# a virtual X display (Xvfb) with SDL's disk audio driver, its threads' CPU time
# read from /proc over a stretch of scene 1 and 2, in % of one core, summed by
# thread name (quib's own: the main thread and SDL's audio thread; the renderer's:
# llvmpipe-N for software GL). Each setting in turn, so drifts hit them alike:
#   bench/window_threads_cpu.sh [path/to/quib] [seconds] [env settings ...]
# e.g. bench/window_threads_cpu.sh build/app/quib 10 SDL_RENDER_DRIVER=software LP_NUM_THREADS=2
# ("-" alone is the program's own choice). Needs xvfb.
set -euo pipefail

quib=$(realpath "${1:-build/app/quib}")
seconds=${2:-10}
shift 2 2>/dev/null || shift $#
settings=("$@")
[ ${#settings[@]} -gt 0 ] || settings=(-)
source "$(dirname "$0")/live_window_setup.sh"
needs window_threads_cpu Xvfb
start_display
ticks=$(getconf CLK_TCK)

cpu_by_name() {  # pid: "name ticks" for each thread
  for task in /proc/"$1"/task/*; do
    awk '{ sub(/^[^(]*\(/, ""); name = $0; sub(/\).*$/, "", name); sub(/[0-9]+$/, "N", name);
           n = split($0, f, " "); print name, f[12] + f[13] }' "$task/stat" 2>/dev/null
  done | awk '{ t[$1] += $2 } END { for (k in t) print k, t[k] }' | sort
}

for setting in "${settings[@]}"; do
  env_args=()
  [ "$setting" = - ] || IFS=' ' read -r -a env_args <<<"$setting"
  env "${env_args[@]}" DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/device.raw" \
    "$quib" >/dev/null 2>&1 &
  quib_pid=$!
  pids+=($quib_pid)
  sleep 4
  cpu_by_name $quib_pid >"$work/before"
  sleep "$seconds"
  cpu_by_name $quib_pid >"$work/after"
  kill $quib_pid 2>/dev/null || true
  wait $quib_pid 2>/dev/null || true
  echo "${setting}:"
  join -a 2 "$work/before" "$work/after" | awk -v s="$seconds" -v hz="$ticks" '
    { used = (NF == 3 ? $3 - $2 : $2) / hz / s * 100; total += used
      if ($1 ~ /^llvmpipe/) gl += used; else own += used
      printf "  %-16s %6.1f %%\n", $1, used }
    END { printf "  quib own %.1f %%, renderer threads %.1f %%, all %.1f %%\n", own, gl, total }'
done
