#!/usr/bin/env bash
# Regenerates the README's screenshots from a built tree: the window under
# a private X server at 1280x1024 (a 960x720 window), grabbed at the first
# key wait once the picture has faded in fully and at the second once the
# credits have, each compared with intro-capture --dump-at's screen.png of
# that moment; the window is played with xdotool. Each file written is
# checked again against its reference at the end. At each wait Ctrl+F11
# then switches to the crt look for a grab of it (-crt.png) and back.
#
#   tools/docs/make_screenshots.sh BUILD_DIR [OUT_DIR]     (default OUT_DIR: docs/)
set -euo pipefail
build=$(realpath "${1:?usage: make_screenshots.sh BUILD_DIR [OUT_DIR]}")
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(realpath "${2:-$root/docs}")
for tool in Xvfb xdotool import convert compare identify; do
    command -v "$tool" >/dev/null || { echo "make_screenshots.sh: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
intro_pid=
trap '[ -n "$intro_pid" ] && kill "$intro_pid" 2>/dev/null; [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=../../tests/support/window_screen.sh
. "$root/tests/support/window_screen.sh"
set +e  # the comparisons' failures are handled one by one

"$build/apps/intro-capture" --dump-at "wait1:$work/wait1" --dump-at "wait2:$work/wait2" >/dev/null ||
    { echo "make_screenshots.sh: intro-capture failed" >&2; exit 1; }
start_xvfb || { echo "make_screenshots.sh: Xvfb did not start" >&2; exit 1; }
(cd "$work" && exec "$build/apps/intro" --exit) >"$work/intro.log" 2>&1 &
intro_pid=$!
find_window "$intro_pid" || { echo "make_screenshots.sh: no window appeared" >&2; exit 1; }

# name REFERENCE: waits until the window shows the reference in its exact
# colours (all but the pixels the scaling blends), then keeps the grab.
take() {
    local name=$1 reference=$2
    wait_until_shows "$name" "$reference" 100 0 || exit 1
    cp "$work/shot.png" "$out/$name"
    echo "$out/$name"
}
# name: the window grabbed in the crt look, then back to sharp.
take_crt() {
    xdotool key --window "$window" ctrl+F11
    sleep 0.5
    import -window "$window" "$out/$1" || exit 1
    xdotool key --window "$window" ctrl+F11
    echo "$out/$1"
}
take picture-window.png "$work/wait1/screen.png"
take_crt picture-window-crt.png
xdotool key --window "$window" space
take credits-window.png "$work/wait2/screen.png"
take_crt credits-window-crt.png
# The run ends on the press, so the release finds no window: quiet.
xdotool key --window "$window" space 2>/dev/null
wait "$intro_pid"
intro_pid=

status=0
for pair in picture-window.png:wait1 credits-window.png:wait2; do
    if ! shot_matches "$out/${pair%%:*}" "$work/${pair#*:}/screen.png" 100 0; then
        echo "make_screenshots.sh: ${pair%%:*} differs from the ${pair#*:} screen in $last_bad pixels" >&2
        status=1
    fi
done
exit $status
