#!/usr/bin/env bash
# intro-capture --gif read back by Debian's giflib tools: the screen size, the
# looping, and frame delays that add up to the run's length on the simulated
# clock, none shorter than the two hundredths a browser honours; without
# --keys, each key wait's screen held about 4 s.
# shellcheck source=support/test_lib.sh
. "$(dirname "$0")/support/test_lib.sh"
need giflib-tools giftext gifbuild
capture="$1"

"$capture" --gif "$work/run.gif" --keys 1800:space,4200:space --dump-at end:"$work/end"
check "the run exits 0" 0 $?
check "no .part file is left" "" "$(ls "$work" | grep part)"
giftext "$work/run.gif" >"$work/giftext.txt"
check "giftext reads it" 0 $?
check "640x480 screen" 1 "$(grep -c "Screen Size - Width = 640, Height = 480" "$work/giftext.txt")"
frames=$(grep -c "^Image #" "$work/giftext.txt")
check "more than a handful of frames" yes "$( ((frames > 40)) && echo yes || echo "no ($frames)")"
# The run's end on the simulated clock, in hundredths.
end_ms=$(awk '/^time/ { split($2, t, "."); print t[1] }' "$work/end/state.txt")
sum=$(awk '/DelayTime:/ { s += $2 } END { print s }' "$work/giftext.txt")
off=$(( sum * 10 - end_ms ))
check "delays add up to the run's ${end_ms} ms within a hundredth" yes "$( ((off <= 10 && off >= -10)) && echo yes || echo "no ($sum)")"
check "no delay under 2" 0 "$(awk '/DelayTime:/ && $2 < 2' "$work/giftext.txt" | wc -l)"

gifbuild -d "$work/run.gif" >"$work/dump.txt"
check "gifbuild dumps it" 0 $?
check "it loops forever" 1 "$(grep -c "^netscape loop 0" "$work/dump.txt")"
check "gifbuild sees as many images" "$frames" "$(grep -c "^image # " "$work/dump.txt")"

# Without --keys the recording holds the picture and the credits for about
# 4 s each at their key waits: two frames of 3.9-4.1 s. The DOS screen
# before and after stands about 2 s, but its cursor blinks, so no one frame
# shows that: without any hold the run is 2 + 4 + 4 + 2 s shorter.
"$capture" --gif "$work/default.gif" --dump-at end:"$work/default-end"
check "a default recording exits 0" 0 $?
giftext "$work/default.gif" >"$work/default.txt"
check "a default recording holds two screens about 4 s" 2 \
  "$(awk '/DelayTime:/ && $2 >= 390 && $2 <= 410' "$work/default.txt" | wc -l)"
default_ms=$(awk '/^time/ { split($2, t, "."); print t[1] }' "$work/default-end/state.txt")
# --hold 0 --hold-start 0 --hold-end 0: the run as fast as it goes.
"$capture" --gif "$work/quick.gif" --hold-start 0 --hold 0 --hold-end 0 --dump-at end:"$work/quick-end"
quick_ms=$(awk '/^time/ { split($2, t, "."); print t[1] }' "$work/quick-end/state.txt")
check "no holds: 12 s shorter than the default" yes \
  "$(awk -v d="$default_ms" -v q="$quick_ms" 'BEGIN { x = d - q; print (x >= 11990 && x <= 12010) ? "yes" : "no (" x " ms)" }')"

finish
