#!/usr/bin/env bash
# The package on a fresh Debian 12, as a user gets it: a minimal bookworm made
# with debootstrap, with apt's default settings. What `apt install ./quib.deb`
# says it will fetch and use (under 150 MB), the program run (--version, a short
# show, --record telling how to get FFmpeg, the desktop entry's command in a
# virtual display), then FFmpeg installed as --record says and a short recording
# made, then everything purged and the root checked for anything left behind.
# Needs root, debootstrap and Debian's mirrors.
#   packaging/check_in_fresh_debian.sh PACKAGE.deb [BASE_DIR]
# BASE_DIR (default /tmp/quib-fresh-debian) keeps the debootstrapped system for
# later runs; each run works on a copy of it, removed at the end.
set -euo pipefail

most_mb=150
deb=$(realpath "$1")
base=${2:-/tmp/quib-fresh-debian}
[ -d "$base/usr" ] || debootstrap --variant=minbase bookworm "$base" http://deb.debian.org/debian >/dev/null
root=$(mktemp -d /tmp/quib-fresh-root.XXXXXX)
cp -a "$base/." "$root/"
mount --bind /proc "$root/proc"
trap 'umount "$root/proc"; rm -rf "$root"' EXIT
cp "$deb" "$root/tmp/"
package=/tmp/$(basename "$deb")
in_root() { chroot "$root" env DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 HOME=/root "$@"; }
fail() {
  echo "fresh Debian 12: $*" >&2
  exit 1
}
# apt's "After this operation, 97.9 MB of additional disk space will be used." in MB.
megabytes_used() {
  sed -n 's/^After this operation, \([0-9.,]*\) \([kMG]\)B .*/\1 \2/p' | tr -d , |
    awk '{ print ($2 == "k" ? $1 / 1000 : $2 == "G" ? $1 * 1000 : $1) }'
}

in_root apt-get update -qq
# What apt would fetch and use for the package alone, on the fresh system.
plan=$(in_root apt-get install --assume-no "$package" 2>&1 || true)
grep -E '^(Need to get|After this operation)' <<<"$plan" | sed 's/^/quib: /'
used=$(megabytes_used <<<"$plan")
[ -n "$used" ] || fail "apt does not say what the package would use: $plan"
awk -v used="$used" -v most="$most_mb" 'BEGIN { exit !(used < most) }' ||
  fail "the package would use $used MB, more than $most_mb MB"
# And with what it suggests (FFmpeg's libraries, for --record), for comparison.
suggested=$(dpkg-deb -f "$deb" Suggests | tr -d ,)
# shellcheck disable=SC2086
with_suggested=$(in_root apt-get install --assume-no "$package" $suggested 2>&1 | megabytes_used || true)
echo "quib: with $suggested as well: $with_suggested MB"

# What the desktop entry's command is run with; then what is there before, to
# compare with what the purge leaves.
in_root apt-get install -y -qq xvfb xauth xdotool >/dev/null
in_root find / -xdev -path /proc -prune -o -print | sort >"$root/tmp/before.txt"

in_root apt-get install -y -qq "$package" >/dev/null
in_root quib --version
in_root quib --headless --esc-at 1000
# Without FFmpeg, --record fails on one line that says which packages to install.
if refused=$(in_root quib --record /tmp/part.mkv --esc-at 1000 2>&1); then
  fail "--record without FFmpeg did not fail: $refused"
fi
echo "$refused"
ffmpeg_packages=$(sed -n 's/.*(apt install \([^)]*\)).*/\1/p' <<<"$refused")
[ -n "$ffmpeg_packages" ] || fail "--record without FFmpeg does not say what to install: $refused"

# The desktop entry's command, in a virtual display with a sound device that
# writes to a file; Esc is pressed for it after three seconds.
command=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/org.example.quib.desktop")
in_root sh -c "cd /tmp && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/tmp/sound.raw xvfb-run -a sh -c \
  '($command) & sleep 3; xdotool search --name quib key Escape; wait'"

# FFmpeg as the message says, and a recording.
# shellcheck disable=SC2086
in_root apt-get install -y -qq $ffmpeg_packages >/dev/null
in_root quib --record /tmp/part.mkv --esc-at 1000 2>/dev/null || fail "--record with FFmpeg failed"
[ "$(od -An -tx1 -N4 "$root/tmp/part.mkv" | tr -d ' ')" = 1a45dfa3 ] || fail "--record made no Matroska file"
echo "--record with FFmpeg: /tmp/part.mkv, $(stat -c %s "$root/tmp/part.mkv") bytes"

# shellcheck disable=SC2086
in_root apt-get purge -y -qq quib $ffmpeg_packages >/dev/null
in_root apt-get autoremove --purge -y -qq >/dev/null
in_root find / -xdev -path /proc -prune -o -print | sort >"$root/tmp/after.txt"
# Beside apt's and dpkg's own records: adduser's backups of the user database and
# its lock, left when one of FFmpeg's dependencies adds a system user.
left=$(comm -13 "$root/tmp/before.txt" "$root/tmp/after.txt" | grep -v -e '^/tmp' -e '^/var/cache/apt' -e '^/var/lib/apt' \
  -e '^/var/log' -e '^/var/lib/dpkg' -e '^/var/cache/debconf' -e '^/etc/ld.so.cache' -e '^/root' \
  -e '^/etc/\(passwd\|group\|shadow\|gshadow\)-$' -e '^/run/adduser$' || true)
[ -z "$left" ] || fail "left behind after the purge: $left"
echo "fresh Debian 12: the package uses $used MB (under $most_mb MB), plays, says how to get FFmpeg for --record" \
  "and records with it; the desktop entry's command ran, and the purge left nothing of quib"
