#!/bin/bash
# intro-term on a pty, its output read by a small terminal model
# (support/term_screen.py), up to the title picture's key wait:
# - as a kitty terminal (TERM=xterm-kitty): the picture is a kitty image of
#   the frame's own 320x200 pixels, equal pixel for pixel to what
#   intro-capture --dump-at wait1 holds, placed over the 4:3 area; and the
#   image is deleted when the terminal is given back;
# - as a kitty terminal with --pixels: the credits screen at the second key
#   wait is a 720x400 image equal pixel for pixel to the capture's
#   screen.png (with ImageMagick);
# - with --graphics iterm: the same frame as a PNG in an iTerm2 inline image;
# - on the Linux console (TERM=linux): only SGR 30-37 and 40-47 with bold
#   and blink for the bright halves (and the resets of those), and the
#   picture still near the frame (its PSNR printed).
# Usage: term_pty_test.sh INTRO_TERM INTRO_CAPTURE
# shellcheck source=support/test_lib.sh
. "$(dirname "$0")/support/test_lib.sh"
player=$(realpath "$1")
capture=$(realpath "$2")
screen="$here/support/term_screen.py"
cells="$here/support/pane_cells.py"

"$capture" --dump-at "wait1:$work/wait1" --dump-at "wait2:$work/wait2" >/dev/null ||
    { echo "FAIL: no reference dump"; exit 1; }

# image NAME TERM [ARG...]: the picture at the first key wait is an image of
# the frame's own 320x200 pixels, equal pixel for pixel to the dump, over
# the picture's 120x45 cells at 0,2.
image() {
    local name=$1 kind=$2
    shift 2
    env -u COLORTERM -u TMUX TERM="$kind" python3 "$screen" run "$player" 120 50 "$work/$name" "$@" |
        sed "s/^/$name: /"
    if [ ! -s "$work/$name.rgb" ]; then
        fail "$name: no image in the output"
        return
    fi
    read -r width height columns rows column row count <"$work/$name.kitty"
    echo "$name: $count images, the last ${width}x${height} over ${columns}x${rows} cells at $column,$row"
    [ "$width $height $columns $rows $column $row" = "320 200 120 45 0 2" ] ||
        fail "$name: the image is ${width}x${height} over ${columns}x${rows} cells at $column,$row, not 320x200 over 120x45 at 0,2"
    python3 - "$work/wait1" "$work/$name.rgb" <<'PY' || fail "$name: the image at the key wait is not the frame"
import sys
dump, image = sys.argv[1], sys.argv[2]
dac = open(dump + "/dac.bin", "rb").read()
vram = open(dump + "/vram.bin", "rb").read()[:320 * 200]
scale = lambda v: (v * 255 + 31) // 63
want = bytes(scale(dac[3 * p + k]) for p in vram for k in range(3))
got = open(image, "rb").read()
if got != want:
    wrong = sum(1 for i in range(0, min(len(got), len(want)), 3) if got[i:i + 3] != want[i:i + 3])
    print("%d bytes, %d pixels differ from the frame's %d" % (len(got), wrong, len(want) // 3))
    sys.exit(1)
PY
}

# --- kitty, and iTerm2 (a PNG)
image kitty xterm-kitty
# Given back: the last image escape is followed by its deletion.
python3 - "$work/kitty.raw" <<'PY' || fail "kitty: the image was not deleted when the terminal was given back"
import sys
raw = open(sys.argv[1], "rb").read()
last = raw.rfind(b"\x1b_Ga=T")
sys.exit(0 if raw.find(b"\x1b_Ga=d,d=I,i=1", last) > last >= 0 else 1)
PY
image iterm xterm-256color --graphics iterm

# --- kitty, --pixels: the credits screen in the VGA's font
if have imagemagick convert compare -- "kitty --pixels"; then
    env -u COLORTERM -u TMUX TERM=xterm-kitty python3 "$screen" second "$player" 120 50 "$work/pixels" --pixels |
        sed 's/^/kitty --pixels: /'
    read -r width height _ <"$work/pixels.kitty"
    if [ "$width $height" != "720 400" ]; then
        fail "kitty --pixels: the image at the second key wait is ${width}x${height}, not 720x400"
    else
        convert -size 720x400 -depth 8 "rgb:$work/pixels.rgb" "$work/pixels.png"
        differ=$(compare -metric AE "$work/pixels.png" "$work/wait2/screen.png" null: 2>&1)
        [ "$differ" = 0 ] || fail "kitty --pixels: $differ pixels of the credits differ from the capture's"
    fi
fi

# --- the Linux console: 16 colours
env -u COLORTERM -u TMUX TERM=linux python3 "$screen" run "$player" 120 50 "$work/linux" | sed 's/^/linux: /'
allowed=" 0 1 5 22 25 30 31 32 33 34 35 36 37 40 41 42 43 44 45 46 47 "
for p in $(cat "$work/linux.sgr"); do
    [[ $allowed == *" $p "* ]] || fail "linux: SGR $p sent on a 16-colour terminal"
done
grep -q $'\e_G' "$work/linux.raw" && fail "linux: kitty escapes sent to the Linux console"
python3 "$cells" quality "$work/linux.pane" "$work/wait1" 0 2 120 45 8 40 >"$work/linux.quality"
sed 's/^/linux, 16 colours: /' "$work/linux.quality"
psnr=$(sed -n 's/.*PSNR \([0-9.]*\) dB.*/\1/p' "$work/linux.quality" | head -1)
[ -n "$psnr" ] && python3 -c "import sys; sys.exit(0 if float('$psnr') >= 12 else 1)" ||
    fail "linux: the picture is not recognisable (PSNR ${psnr:-none} dB, under 12)"

finish
