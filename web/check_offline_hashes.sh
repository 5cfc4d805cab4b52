#!/usr/bin/env bash
# Builds the browser build's offline run and runs the whole show in node: its frame
# and chip hashes must be the desktop build's, as tests/expected/hashes.txt holds them.
#   web/check_offline_hashes.sh [BUILD_DIR]    (default build-web)
# Needs Debian's emscripten (which brings node's acorn) and node.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-web}
# Debian's emscripten finds its JavaScript modules where Debian's node keeps them,
# also when another node comes first on the PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
emcmake cmake -S "$here" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quib_offline_hashes
# Node 18 and later load this Emscripten's output only without their own fetch.
got=$(cd "$build/web" && node --no-experimental-fetch quib_offline_hashes.js 2>/dev/null)
want=$(grep -E '^(retraces|all_frames|chip) ' "$here/tests/expected/hashes.txt")
if [ "$got" != "$want" ]; then
  echo "browser build: the offline run differs from tests/expected/hashes.txt" >&2
  diff <(echo "$want") <(echo "$got") >&2 || true
  exit 1
fi
echo "browser build: the whole show in node gives the expected frame and chip hashes"
