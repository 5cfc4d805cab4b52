# Sourced by the benches that run the live window on a virtual X display: the
# tools they need, a scratch folder ($work, kept with KEEP_WORK=1), the processes
# they start ($pids, stopped at exit) and the display.
python=/usr/bin/python3
[ -x $python ] || python=python3

# needs BENCH TOOL...: one line and exit 2 for a missing tool ("numpy": python3-numpy).
needs() {
  local bench=$1 tool
  shift
  for tool in "$@"; do
    if [ "$tool" = numpy ]; then
      $python -c "import numpy" 2>/dev/null || { echo "$bench: needs python3-numpy" >&2; exit 2; }
    else
      command -v "$tool" >/dev/null || { echo "$bench: needs $tool" >&2; exit 2; }
    fi
  done
}

work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

# start_display [WxH]: an Xvfb of that size (default 1280x1024), as $display.
start_display() {
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 "${1:-1280x1024}x24" -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
}
