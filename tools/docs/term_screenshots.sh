#!/usr/bin/env bash
# The terminal player's screenshots in docs/: the title picture at its key
# wait in each mode, in a 120x50 xterm (8x16 cells) under a private X
# server: sixel (xterm -ti vt340, 256 colour registers), and block symbols
# in 24-bit, 256 and 16 colours (the last with TERM=linux, in xterm's own 16
# colours; xterm draws block elements with a hairline between rows). No kitty terminal is at hand here: docs/term-kitty.png is the
# image intro-term sends in kitty mode, decoded from its escapes
# (tests/support/term_screen.py) and placed over the same cells.
#
#   tools/docs/term_screenshots.sh BUILD_DIR [OUT_DIR]     (default OUT_DIR: docs/)
set -euo pipefail
build=$(realpath "${1:?usage: term_screenshots.sh BUILD_DIR [OUT_DIR]}")
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(realpath "${2:-$root/docs}")
for tool in Xvfb xterm import convert; do
    command -v "$tool" >/dev/null || { echo "term_screenshots.sh: $tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
xvfb_pid=
xterm_pid=
trap '[ -n "$xterm_pid" ] && kill "$xterm_pid" 2>/dev/null; [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=../../tests/support/window_screen.sh
. "$root/tests/support/window_screen.sh"
start_xvfb || { echo "term_screenshots.sh: Xvfb did not start" >&2; exit 1; }

# shot NAME TERM ARGS...: the xterm window at the first key wait.
shot() {
    local name=$1 term=$2
    shift 2
    # (xterm sets TERM and drops COLORTERM: both are given inside it.)
    xterm -ti vt340 -xrm 'XTerm*numColorRegisters: 256' -xrm 'XTerm*decTerminalID: vt340' -fa Monospace -fs 8 \
        -geometry 120x50+0+0 -bg black -fg grey \
        -e env -u TMUX TERM="$term" ${COLOURS:+COLORTERM=$COLOURS} "$build/apps/intro-term" --exit "$@" &
    xterm_pid=$!
    sleep 7  # the DOS prompt, the command, the fade-in
    import -window root -crop 964x804+0+0 +repage "$out/term-$name.png"
    kill "$xterm_pid"
    wait "$xterm_pid" 2>/dev/null || true
    xterm_pid=
    echo "term_screenshots.sh: $out/term-$name.png"
}
shot sixel xterm-256color --graphics sixel
COLOURS=truecolor shot symbols-24bit xterm-256color --graphics symbols
shot symbols-256 xterm-256color --graphics symbols --colors 256

TERM=xterm-kitty python3 "$root/tests/support/term_screen.py" run "$build/apps/intro-term" 120 50 "$work/kitty" >/dev/null
read -r width height columns rows column row _ <"$work/kitty.kitty"
convert -size "${width}x${height}" -depth 8 "rgb:$work/kitty.rgb" -filter point -resize "$((columns * 8))x$((rows * 16))!" \
    -background black -gravity northwest -extent "964x804-$((2 + column * 8))-$((2 + row * 16))" "$out/term-kitty.png"
echo "term_screenshots.sh: $out/term-kitty.png"

TERM=linux python3 "$root/tests/support/term_screen.py" run "$build/apps/intro-term" 120 50 "$work/linux" >/dev/null
python3 "$root/tests/support/term_screen.py" render "$work/linux.pane" "$work/linux.ppm"
convert "$work/linux.ppm" -background black -gravity northwest -extent "964x804-2-2" "$out/term-symbols-16.png"
echo "term_screenshots.sh: $out/term-symbols-16.png"
