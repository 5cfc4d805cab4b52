#!/usr/bin/env bash
# Checks quib's bash completion as bash-completion runs it: the options it offers
# are the ones --help lists, an option that takes a value is not followed by
# another, and each option's values are offered where the option is. Needs
# Debian's bash-completion.
#   packaging/check_completion.sh COMPLETION_FILE QUIB
set -euo pipefail

completion=$(realpath "$1")
quib=$(realpath "$2")
fail() {
  echo "completion: $*" >&2
  exit 1
}
[ -f /usr/share/bash-completion/bash_completion ] || fail "bash-completion is not installed"
set +eu # bash-completion is written for an interactive shell
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
# shellcheck disable=SC1090
source "$completion"

# What the completion offers for a command line that ends where the cursor is
# (a trailing space starts a new word), sorted, on one line. Words are broken as
# bash breaks them, at spaces and at colons.
offered() {
  local line=$1 word
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMP_WORDS=()
  for word in $line; do
    while [[ $word == *:* ]]; do
      [ -n "${word%%:*}" ] && COMP_WORDS+=("${word%%:*}")
      COMP_WORDS+=(:)
      word=${word#*:}
    done
    [ -n "$word" ] && COMP_WORDS+=("$word")
  done
  [[ $line == *" " || $line == *: ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _quib quib
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
  local line=$1 wanted=$2 got
  got=$(offered "$line")
  [ "$got" = "$wanted" ] || fail "'$line' offers '$got', not '$wanted'"
}

# The options: exactly those --help lists.
listed=$("$quib" --help | grep -o -- '--[a-z][a-z-]*' | sort -u | tr '\n' ' ' | sed 's/ $//')
expect "quib --" "$listed"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir frames.d
touch show.mkv show.mp4 notes.txt music.mod sound.wav shot.png

# An option that takes a value has the value completed, not another option.
while read -r option; do
  [[ $(offered "quib $option ") != *--* ]] || fail "'quib $option ' offers options, not a value"
done < <("$quib" --help | sed -n 's/^  \(--[a-z-]*\) [^ ].*/\1/p')

while IFS='|' read -r line wanted; do
  expect "$line" "$wanted"
done <<'CASES'
quib --fra|--frame-blend --frames
quib --start-at |1 2 3 4 5 order:
quib --start-at order:5|5 50 51 52 53
quib --frame-blend |off on
quib --record-size 1|1080p 1440p
quib --record-size |1080p 1440p 2160p
quib --record |frames.d show.mkv show.mp4
quib --export-module |- frames.d music.mod
quib --wav |- frames.d sound.wav
quib --timeline n|notes.txt
quib --frames |frames.d
quib --screenshot-at 95000 |frames.d shot.png
quib --esc-at |
quib --headless --every |
CASES
echo "completion: the options of --help, and the values of each"
