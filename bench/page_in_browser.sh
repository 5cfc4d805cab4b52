#!/usr/bin/env bash
# The page's figures in headless Chromium: the offline run as a multiple of real
# time, the longest stretch the program holds the browser's thread during live
# play, the time to join scene 4, and the sizes a web host serves.
#   bench/page_in_browser.sh [BUILD_WEB_DIR] [DESKTOP_BUILD_DIR]   (default build-web, build)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
web=${1:-$here/build-web}
desktop=${2:-$here/build}
"$here/web/tests/run_page_tests.sh" "$web" "$desktop/app/quib" --bench | grep -v '^ok '
echo "sizes (bytes, and gzip -9 as a web host sends them):"
for file in quib.wasm quib.js page.js index.html quib.html; do
  path="$web/site/$file"
  printf '  %-10s %8d  %8d gzipped\n' "$file" "$(stat -c %s "$path")" "$(gzip -9c "$path" | wc -c)"
done
