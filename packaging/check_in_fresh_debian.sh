#!/usr/bin/env bash
# The package on a fresh Debian 12: a minimal bookworm made with debootstrap, the
# .deb installed there with apt (which brings its dependencies), the program run
# (--version, a short show, and the desktop entry's command in a virtual display),
# then the package purged and the root checked for anything left behind.
# Needs root, debootstrap and Debian's mirrors.
#   packaging/check_in_fresh_debian.sh PACKAGE.deb [ROOT_DIR]   (default /tmp/quib-fresh-debian)
set -euo pipefail

deb=$(realpath "$1")
root=${2:-/tmp/quib-fresh-debian}
[ -d "$root/usr" ] || debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >/dev/null
mount --bind /proc "$root/proc"
trap 'umount "$root/proc"' EXIT
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"; }

in_root apt-get update -qq
# What the desktop entry's command is run with.
in_root apt-get install -y -qq xvfb xauth xdotool >/dev/null
# What is there before, to compare with what the purge leaves.
in_root find / -xdev -path /proc -prune -o -print | sort >"$root/tmp/before.txt"
in_root apt-get install -y -qq "/tmp/$(basename "$deb")" >/dev/null
in_root quib --version
in_root quib --headless --esc-at 1000
# The desktop entry's command, in a virtual display with a sound device that
# writes to a file; Esc is pressed for it after two seconds.
command=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/quib.desktop")
in_root sh -c "cd /tmp && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/tmp/sound.raw xvfb-run -a sh -c \
  '($command) & sleep 3; xdotool search --name quib key Escape; wait'"
in_root apt-get purge -y -qq quib >/dev/null
in_root apt-get autoremove --purge -y -qq >/dev/null
in_root find / -xdev -path /proc -prune -o -print | sort >"$root/tmp/after.txt"
left=$(comm -13 "$root/tmp/before.txt" "$root/tmp/after.txt" | grep -v -e '^/tmp' -e '^/var/cache/apt' -e '^/var/lib/apt' \
  -e '^/var/log' -e '^/var/lib/dpkg' -e '^/var/cache/debconf' -e '^/etc/ld.so.cache' -e '^/root' || true)
if [ -n "$left" ]; then
  echo "left behind after the purge:" >&2
  echo "$left" >&2
  exit 1
fi
echo "fresh Debian 12: installed, played, the desktop entry's command ran, and the purge left nothing of quib"
