#!/usr/bin/env bash
# What a whole run of intro-term costs in each of its modes: the bytes it
# writes to the terminal and the CPU time it takes, on a 120x50 pty read as
# fast as it writes (tests/support/term_screen.py presses a space at each
# key wait). Prints a Markdown table for docs/benchmarks.md.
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
echo "| Mode | Bytes a run | CPU a run |"
echo "|---|---:|---:|"
for entry in "${modes[@]}"; do
  name=${entry%%|*}
  # shellcheck disable=SC2206
  args=(${entry#*|})
  total_bytes=0
  cpus=()
  for _ in $(seq "$runs"); do
    line=$(env -u TMUX TERM=xterm-256color python3 "$root/tests/support/term_screen.py" whole "$player" 120 50 \
      "$work/run" --exit "${args[@]}")
    read -r _ bytes _ cpu _ <<<"$line"
    total_bytes=$((total_bytes + bytes))
    cpus+=("$cpu")
  done
  cpu=$(printf '%s\n' "${cpus[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  printf '| %s | %s | %s s |\n' "$name" "$((total_bytes / runs))" "$cpu"
done
