#!/usr/bin/env bash
# The application icons, from the show's own picture (docs/picture.png, the sunset
# at three times its size): a square around the sun's path and the boat, scaled
# down. Needs ImageMagick's convert. The icons are kept in the tree; run this again
# only when the picture changes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for size in 16 24 32 48 64 128 256; do
  convert "$here/../docs/picture.png" -crop 540x540+210+60 +repage -filter Lanczos -resize "${size}x${size}" \
    -strip "$here/icons/quib-$size.png"
done
