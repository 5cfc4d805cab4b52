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
  build-essential cmake pkg-config
  libsdl2-dev libsoxr-dev libpng-dev libfreetype-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libgtest-dev libgmock-dev libbenchmark-dev libopenmpt-dev
  fonts-dejavu-core xvfb xauth ffmpeg
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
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

configure_and_build() {
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$build" -j"$jobs"
}

command=${1:-play}
shift || true
case "$command" in
  play)
    install_missing
    configure_and_build -DQUIB_BUILD_TESTS=OFF -DQUIB_BUILD_BENCH=OFF
    exec "$build/app/quib" "$@"
    ;;
  test)
    install_missing
    configure_and_build
    (cd "$build" && ctest --output-on-failure -j"$jobs")
    # The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
    build="$build-sanitize"
    configure_and_build -DQUIB_SANITIZE=ON -DQUIB_BUILD_BENCH=OFF -DQUIB_BUILD_TOOLS=OFF
    (cd "$build" && ctest --output-on-failure -j"$jobs")
    ;;
  *)
    echo "usage: scripts/bootstrap.sh play [quib options] | test" >&2
    exit 2
    ;;
esac
