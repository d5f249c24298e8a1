#!/usr/bin/env bash
# What a whole run of intro-term costs in each of its modes: the frames it
# delivers, the bytes it writes to the terminal and the CPU time it takes,
# a run and a frame, on a 120x50 pty read as fast as it writes
# (tests/support/term_screen.py presses a space at each key wait). The
# frames a run depend on how fast the reader takes them, so the figures a
# frame are the ones to compare. Prints a Markdown table for
# docs/benchmarks.md.
#
#   bench/term_bytes.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-3}
player="$build/apps/intro-term"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

modes=(
  "kitty|--graphics kitty"
  "kitty, --pixels|--graphics kitty --pixels"
  "sixel|--graphics sixel"
  "sixel, --pixels|--graphics sixel --pixels"
  "iterm|--graphics iterm"
  "symbols, 24-bit|--graphics symbols --colors full"
  "symbols, 256 colours|--graphics symbols --colors 256"
  "symbols, 16 colours|--graphics symbols --colors 16"
)
# A frame is one update the player wrote: a synchronized update of cells,
# or an image (kitty's a=T, a sixel, an iTerm2 file).
frames_of() {  # RAW
  python3 - "$1" <<'PY'
import sys
raw = open(sys.argv[1], "rb").read()
print(sum(raw.count(m) for m in (b"\x1b[?2026h", b"\x1b_Ga=T", b"\x1bP0;1;0q", b"\x1b]1337;File")))
PY
}
echo "| Mode | Frames a run | Bytes a frame | CPU a frame | Bytes a run | CPU a run |"
echo "|---|---:|---:|---:|---:|---:|"
for entry in "${modes[@]}"; do
  name=${entry%%|*}
  # shellcheck disable=SC2206
  args=(${entry#*|})
  rows=()
  for _ in $(seq "$runs"); do
    line=$(env -u TMUX TERM=xterm-256color python3 "$root/tests/support/term_screen.py" whole "$player" 120 50 \
      "$work/run" --exit "${args[@]}")
    read -r _ bytes _ cpu _ <<<"$line"
    rows+=("$cpu $bytes $(frames_of "$work/run.raw")")
  done
  # The run of the median CPU, all its figures together.
  read -r cpu bytes frames <<<"$(printf '%s\n' "${rows[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")"
  awk -v n="$name" -v c="$cpu" -v b="$bytes" -v f="$frames" 'BEGIN {
    printf "| %s | %d | %d | %.2f ms | %d | %.2f s |\n", n, f, b / f, c * 1000 / f, b, c }'
done
