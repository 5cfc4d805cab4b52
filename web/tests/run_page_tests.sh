#!/usr/bin/env bash
# The page in the three browser engines against the desktop build's expected outputs.
#   web/tests/run_page_tests.sh BUILD_WEB_DIR DESKTOP_QUIB [--bench]
# BUILD_WEB_DIR holds the built page (site/); DESKTOP_QUIB is the desktop build's
# program, which makes the screenshots the page's must equal. Needs node and npm (the
# Chromium driver comes from npm), Chromium (on the PATH, or $QUIB_CHROMIUM), Firefox
# ESR, WebKitGTK's WebKitWebDriver, Xvfb (WebKit draws on an X display) and
# PulseAudio (a null sink is the browsers' sound device here).
# $QUIB_PAGE_ENGINES picks the engines (default: chromium firefox webkit).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repository=$(cd "$here/../.." && pwd)
site=$(cd "$1/site" && pwd)
desktop=$2
shift 2
# Moments to compare pixel for pixel: the picture in scene 1, scene 3 in the middle
# of its feedback (every colour moving), and two later scenes.
moments=(9000 60000 95000 120000)
# The one the Chromium-only tests also use.
moment_ms=60000
engines=${QUIB_PAGE_ENGINES:-chromium firefox webkit}
needed=(node pulseaudio xvfb-run)
[[ " $engines " == *" firefox "* ]] && needed+=(firefox-esr)
[[ " $engines " == *" webkit "* ]] && needed+=(WebKitWebDriver)
for command in "${needed[@]}"; do
  if ! command -v "$command" >/dev/null; then
    echo "run_page_tests.sh: no $command here (scripts/bootstrap.sh test installs what the tests need)" >&2
    exit 2
  fi
done

if [ ! -d "$here/node_modules/playwright-core" ] || [ ! -d "$here/node_modules/ws" ] ||
  [ "$here/package-lock.json" -nt "$here/node_modules/.package-lock.json" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
work=$(mktemp -d)
sound_server=
cleanup() {
  if [ -n "$sound_server" ]; then kill "$sound_server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The desktop build's screenshot at each moment, and the frame itself at 320 x 200.
mkdir "$work/shots"
for ms in "${moments[@]}"; do
  saved=$("$desktop" --headless --screenshot-at "$ms" "$work/shots/shot_$ms.png" 2>&1 >/dev/null)
  retrace=$(sed -n 's/.*(frame \([0-9]*\),.*/\1/p' <<<"$saved")
  mkdir "$work/frames"
  "$desktop" --headless --frames "$work/frames" --every "$retrace" --esc-at $((ms + 1)) >/dev/null 2>&1
  mv "$(printf '%s/frames/frame_%06d.png' "$work" "$retrace")" "$work/shots/frame_$ms.png"
  rm -rf "$work/frames"
done

# A sound device for the browsers: PulseAudio with one null sink, of this run only.
mkdir "$work/pulse"
PULSE_RUNTIME_PATH="$work/pulse" PULSE_STATE_PATH="$work/pulse" HOME="$work/pulse" \
  pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n --log-target=stderr --log-level=error \
  --load="module-null-sink sink_name=quib_tests" \
  --load="module-native-protocol-unix socket=$work/pulse/socket auth-anonymous=1" &
sound_server=$!
export PULSE_SERVER="unix:$work/pulse/socket"
for _ in $(seq 50); do
  [ -S "$work/pulse/socket" ] && break
  sleep 0.1
done

# Chromium: the page's whole set of tests (seeks, downloads, a browser lacking what
# the page needs).
failed=0
node "$here/page_tests.mjs" "$site" "$repository/tests/expected" "$work/shots/shot_$moment_ms.png" \
  "$work/shots/frame_$moment_ms.png" "$moment_ms" "$@" || failed=1
# Every engine: hashes, pixels, live play, pause, Esc, no sound device, fullscreen.
# shellcheck disable=SC2086 # the engines are words
xvfb-run -a -s "-screen 0 1920x1080x24" node "$here/every_engine_tests.mjs" "$site" "$repository/tests/expected" "$work/shots" \
  "$(IFS=,; echo "${moments[*]}")" $engines || failed=1
exit "$failed"
