#!/usr/bin/env bash
# Builds the Debian package and checks it without installing it: its files, its
# library dependencies, lintian's verdict, and the packaged program run from a
# scratch root.
#   packaging/check_package.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
if ! made=$(cmake --build "$build" --target package 2>&1); then
  echo "$made" >&2
  exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/quib_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "package: $deb was not made" >&2; exit 1; }

fail() {
  echo "package: $*" >&2
  exit 1
}

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for file in ./usr/bin/quib ./usr/share/applications/quib.desktop ./usr/share/man/man6/quib.6.gz \
  ./usr/share/doc/quib/README.md ./usr/share/doc/quib/copyright ./usr/share/doc/quib/changelog.gz \
  ./usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/quib.png; do
  grep -qxF "$file" <<<"$contents" || fail "$file is missing"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libsdl2-2.0-0 libavcodec libavformat libpng16-16 libsoxr0 libtbb; do
  grep -q "$library" <<<"$depends" || fail "no dependency on $library (Depends: $depends)"
done

if command -v lintian >/dev/null; then
  # Errors fail the check; warnings are shown.
  verdict=$(lintian "$deb" 2>/dev/null || true)
  [ -z "$verdict" ] || echo "$verdict" >&2
  if grep -q '^E:' <<<"$verdict"; then fail "lintian reports errors"; fi
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$(dirname "$0")/quib.desktop" || fail "the desktop entry is not valid"
fi

# The packaged program, from a scratch root: the version, and a short show.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
"$root/usr/bin/quib" --version | grep -q "^quib $version$" || fail "quib --version does not say $version"
ended=$("$root/usr/bin/quib" --headless --esc-at 1000)
grep -q "this was quib" <<<"$ended" || fail "the packaged quib did not play to its end message"
echo "package: $(basename "$deb") ($(stat -c %s "$deb") bytes) has its files and dependencies, and its quib plays"
