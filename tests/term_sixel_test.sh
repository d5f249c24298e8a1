#!/bin/bash
# intro-term in a real xterm under Xvfb, started as a VT340 with 256 colour
# registers (xterm -ti vt340): the player finds sixel from the terminal's
# device attributes, and the title picture at the first key wait, grabbed
# from the screen and sampled back to 320x200 at its pixels' centres,
# matches intro-capture's screen.png at 35 dB PSNR or more (printed).
# Usage: term_sixel_test.sh INTRO_TERM INTRO_CAPTURE. Exit 77 (skipped)
# without Xvfb, xterm or ImageMagick.
# shellcheck source=support/test_lib.sh
. "$(dirname "$0")/support/test_lib.sh"
need xvfb Xvfb
need xterm xterm
need x11-utils xwininfo
need imagemagick import convert compare
term=$(realpath "$1")
capture=$(realpath "$2")
start_xvfb || { echo "FAIL: no X server"; exit 1; }
"$capture" --dump-at "wait1:$work/wait1" >/dev/null || { echo "FAIL: no reference dump"; exit 1; }

# 120x50 cells of a fixed 8x16 font: the picture is 120x45 cells at row 2,
# 960x720 pixels.
env -u COLORTERM -u TMUX TERM=xterm-256color xterm -ti vt340 -xrm 'XTerm*numColorRegisters: 256' \
    -xrm 'XTerm*decTerminalID: vt340' -fa Monospace -fs 8 -geometry 120x50+0+0 -bg black -fg grey \
    -e sh -c "echo \$\$ >'$work/pid'; exec '$term' --exit 2>'$work/err'" &
xterm_pid=$!
at_exit "kill $xterm_pid"
wait_for 5 test -s "$work/pid"
window=$(xwininfo -root -tree | awk '/"xterm"/ {print $1; exit}')
read -r ww wh < <(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
cw=$(((ww - 4) / 120))
ch=$(((wh - 4) / 50))
echo "xterm: ${ww}x${wh}, cells ${cw}x${ch}"
aw=$((120 * cw))
ah=$((45 * ch))

# Waits (up to 20 s) for the fade-in to end: the best match near where the
# picture should be, at its pixels' centres.
best=0
for _ in $(seq 40); do
    sleep 0.5
    import -window root "$work/shot.png" 2>/dev/null || continue
    best=0
    for oy in $((2 + 2 * ch - 2)) $((2 + 2 * ch)) $((2 + 2 * ch + 2)); do
        for ox in 0 2 4 6; do
            psnr=$(convert "$work/shot.png" -crop "${aw}x${ah}+${ox}+${oy}" +repage -filter point \
                -resize '320x200!' png:- | compare -metric PSNR - "$work/wait1/screen.png" null: 2>&1)
            psnr=${psnr%% *}
            [ "$psnr" = inf ] && psnr=99
            best=$(python3 -c "print(max(float('$best'), float('${psnr:-0}')))")
        done
    done
    python3 -c "import sys; sys.exit(0 if $best >= 35 else 1)" && break
done
echo "sixel in xterm: the picture at ${best} dB PSNR against the capture's screen"
if ! python3 -c "import sys; sys.exit(0 if $best >= 35 else 1)"; then
    fail "the sixel picture is ${best} dB from the capture's, under 35"
    cp "$work/shot.png" "${TMPDIR:-/tmp}/term_sixel_shot.png" 2>/dev/null
fi
[ -s "$work/err" ] && fail "intro-term wrote: $(cat "$work/err")"
kill -TERM "$(cat "$work/pid")" 2>/dev/null
finish
