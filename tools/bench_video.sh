#!/bin/bash
# intro-capture --video's speed goal: each kind encodes a default run (a 2 s
# lead-in, the picture and the credits held 4 s each, a 2 s tail: about
# 15.1 s of simulated time) in
# less wall time than the run lasts, using the machine's cores, in bounded
# memory. For each kind at 1440x1080 (the default) and 2880x2160: the wall
# time (hyperfine, mean of RUNS), the peak resident memory and the file's
# size, as a Markdown table; a 64x48 video first, for the cost of the run
# itself.
# Usage: tools/bench_video.sh BUILD_DIR [RUNS]
set -eu
build=$(realpath "$1")
runs=${2:-5}
capture=$build/apps/intro-capture
command -v hyperfine >/dev/null || { echo "hyperfine is not installed (scripts/setup.sh --test)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$capture" --video /dev/null --video-format mkv --video-size 64x48 --dump-at end:"$work/end"
run_ms=$(awk '/^time/ { printf "%d", $2 }' "$work/end/state.txt")
echo "Machine: $(nproc) cores, $(awk '/model name/ { $1 = $2 = $3 = ""; print; exit }' /proc/cpuinfo | sed 's/^ *//')"
echo "Run: ${run_ms} ms of simulated time (the default run: lead-in, each key wait held 4 s, tail)"
echo
echo "| kind | size | wall time (mean ± σ) | × run length | peak memory | file size |"
echo "| --- | --- | --- | --- | --- | --- |"
row() {  # KIND SIZE COMMAND...
  local kind=$1 size=$2
  shift 2
  hyperfine --style none --runs "$runs" --warmup 1 --export-json "$work/h.json" -- "$*" >/dev/null
  local mean sd
  mean=$(python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print("%.2f %.2f" % (r["mean"], r["stddev"] or 0))' "$work/h.json")
  sd=${mean#* } mean=${mean% *}
  local kb
  kb=$( { /usr/bin/time -f %M "$@" >/dev/null; } 2>&1 | tail -1)
  local file=-
  if [[ -f $work/out.$kind ]]; then
    file=$(awk -v b="$(stat -c %s "$work/out.$kind")" 'BEGIN { printf "%.1f MB", b / 1e6 }')
  fi
  printf '| %s | %s | %s s ± %s | %.2f | %d MB | %s |\n' "$kind" "$size" "$mean" "$sd" \
    "$(awk -v m="$mean" -v r="$run_ms" 'BEGIN { print m * 1000 / r }')" $((kb / 1024)) "$file"
}
row "mkv to /dev/null (the run itself)" 64x48 "$capture" --video /dev/null --video-format mkv --video-size 64x48
for size in 1440x1080 2880x2160; do
  for kind in mkv mp4 webm; do
    row "$kind" "$size" "$capture" --video "$work/out.$kind" --video-size "$size"
  done
done
