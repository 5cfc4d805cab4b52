#!/bin/sh
# Rewrites the expected outputs beside this script from the build in BUILD_DIR.
# Usage: tests/expected/regenerate.sh BUILD_DIR
set -eu
if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR (a configured build of this tree)" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
cmake --build "$1" --target quib write_expected_outputs
"$1/tests/write_expected_outputs" "$here"
