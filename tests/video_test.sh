#!/usr/bin/env bash
# intro-capture --video read back by FFmpeg's own tools (ffprobe, ffmpeg):
# each kind's frame rate, frame count and length against the run's length
# on the simulated clock, its size and 4:3 display aspect; the lossless
# .mkv's frames at the key waits pixel for pixel against the dumped
# scan-out scaled by the window's sharp scaler; the .mp4's and .webm's
# frames at the same moments at 40 dB PSNR or more against the .mkv's,
# measured in their own 4:2:0; every visible step of the title's fade-in a
# frame of the .mkv; the default framing measured from the .mkv's frames
# (the DOS screen still for 2 s from frame 0, each key wait held 4 s, 2 s
# on the screen the run ends on); the tags ffprobe reads from each kind;
# the thumbnail against the .mkv's frame of the title picture; --look crt's
# frame against the monitor look's scaling of the scan-out. Small frames
# keep it quick: the checks hold at any size.
# shellcheck source=support/test_lib.sh
. "$(dirname "$0")/support/test_lib.sh"
need ffmpeg ffprobe ffmpeg
capture="$1"
scale="$2"
"$capture" --video /dev/null --video-format mkv --keys 0:space,0:space 2>/dev/null
[[ $? == 2 ]] && skip "this build has no video recording (FFmpeg's libav* development packages were missing)"
W=320 H=240
pids=()

# The same default run as each kind, dumped at both key waits and its end,
# the three at once.
for kind in mkv mp4 webm; do
  thumbnail=(); [[ $kind == mkv ]] && thumbnail=(--thumbnail "$work/thumbnail.png")
  "$capture" --video "$work/run.$kind" --video-size ${W}x$H --trace "$work/trace-$kind.txt" "${thumbnail[@]}" \
    --dump-at wait1:"$work/$kind-w1" --dump-at wait2:"$work/$kind-w2" --dump-at end:"$work/$kind-end" &
  pids+=("$kind:$!")
done
for entry in "${pids[@]}"; do
  wait "${entry#*:}"
  check "the ${entry%%:*} run exits 0" 0 $?
done
check "no .part file is left" 0 "$(find "$work" -name '*.part' | wc -l)"
ms() { awk '/^time/ { print $2 }' "$1/state.txt"; }
end_ms=$(ms "$work/mkv-end")
w1_ms=$(ms "$work/mkv-w1")
w2_ms=$(ms "$work/mkv-w2")
check "each kind's run is the same run" "$end_ms $end_ms" "$(ms "$work/mp4-end") $(ms "$work/webm-end")"

probe() {  # FILE ENTRIES [-count_frames]: one value per line
  ffprobe -v error -select_streams v:0 "${@:3}" -show_entries "$2" -of default=noprint_wrappers=1:nokey=1 "$1"
}
for kind in mkv mp4 webm; do
  rate=60 codec=h264 pix=yuv420p
  [[ $kind == mkv ]] && rate=70 codec=ffv1 pix=bgr0
  [[ $kind == webm ]] && codec=vp9
  file="$work/run.$kind"
  check "$kind: $codec" "$codec" "$(probe "$file" stream=codec_name)"
  check "$kind: $pix" "$pix" "$(probe "$file" stream=pix_fmt)"
  check "$kind: ${W}x$H" "$W $H" "$(probe "$file" stream=width,height | paste -sd' ')"
  check "$kind: square pixels, 4:3 on screen" "1:1 4:3" "$(probe "$file" stream=sample_aspect_ratio,display_aspect_ratio | paste -sd' ')"
  check "$kind: $rate frames a second" "$rate/1 $rate/1" "$(probe "$file" stream=r_frame_rate,avg_frame_rate | paste -sd' ')"
  frames=$(probe "$file" stream=nb_read_frames -count_frames)
  duration=$(ffprobe -v error -show_entries format=duration -of default=noprint_wrappers=1:nokey=1 "$file")
  check "$kind: $frames frames are the run's $end_ms ms within one" yes \
    "$(awk -v n="$frames" -v e="$end_ms" -v r=$rate 'BEGIN { d = n - e * r / 1000; print (d < 1 && d > -1) ? "yes" : "no (" d ")" }')"
  check "$kind: it lasts the run's $end_ms ms within a frame" yes \
    "$(awk -v s="$duration" -v e="$end_ms" -v r=$rate 'BEGIN { d = s * 1000 - e; print (d < 1000 / r && d > -1000 / r) ? "yes" : "no (" s " s)" }')"
done
[[ $(probe "$work/run.mp4" stream=color_space) == bt709 ]]
check "mp4: BT.709 colours, said so in the file" 0 $?
mdat=$(grep -abo mdat "$work/run.mp4" | head -1 | cut -d: -f1)
moov=$(grep -abo moov "$work/run.mp4" | head -1 | cut -d: -f1)
check "mp4: the index before the pictures, so it plays while it downloads" yes "$( ((moov < mdat)) && echo yes)"

# The frame the .mkv shows at MS, as raw RGB; the 70 fps frame is refresh
# floor(MS * 70 / 1000).
frame_rgb() {  # FILE INDEX OUT
  ffmpeg -v error -i "$1" -vf "select=eq(n\,$2)" -frames:v 1 -f rawvideo -pix_fmt rgb24 -y "$3"
}
# A second into each key wait's hold: the dumped screen, which nothing
# changes there but the blink phases, and 64 refreshes on they are where
# they were (the cursor's cycle is 32 refreshes, the blinking cells' 64).
for wait in w1 w2; do
  wait_ms=$w1_ms; [[ $wait == w2 ]] && wait_ms=$w2_ms
  index=$(awk -v t="$wait_ms" 'BEGIN { printf "%d", int(t * 70 / 1000) + 64 }')
  frame_rgb "$work/run.mkv" "$index" "$work/$wait.rgb"
  size=$(ffprobe -v error -show_entries stream=width,height -of csv=p=0:s=x "$work/mkv-$wait/screen.png" | tr x ' ')
  ffmpeg -v error -i "$work/mkv-$wait/screen.png" -f rawvideo -pix_fmt rgb24 -y "$work/$wait-scanout.rgb"
  # shellcheck disable=SC2086
  "$scale" $size $W $H <"$work/$wait-scanout.rgb" >"$work/$wait-reference.rgb"
  check "mkv: refresh $index, in the $wait hold, is the scan-out scaled sharp, pixel for pixel" same \
    "$(cmp -s "$work/$wait.rgb" "$work/$wait-reference.rgb" && echo same || echo differs)"
  # The 60 fps frame a second into the hold, and the refresh it shows.
  frame60=$(awk -v t="$wait_ms" 'BEGIN { printf "%d", int((t + 1000) * 60 / 1000) }')
  refresh=$(awk -v j="$frame60" 'BEGIN { printf "%d", int(int(j * 1000000000 / 60) * 70 / 1000000000) }')
  frame_rgb "$work/run.mkv" "$refresh" "$work/$wait-lossless.rgb"
  ffmpeg -v error -f rawvideo -pix_fmt rgb24 -s ${W}x$H -i "$work/$wait-lossless.rgb" \
    -vf "scale=out_color_matrix=bt709:out_range=tv:flags=bicubic+accurate_rnd,format=yuv420p" \
    -f rawvideo -y "$work/$wait-lossless.yuv"
  for kind in mp4 webm; do
    ffmpeg -v error -i "$work/run.$kind" -vf "select=eq(n\,$frame60)" -frames:v 1 -f rawvideo -pix_fmt yuv420p \
      -y "$work/$wait-$kind.yuv"
    psnr=$(ffmpeg -hide_banner -f rawvideo -pix_fmt yuv420p -s ${W}x$H -i "$work/$wait-$kind.yuv" \
      -f rawvideo -pix_fmt yuv420p -s ${W}x$H -i "$work/$wait-lossless.yuv" -lavfi psnr -f null - 2>&1 |
      sed -n 's/.*average:\([0-9.inf]*\).*/\1/p')
    check "$kind: frame $frame60, in the $wait hold, at 40 dB or more against the lossless frame ($psnr dB)" yes \
      "$(awk -v p="$psnr" 'BEGIN { print (p == "inf" || p + 0 >= 40) ? "yes" : "no (" p " dB)" }')"
  done
done

# --look crt: the .mkv's frame in the first hold is the dumped scan-out in
# the monitor's look, pixel for pixel, at a size that shows its scan lines.
"$capture" --video "$work/crt.mkv" --look crt --video-size 640x480 --dump-at wait1:"$work/crt-w1" >/dev/null
check "the --look crt run exits 0" 0 $?
index=$(awk -v t="$(ms "$work/crt-w1")" 'BEGIN { printf "%d", int(t * 70 / 1000) + 64 }')
frame_rgb "$work/crt.mkv" "$index" "$work/crt.rgb"
ffmpeg -v error -i "$work/crt-w1/screen.png" -f rawvideo -pix_fmt rgb24 -y "$work/crt-scanout.rgb"
"$scale" 320 200 640 480 crt <"$work/crt-scanout.rgb" >"$work/crt-reference.rgb"
check "mkv --look crt: refresh $index is the scan-out in the monitor's look, pixel for pixel" same \
  "$(cmp -s "$work/crt.rgb" "$work/crt-reference.rgb" && echo same || echo differs)"
"$scale" 320 200 640 480 <"$work/crt-scanout.rgb" >"$work/crt-sharp.rgb"
check "mkv --look crt: not the sharp picture" differs \
  "$(cmp -s "$work/crt.rgb" "$work/crt-sharp.rgb" && echo same || echo differs)"

# Every step of the title's fade-in that changes a colour the picture uses
# is a frame of its own in the .mkv: the trace's DAC writes from the
# picture's upload to the first key wait, against the frames that differ
# from the one before.
ffmpeg -v error -i "$work/run.mkv" -f framemd5 "$work/frames.md5"
read -r steps changes < <(python3 - "$work/trace-mkv.txt" "$work/mkv-w1/vram.bin" "$work/frames.md5" "$w1_ms" <<'PY'
import sys
trace, vram, md5, wait = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
lines = [l.split() for l in open(trace)]
upload = next(float(l[0]) for l in lines if l[1] == "store" and float(l[0]) > 0 and l[2] == "0000")
used = sorted(set(open(vram, "rb").read()))
def seen(dac): return "".join(dac[6 * i:6 * i + 6] for i in used)
steps, before = 0, None
for l in lines:
    if l[1] != "dac-write": continue
    t = float(l[0])
    if t <= upload: before = seen(l[2]); continue
    if t > wait: break
    steps += seen(l[2]) != before
    before = seen(l[2])
hashes = [l.split(",")[-1].strip() for l in open(md5) if not l.startswith("#")]
first, last = int(upload * 70 / 1000) + 1, int(wait * 70 / 1000) + 1
print(steps, sum(hashes[k] != hashes[k - 1] for k in range(first + 1, last + 1)))
PY
)
check "the title's fade-in has steps" yes "$( ((steps > 10)) && echo yes || echo "no ($steps)")"
check "mkv: each of the fade-in's $steps steps is a frame of its own" "$steps" "$changes"

# The framing, from the frames alone: how long each still screen stands.
# A screen is still while every frame is one of those its first 64
# refreshes showed (the blink phases); a change shows from the refresh
# after it, so each hold measures up to a refresh or two more than it lasts.
read -r lead hold1 hold2 tail < <(python3 - "$work/frames.md5" "$w1_ms" "$w2_ms" <<'PY'
import sys
hashes = [l.split(",")[-1].strip() for l in open(sys.argv[1]) if not l.startswith("#")]
rate, n = 70, len(hashes)
def still_until(first):
    phases, k = set(hashes[first:first + 64]), first
    while k < n and hashes[k] in phases: k += 1
    return k
holds = [still_until(0) * 1000 / rate]
for wait in map(float, sys.argv[2:4]):
    first = -(-int(wait * rate) // 1000)  # the first refresh of the wait
    holds.append(still_until(first) * 1000 / rate - wait)
phases, k = set(hashes[-64:]), n
while k > 0 and hashes[k - 1] in phases: k -= 1
holds.append((n - k) * 1000 / rate)
print(" ".join("%.1f" % h for h in holds))
PY
)
within() {  # MS FROM TO
  awk -v m="$1" -v a="$2" -v b="$3" 'BEGIN { print (m >= a && m <= b) ? "yes" : "no (" m " ms)" }'
}
check "mkv: the DOS screen stands still 2 s from frame 0 before the fade" yes "$(within "$lead" 2000 2043)"
check "mkv: the title picture is held 4 s at its key wait" yes "$(within "$hold1" 4000 4029)"
check "mkv: the credits are held 4 s at their key wait" yes "$(within "$hold2" 4000 4029)"
check "mkv: the screen the run ends on stays 2 s" yes "$(within "$tail" 1971 2000)"
# The lead-in is there for the viewer of the upload too: the .mp4's frame
# just before the 2 s is its frame 0.
for at in 0 117; do
  ffmpeg -v error -i "$work/run.mp4" -vf "select=eq(n\,$at)" -frames:v 1 -f rawvideo -pix_fmt yuv420p -y "$work/mp4-$at.yuv"
done
psnr=$(ffmpeg -hide_banner -f rawvideo -pix_fmt yuv420p -s ${W}x$H -i "$work/mp4-117.yuv" \
  -f rawvideo -pix_fmt yuv420p -s ${W}x$H -i "$work/mp4-0.yuv" -lavfi psnr -f null - 2>&1 |
  sed -n 's/.*average:\([0-9.inf]*\).*/\1/p')
check "mp4: frame 117 (1.95 s) is still frame 0's DOS screen ($psnr dB)" yes \
  "$(awk -v p="$psnr" 'BEGIN { print (p == "inf" || p + 0 >= 40) ? "yes" : "no (" p " dB)" }')"

# The production's details (assets/production.txt) as each container's tags.
detail() { sed -n "s/^$1=//p" "$(dirname "$0")/../assets/production.txt"; }
title=$(detail title) group=$(detail group) year=$(detail year)
for kind in mkv mp4 webm; do
  tags=$(ffprobe -v error -show_entries format_tags -of default=nw=1 "$work/run.$kind" | python3 -c 'import sys
tags = dict(line.strip()[4:].split("=", 1) for line in sys.stdin if line.startswith("TAG:"))
tags = {k.lower(): v for k, v in tags.items()}
print("|".join(tags.get(k, "") for k in ("title", "artist", "date")))
print(tags.get("comment", ""))')
  check "$kind: tagged with the title, the group and the year" "$title|$group|$year" "$(head -1 <<<"$tags")"
  check "$kind: its comment says what it is" yes \
    "$(tail -1 <<<"$tags" | grep -qF "$title by $group ($year): the DOS intro" && echo yes)"
done

# The thumbnail is the title picture as the .mkv shows it at its key wait,
# pixel for pixel, at the video's size.
check "thumbnail: a ${W}x$H PNG" "$W $H" "$(probe "$work/thumbnail.png" stream=width,height | paste -sd' ')"
ffmpeg -v error -i "$work/thumbnail.png" -f rawvideo -pix_fmt rgb24 -y "$work/thumbnail.rgb"
check "thumbnail: the .mkv's frame in the title picture's hold" same \
  "$(cmp -s "$work/thumbnail.rgb" "$work/w1.rgb" && echo same || echo differs)"

# Memory: a frame the encoder cannot hold within the memory limit is
# refused before the run, on one line that says so; an allocation that
# fails anyway, in any kind's encoder, is "out of memory"; either way the
# old file keeps its bytes. (The sanitizers' shadow memory takes more
# address space than any such limit leaves.)
if [[ -z ${INTRO_SANITIZED-} ]]; then
  echo KEEP >"$work/big.mp4"
  (ulimit -v 2000000; "$capture" --video "$work/big.mp4" --video-size 7680x5760 --keys 10:ctrl-break) 2>"$work/err.txt"
  check "mp4 7680x5760 under a 2 GB limit is refused" 2 $?
  check "... on one line that says memory" yes \
    "$( (($(wc -l <"$work/err.txt") == 1)) && grep -q -- '--video-size: .*7680x5760 mp4 needs about .* memory limit' "$work/err.txt" && echo yes || cat "$work/err.txt")"
  check "... leaving the file as it was" KEEP "$(cat "$work/big.mp4")"
  for kind in mkv mp4 webm; do
    echo KEEP >"$work/short.$kind"
    (ulimit -d 400000; "$capture" --video "$work/short.$kind" --video-size 3840x2880 --keys 10:ctrl-break) 2>"$work/err.txt"
    code=$?
    check "$kind: a failed allocation ends with an error" yes "$( ((code == 1 || code == 2)) && echo yes || echo "no ($code)")"
    check "$kind: ... said as out of memory" "intro-capture: --video: $work/short.$kind: out of memory" "$(tail -1 "$work/err.txt")"
    check "$kind: ... leaving the file as it was" KEEP "$(cat "$work/short.$kind")"
  done
fi

finish
