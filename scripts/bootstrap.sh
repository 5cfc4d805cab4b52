#!/usr/bin/env bash
# Sets quib up on a Debian 12 machine and then plays the show or runs the tests.
#   scripts/bootstrap.sh play [quib options]   install what is missing, build, play
#   scripts/bootstrap.sh test                  install what is missing, build, run all tests
#   scripts/bootstrap.sh web                   install what is missing, build the page (build-web/site)
# Packages come from Debian: apt-get as root, otherwise through sudo.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${QUIB_BUILD_DIR:-$here/build}
jobs=$(nproc 2>/dev/null || echo 2)

# What building and playing need; what the tests add (the browser build's among
# them: Emscripten, and Chromium with npm for the page's tests); what the page needs.
play_packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsoxr-dev libpng-dev libfreetype-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev zlib1g-dev
)
test_packages=(
  "${play_packages[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev libopenmpt-dev libxmp-dev
  fonts-dejavu-core xvfb xauth ffmpeg emscripten chromium
  firefox-esr webkit2gtk-driver gstreamer1.0-plugins-base gstreamer1.0-plugins-good pulseaudio
  file help2man man-db bsdextrautils lintian desktop-file-utils appstream bash-completion
  clang libclang-rt-14-dev
)
web_packages=(cmake ninja-build emscripten)

install_missing() {
  local packages=("$@") missing=() installed
  # One query for all: a package dpkg does not know is missing too.
  # (dpkg-query fails for a package it has never heard of: that only makes it missing.)
  installed=$( (dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true) |
    awk '/install ok installed/ { print $1 }')
  for p in "${packages[@]}"; do
    grep -qx "$p" <<<"$installed" || missing+=("$p")
  done
  # The page's tests fetch their browser driver with npm; a Node.js from elsewhere
  # may bring its own npm, which Debian's would clash with.
  if [[ " ${packages[*]} " == *" chromium "* ]] && ! command -v npm >/dev/null; then
    missing+=(npm)
  fi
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

# The page: Emscripten's build of the logic, the emulated PC and the page's host.
build_site() {
  local dir=$1
  local generator=()
  [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
  # Debian's emscripten finds its JavaScript modules where Debian's node keeps them,
  # also when another node comes first on the PATH.
  export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
  emcmake cmake -S "$here" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$dir" -j"$jobs" --target quib_site quib_offline_hashes
}

command=${1:-play}
shift || true
case "$command" in
  play)
    install_missing "${play_packages[@]}"
    # A tree that is built already starts at once: only the program is brought up
    # to date, with whatever else its cache says to build left alone.
    [ -f "$build/CMakeCache.txt" ] ||
      configure "$build" -DQUIB_SANITIZE=OFF -DQUIB_BUILD_TESTS=OFF -DQUIB_BUILD_BENCH=OFF -DQUIB_BUILD_TOOLS=OFF
    cmake --build "$build" -j"$jobs" --target quib >&2
    exec "$build/app/quib" "$@"
    ;;
  test)
    install_missing "${test_packages[@]}"
    configure "$build" -DQUIB_SANITIZE=OFF -DQUIB_BUILD_TESTS=ON -DQUIB_BUILD_BENCH=ON -DQUIB_BUILD_TOOLS=ON
    cmake --build "$build" -j"$jobs"
    run_tests "$build"
    # The Debian package, checked without installing it.
    "$here/packaging/check_package.sh" "$build"
    # The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
    configure "$build-sanitize" -DQUIB_SANITIZE=ON -DQUIB_BUILD_TESTS=ON -DQUIB_BUILD_BENCH=OFF -DQUIB_BUILD_TOOLS=OFF
    cmake --build "$build-sanitize" -j"$jobs"
    run_tests "$build-sanitize"
    # The snapshot restore fuzzed (clang's libFuzzer, with the sanitizers): a fixed
    # seed and number of cases, so every run checks the same ones; a case that
    # fails stops the test and is written to the build folder, for fuzz/findings/.
    [ -f "$build-fuzz/CMakeCache.txt" ] || export CC=clang CXX=clang++
    configure "$build-fuzz" -DQUIB_FUZZ=ON -DQUIB_BUILD_TESTS=OFF -DQUIB_BUILD_BENCH=OFF -DQUIB_BUILD_TOOLS=OFF
    unset CC CXX
    cmake --build "$build-fuzz" -j"$jobs" --target restore_fuzzer music_fuzzer
    mkdir -p "$build-fuzz/corpus"
    "$build-fuzz/fuzz/restore_fuzzer" -seed=1 -runs=2000 -artifact_prefix="$build-fuzz/" "$build-fuzz/corpus" 2>&1 |
      tail -n 3
    # The music player likewise, from the kept corpus (fuzz/music_corpus/, read only:
    # what the run adds goes to the build folder); about 25 seconds. A module that
    # fails is written to the build folder, for fuzz/findings/ as NAME.mod.
    mkdir -p "$build-fuzz/music_corpus"
    "$build-fuzz/fuzz/music_fuzzer" -seed=1 -runs=10000 -dict="$here/fuzz/music.dict" -max_len=65169 \
      -artifact_prefix="$build-fuzz/music-" "$build-fuzz/music_corpus" "$here/fuzz/music_corpus" 2>&1 |
      grep -v -e '^"' -e 'dictionary' | tail -n 4
    # The browser build: the whole show in node, then the page in Chromium, against
    # the same expected outputs.
    build_site "$build-web"
    "$here/web/check_offline_hashes.sh" "$build-web"
    "$here/web/tests/run_page_tests.sh" "$build-web" "$build/app/quib"
    ;;
  web)
    install_missing "${web_packages[@]}"
    build_site "$build-web"
    site="$build-web/site"
    echo "quib: the page is in $site: open $site/quib.html in a browser," \
      "or serve the folder with any web server (python3 -m http.server -d $site)" >&2
    ;;
  *)
    echo "usage: scripts/bootstrap.sh play [quib options] | test | web" >&2
    exit 2
    ;;
esac
