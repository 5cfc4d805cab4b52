#!/usr/bin/env bash
# Builds the Debian package and checks it without installing it: its files, its
# dependencies (FFmpeg only suggested), lintian's verdict, the AppStream data and
# the menu entry, the bash completion, the packaged program run from a scratch
# root, and a second build of the same source in another folder, which must give
# the same bytes.
#   packaging/check_package.sh BUILD_DIR
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
fail() {
  echo "package: $*" >&2
  exit 1
}
make_package() {
  local made
  made=$(cmake --build "$1" --target package 2>&1) || {
    echo "$made" >&2
    exit 1
  }
}

make_package "$build"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb_name="quib_${version}_$(dpkg --print-architecture).deb"
deb="$build/$deb_name"
[ -f "$deb" ] || fail "$deb was not made"

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for file in ./usr/bin/quib ./usr/share/applications/org.example.quib.desktop \
  ./usr/share/metainfo/org.example.quib.metainfo.xml ./usr/share/man/man6/quib.6.gz \
  ./usr/share/bash-completion/completions/quib \
  ./usr/share/doc/quib/README.gz ./usr/share/doc/quib/copyright ./usr/share/doc/quib/changelog.gz \
  ./usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/quib.png; do
  grep -qxF "$file" <<<"$contents" || fail "$file is missing"
done
# The developers' README is the repository's, not the package's.
if grep -q 'README\.md' <<<"$contents"; then fail "the package holds the developers' README.md"; fi

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16 libsoxr0; do
  grep -q "$library" <<<"$depends" || fail "no dependency on $library (Depends: $depends)"
done
# FFmpeg is for --record alone: suggested, so that apt does not install it by
# default (it would, were it recommended).
for field in Depends Recommends; do
  if dpkg-deb -f "$deb" "$field" | grep -q libav; then fail "FFmpeg is in $field: $(dpkg-deb -f "$deb" "$field")"; fi
done
suggests=$(dpkg-deb -f "$deb" Suggests)
for library in libavformat libavcodec; do
  grep -q "$library" <<<"$suggests" || fail "$library is not suggested (Suggests: $suggests)"
done

if command -v lintian >/dev/null; then
  # Every tag is shown; errors, warnings and pedantic tags fail the check.
  verdict=$(lintian --info --display-experimental --pedantic "$deb" 2>/dev/null || true)
  [ -z "$verdict" ] || echo "$verdict" >&2
  if grep -q '^[EWP]:' <<<"$verdict"; then fail "lintian has more than information to give"; fi
fi

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root/tree"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/tree/usr/share/applications/org.example.quib.desktop" ||
    fail "the desktop entry is not valid"
fi
if command -v appstreamcli >/dev/null; then
  # Offline: the addresses are not fetched (see quib.metainfo.xml.in).
  appstreamcli validate-tree --no-net --pedantic --explain "$root/tree" >"$root/appstream.txt" 2>&1 ||
    fail "the AppStream data is not valid: $(cat "$root/appstream.txt")"
fi
if [ -f /usr/share/bash-completion/bash_completion ]; then
  "$here/check_completion.sh" "$root/tree/usr/share/bash-completion/completions/quib" "$root/tree/usr/bin/quib" >/dev/null
else
  echo "package: bash-completion is not installed: the completion is not checked" >&2
fi

# The packaged program: the version, and a short show.
quib=$root/tree/usr/bin/quib
"$quib" --version | grep -q "^quib $version$" || fail "quib --version does not say $version"
ended=$(XDG_CACHE_HOME=$root/cache "$quib" --headless --esc-at 1000)
grep -q "this was quib" <<<"$ended" || fail "the packaged quib did not play to its end message"

# The same source built again in another folder, at another time: the same bytes.
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
hardening=$(sed -n 's/^QUIB_HARDENING:BOOL=//p' "$build/CMakeCache.txt")
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$here/.." -B "$root/again" "${generator[@]}" -DCMAKE_BUILD_TYPE="$build_type" \
  -DQUIB_HARDENING="${hardening:-ON}" -DQUIB_BUILD_TESTS=OFF -DQUIB_BUILD_BENCH=OFF -DQUIB_BUILD_TOOLS=OFF >/dev/null
make_package "$root/again"
if ! cmp -s "$deb" "$root/again/$deb_name"; then
  cp "$root/again/$deb_name" "$build/${deb_name%.deb}.again.deb"
  fail "a second build of the same source makes another package: compare $deb with ${deb_name%.deb}.again.deb beside it"
fi

echo "package: $deb_name ($(stat -c %s "$deb") bytes, $(dpkg-deb -f "$deb" Installed-Size) KB installed)" \
  "has its files and dependencies, its quib plays, and a second build gives the same bytes"
