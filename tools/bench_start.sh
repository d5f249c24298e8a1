#!/usr/bin/env bash
# How quickly intro-capture starts and does its work, each beside
# intro-term --help (a program that maps a dozen libraries and writes a
# page) measured in the same hyperfine run: a plain headless run, one with
# --trace, one with --gif and --help. The libraries a run maps are listed
# from /proc/PID/maps, so FFmpeg's show if anything but --video loads them.
# Prints a Markdown table for docs/benchmarks.md.
#
#   tools/bench_start.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
runs=${2:-30}
capture=$build/apps/intro-capture
term=$build/apps/intro-term
command -v hyperfine >/dev/null || { echo "hyperfine is not installed (scripts/setup.sh --test)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The shared objects a process has mapped, while it waits at a key wait on
# the real clock (a pipe for standard input: nothing is typed).
mapped() {  # ARG...
  local pid
  sleep 5 | "$capture" --realtime "$@" >/dev/null 2>&1 &
  pid=$!
  sleep 0.5
  grep -o '/[^ ]*\.so[.0-9]*' "/proc/$pid/maps" | sort -u
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
echo "Libraries intro-capture maps during a run: $(mapped | wc -l), FFmpeg's among them: $(mapped | grep -c '/libav\|/libsw' || true)"
echo "With --video: $(mapped --video "$work/v.mkv" --video-size 64x48 | grep -c '/libav\|/libsw' || true) of FFmpeg's"
echo
echo "| command | mean ± σ | peer (intro-term --help) | ratio |"
echo "|---|---:|---:|---:|"
row() {  # NAME COMMAND
  hyperfine --style none -N --runs "$runs" --warmup 3 --export-json "$work/h.json" -- "$2" "$term --help" >/dev/null
  python3 - "$work/h.json" "$1" <<'PY'
import json, sys
own, peer = json.load(open(sys.argv[1]))["results"]
print("| %s | %.2f ms ± %.2f | %.2f ms ± %.2f | %.2f× |" % (sys.argv[2], own["mean"] * 1e3, (own["stddev"] or 0) * 1e3,
      peer["mean"] * 1e3, (peer["stddev"] or 0) * 1e3, own["mean"] / peer["mean"]))
PY
}
row "intro-capture --help" "$capture --help"
row "intro-capture (a whole run)" "$capture"
row "intro-capture --trace" "$capture --trace $work/trace.txt"
row "intro-capture --gif" "$capture --gif $work/run.gif"
