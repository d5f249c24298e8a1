#!/bin/bash
# intro-capture --video's speed goal: each kind encodes a default run (a 2 s
# lead-in, the picture and the credits held 4 s each, a 2 s tail: about
# 15.1 s of simulated time) in
# less wall time than the run lasts, using the machine's cores, in bounded
# memory. For each kind at 1440x1080 (the default) and 2880x2160: the wall
# time (hyperfine, mean of RUNS), the peak resident memory and the file's
# size, as a Markdown table; a 64x48 video first, for the cost of the run
# itself. Then each kind at 2880x2160 beside the ffmpeg command line
# encoding the same frames with the same settings (from the run's lossless
# .mkv, its frames at 60 a second for the 4:2:0 kinds), both in one
# hyperfine run, and the ratio of their wall times.
# Usage: bench/bench_video.sh BUILD_DIR [RUNS]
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

command -v ffmpeg >/dev/null || { echo; echo "(no ffmpeg: no comparison with its command line)"; exit 0; }
size=2880x2160
"$capture" --video "$work/source.mkv" --video-size $size
encode=(ffmpeg -nostdin -v error -y -i "$work/source.mkv")
yuv=(-vf fps=60 -pix_fmt yuv420p -colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv -g 120)
declare -A peer=(
  [mkv]="${encode[*]} -c:v ffv1 -level 3 -slices 24 -slicecrc 1 -coder range_def -g 1 $work/peer.mkv"
  [mp4]="${encode[*]} ${yuv[*]} -c:v libx264 -preset faster -crf 17 -profile:v high -movflags +faststart $work/peer.mp4"
  [webm]="${encode[*]} ${yuv[*]} -c:v libvpx-vp9 -b:v 0 -crf 18 -deadline realtime -cpu-used 8 -row-mt 1 -tile-columns 2 $work/peer.webm"
)
echo
echo "| kind at $size | intro-capture --video | ffmpeg, the same frames and settings | ratio |"
echo "| --- | --- | --- | --- |"
for kind in mkv mp4 webm; do
  hyperfine --style none --runs "$runs" --warmup 1 --export-json "$work/h.json" -- \
    "$capture --video $work/out.$kind --video-size $size" "${peer[$kind]}" >/dev/null
  python3 - "$work/h.json" "$kind" <<'PY'
import json, sys
own, peer = json.load(open(sys.argv[1]))["results"]
print("| %s | %.2f s ± %.2f | %.2f s ± %.2f | %.2f× |" % (sys.argv[2], own["mean"], own["stddev"] or 0,
      peer["mean"], peer["stddev"] or 0, own["mean"] / peer["mean"]))
PY
done
