#!/bin/sh
# The README's strips: four moments of each scene, as quib's screenshots show them
# (4:3, sharp), reduced to 320 x 240 and set side by side. Needs ImageMagick.
#   docs/make_strips.sh [path to quib]
set -e
quib=${1:-build/app/quib}
docs=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Retrace numbers of the moments: 14.268 ms each.
strip() {
  scene=$1
  shift
  for frame in "$@"; do
    ms=$(( (frame * 359200000 + 25174999) / 25175000 ))
    "$quib" --screenshot-at "$ms" "$work/$frame.png" >/dev/null 2>&1 &
  done
  wait
  for frame in "$@"; do
    convert "$work/$frame.png" -filter box -resize 320x240 "$work/small_$frame.png"
  done
  (cd "$work" && convert $(for f in "$@"; do printf 'small_%s.png ' "$f"; done) +append "strip.png")
  mv "$work/strip.png" "$docs/strip_scene$scene.png"
}
strip 1 355 497 639 923
strip 2 1065 1491 1917 2272
strip 3 2698 3266 4331 4757
strip 4 5964 6177 6603 7100
strip 5 7668 8662 9230 10650
