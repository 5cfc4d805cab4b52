#!/usr/bin/env bash
# The page in headless Chromium against the desktop build's expected outputs.
#   web/tests/run_page_tests.sh BUILD_WEB_DIR DESKTOP_QUIB [--bench]
# BUILD_WEB_DIR holds the built page (site/); DESKTOP_QUIB is the desktop build's
# program, which makes the screenshot the page's must equal. Needs Chromium (on the
# PATH, or $QUIB_CHROMIUM), node and npm; the browser driver comes from npm.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repository=$(cd "$here/../.." && pwd)
site=$(cd "$1/site" && pwd)
desktop=$2
shift 2
# Scene 3, in the middle of its feedback: a picture with every colour moving.
moment_ms=60000

if [ ! -d "$here/node_modules/playwright-core" ] ||
  [ "$here/package-lock.json" -nt "$here/node_modules/.package-lock.json" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
# The desktop build's screenshot at that moment, and the frame itself at 320 x 200.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
saved=$("$desktop" --headless --screenshot-at "$moment_ms" "$work/shot.png" 2>&1 >/dev/null)
retrace=$(sed -n 's/.*(frame \([0-9]*\),.*/\1/p' <<<"$saved")
mkdir "$work/frames"
"$desktop" --headless --frames "$work/frames" --every "$retrace" --esc-at $((moment_ms + 1)) >/dev/null 2>&1
frame=$(printf '%s/frames/frame_%06d.png' "$work" "$retrace")
node "$here/page_tests.mjs" "$site" "$repository/tests/expected" "$work/shot.png" "$frame" "$moment_ms" "$@"
