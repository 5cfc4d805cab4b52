#!/usr/bin/env bash
# Snapshots: how fast a start point is joined from the cache, what keeping them
# costs a run, the memory a run takes with them, and that runs resumed from them at
# thirty moments across the show give every later frame and sample of runs from
# power-on (in fresh processes, to the end of the show).
#   bench/snapshots.sh [QUIB]   (default build/app/quib)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
quib=$(realpath "${1:-$here/build/app/quib}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME="$work/cache"

seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -1; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "the whole show, keeping snapshots (a fresh cache) and with --no-cache:"
echo "  $(seconds "$quib" --headless) s and $(seconds "$quib" --headless --no-cache) s"
echo "  the cache: $(find "$XDG_CACHE_HOME" -name '*.snap' | wc -l) snapshots, $(du -sh "$XDG_CACHE_HOME" | cut -f1)"
echo "  peak resident memory: $(/usr/bin/time -f %M "$quib" --headless 2>&1 >/dev/null | tail -1) KB;" \
  "with the snapshots in memory (no cache folder): $(XDG_CACHE_HOME=/proc/quib /usr/bin/time -f %M "$quib" --headless 2>&1 >/dev/null | tail -1) KB"

# The last song position begins at 151.039 s: joined, and Esc a millisecond later.
for from in cache power-on; do
  flag=()
  [ "$from" = power-on ] && flag=(--no-cache)
  times=$(for i in 1 2 3 4 5 6 7; do seconds "$quib" --headless "${flag[@]}" --start-at order:53 --esc-at 151040; done | median)
  echo "joining the last song position from $from: $times s (median of 7, whole process)"
done

echo "thirty moments, resumed from the cache against from power-on, to the end:"
failed=0
for ms in 1000 3000 7000 14000 14560 20000 26000 30000 37300 37320 42000 48000 52000 60000 66000 71000 77000 \
  82790 82800 88000 95500 100000 105540 105560 112000 120000 130000 140000 150000 155000; do
  at=$(printf '%d.%03ds' $((ms / 1000)) $((ms % 1000)))
  rm -rf "$work/a" "$work/b"
  "$quib" --headless --no-cache --start-at "$at" --every 25 --frames "$work/a" --wav "$work/a.wav" >/dev/null
  "$quib" --headless --start-at "$at" --every 25 --frames "$work/b" --wav "$work/b.wav" >/dev/null
  if diff -r -q "$work/a" "$work/b" >/dev/null && cmp -s "$work/a.wav" "$work/b.wav"; then
    printf '  %-9s same (%d frames saved, %d bytes of sound)\n' "$at" "$(ls "$work/a" | wc -l)" "$(stat -c %s "$work/a.wav")"
  else
    printf '  %-9s DIFFERENT\n' "$at"
    failed=1
  fi
done
exit $failed
