#!/usr/bin/env bash
# The whole show offline with the default threads against one thread, side by
# side, on the machine as it is and then under a load of twice as many busy
# processes as cores; prints each median and the ratio default / one thread.
#   bench/threads_under_load.sh [path/to/quib] [runs]
# Needs stress-ng (Debian's package of that name).
set -euo pipefail

quib=${1:-build/app/quib}
runs=${2:-5}
cores=$(nproc)
command -v stress-ng >/dev/null || { echo "threads_under_load: needs stress-ng" >&2; exit 2; }
[ -x "$quib" ] || { echo "threads_under_load: no executable at $quib" >&2; exit 2; }

seconds() {  # wall-clock seconds of one whole show
  local start end
  start=$(date +%s.%N)
  env "$@" "$quib" --headless >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

compare() {  # label: runs the two settings in turn, so drifts hit both alike
  local label=$1 shared=() single=()
  for ((i = 0; i < runs; ++i)); do
    shared+=("$(seconds -u QUIB_THREADS)")
    single+=("$(seconds QUIB_THREADS=1)")
  done
  local a b
  a=$(printf '%s\n' "${shared[@]}" | median)
  b=$(printf '%s\n' "${single[@]}" | median)
  printf '%-34s default %6.2f s   one thread %6.2f s   ratio %5.2f\n' "$label" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')"
}

unset QUIB_THREADS
"$quib" --headless >/dev/null  # warm the caches
compare "as the machine is now ($cores cores)"
stress-ng --cpu $((2 * cores)) --timeout 3600s >/dev/null 2>&1 &
load=$!
trap 'kill $load 2>/dev/null || true' EXIT
sleep 2
compare "under $((2 * cores)) busy processes"
