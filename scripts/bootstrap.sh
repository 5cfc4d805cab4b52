#!/usr/bin/env bash
# Sets quib up on a Debian 12 machine and then plays the show or runs the tests.
#   scripts/bootstrap.sh play [quib options]   install what is missing, build, play
#   scripts/bootstrap.sh test                  install what is missing, build, run all tests
# Packages come from Debian: apt-get as root, otherwise through sudo.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${QUIB_BUILD_DIR:-$here/build}
jobs=$(nproc 2>/dev/null || echo 2)

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsoxr-dev libpng-dev libfreetype-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libtbb-dev libgtest-dev libgmock-dev libbenchmark-dev libopenmpt-dev
  fonts-dejavu-core xvfb xauth ffmpeg emscripten
)

install_missing() {
  local missing=() installed
  # One query for all: a package dpkg does not know is missing too.
  installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null | awk '/install ok installed/ { print $1 }')
  for p in "${packages[@]}"; do
    grep -qx "$p" <<<"$installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "quib: installing ${missing[*]}" >&2
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    sudo apt-get update -qq
    sudo apt-get install -y "${missing[@]}"
  fi
}

# Every option is given, so that what an earlier command left in the build's cache
# never decides what this one builds.
# A new build folder uses Ninja, which finds an up-to-date tree in a few
# milliseconds; one made earlier keeps the generator it has.
configure() {
  local dir=$1
  shift
  local generator=()
  [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
  cmake -S "$here" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

run_tests() {
  (cd "$1" && ctest --output-on-failure --no-tests=error -j"$jobs")
}

command=${1:-play}
shift || true
case "$command" in
  play)
    install_missing
    # A tree that is built already starts at once: only the program is brought up
    # to date, with whatever else its cache says to build left alone.
    [ -f "$build/CMakeCache.txt" ] ||
      configure "$build" -DQUIB_SANITIZE=OFF -DQUIB_BUILD_TESTS=OFF -DQUIB_BUILD_BENCH=OFF -DQUIB_BUILD_TOOLS=OFF
    cmake --build "$build" -j"$jobs" --target quib >&2
    exec "$build/app/quib" "$@"
    ;;
  test)
    install_missing
    configure "$build" -DQUIB_SANITIZE=OFF -DQUIB_BUILD_TESTS=ON -DQUIB_BUILD_BENCH=ON -DQUIB_BUILD_TOOLS=ON
    cmake --build "$build" -j"$jobs"
    run_tests "$build"
    # The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
    configure "$build-sanitize" -DQUIB_SANITIZE=ON -DQUIB_BUILD_TESTS=ON -DQUIB_BUILD_BENCH=OFF -DQUIB_BUILD_TOOLS=OFF
    cmake --build "$build-sanitize" -j"$jobs"
    run_tests "$build-sanitize"
    # The browser build: the whole show in node, against the same expected hashes.
    "$here/web/check_offline_hashes.sh" "$build-web"
    ;;
  *)
    echo "usage: scripts/bootstrap.sh play [quib options] | test" >&2
    exit 2
    ;;
esac
