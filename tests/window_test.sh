#!/bin/bash
# The intro in a real window under Xvfb, checked as a person would: the
# picture after its fade-in and the credits screen are read off screenshots
# of the window and compared with the headless recorder's scan-out of the
# same moments; the keys are typed with xdotool. A second run closes the
# window at the first key wait (exit 255), a third is ended by SIGTERM
# (255), and without any display the program says so and fails.
# Usage: window_test.sh INTRO INTRO_CAPTURE. Exit 77 (skipped) when the X
# tools are missing.
set -u
intro=$(realpath "$1")
capture=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb xdotool import convert compare python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
xvfb_pid=
intro_pid=
cleanup() {
    [ -n "$intro_pid" ] && kill "$intro_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# --- no display at all
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$intro" >"$work/nodisplay.out" 2>"$work/nodisplay.err"
code=$?
if [ "$code" -eq 0 ] || [ "$code" -ge 124 ]; then
    fail "without a display intro should fail at once, exit code $code"
fi
if [ "$(wc -l <"$work/nodisplay.err")" -ne 1 ] || ! grep -q "intro-capture" "$work/nodisplay.err"; then
    fail "without a display stderr should be one line naming intro-capture, got:"
    cat "$work/nodisplay.err"
fi

# --- the reference: what the VGA shows at the two key waits
if ! "$capture" --dump-at "wait1:$work/wait1" --dump-at "wait2:$work/wait2" >/dev/null; then
    fail "intro-capture could not record the reference run"
    exit 1
fi

# --- a private X server
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "FAIL: Xvfb did not start"
    exit 1
fi
export DISPLAY=":$(cat "$work/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

start_intro() {
    (cd "$work" && exec "$intro") >"$work/intro.out" 2>"$work/intro.err" &
    intro_pid=$!
    window=
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --pid "$intro_pid" --name '^intro$' 2>/dev/null | head -1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ]
}

# The window's 4:3 screen area, shrunk back to the adapter's pixels by
# point sampling (each sample falls inside its own pixel), against the
# recorder's screen.png. $1 reference, $2 allowed share of mismatched
# pixels in percent, $3 colour fuzz; true once the window shows it.
window_shows() {
    local reference=$1 share=$2 fuzz=$3
    local size width height ww wh aw ah ax ay bad
    size=$(identify -format '%w %h' "$reference")
    width=${size% *}
    height=${size#* }
    import -window "$window" "$work/shot.png" 2>/dev/null || return 1
    read -r ww wh < <(identify -format '%w %h\n' "$work/shot.png")
    if [ $((ww * 3)) -gt $((wh * 4)) ]; then
        ah=$wh
        aw=$((wh * 4 / 3))
    else
        aw=$ww
        ah=$((ww * 3 / 4))
    fi
    ax=$(((ww - aw) / 2))
    ay=$(((wh - ah) / 2))
    convert "$work/shot.png" -crop "${aw}x${ah}+${ax}+${ay}" +repage -filter point -resize "${width}x${height}!" \
        "$work/area.png" || return 1
    bad=$(compare -metric AE -fuzz "$fuzz" "$work/area.png" "$reference" null: 2>&1)
    bad=${bad%% *}
    last_bad=$bad
    [ "$bad" -le $((width * height * share / 100)) ]
}

wait_until_shows() {
    local what=$1
    shift
    for _ in $(seq 100); do
        window_shows "$@" && return 0
        sleep 0.1
    done
    fail "$what never appeared in the window ($last_bad pixels differ at the end)"
    cp "$work/shot.png" "${TMPDIR:-/tmp}/window_test_$(basename "$1" .png)_last.png" 2>/dev/null
    return 1
}

# The exit code of `pid`, which must end within 10 s (else it is killed and
# the code is 124).
wait_exit() {
    local pid=$1
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid"
        wait "$pid"
        return 124
    fi
    wait "$pid"
}

# --- the whole run with two key presses
last_bad=
if start_intro; then
    # The picture, 320x200 shown at 4:3: almost every pixel right to the
    # DAC's colour (the rest are where two rows blend on the way to 4:3).
    if wait_until_shows "the picture" "$work/wait1/screen.png" 1 "6%"; then
        cp "$work/shot.png" "$work/picture-window.png"
        xdotool key --window "$window" space
        # The credits in 80x50 text: the box's lines, blocks and letters.
        wait_until_shows "the credits screen" "$work/wait2/screen.png" 3 "30%" && cp "$work/shot.png" "$work/credits-window.png"
        # The run ends on the press, so the release finds no window: quiet.
        xdotool key --window "$window" Return 2>/dev/null
    fi
    wait_exit "$intro_pid"
    code=$?
    intro_pid=
    [ "$code" -eq 0 ] || fail "the run ended with exit code $code, not 0"
    if [ -n "${WINDOW_TEST_KEEP:-}" ]; then
        cp "$work"/*-window.png "$WINDOW_TEST_KEEP"/ 2>/dev/null
    fi
else
    fail "no intro window appeared"
fi

# --- closing the window at the first key wait
if start_intro; then
    if wait_until_shows "the picture (second run)" "$work/wait1/screen.png" 1 "6%"; then
        python3 "$here/support/x11_close_window.py" "$window"
    fi
    wait_exit "$intro_pid"
    code=$?
    intro_pid=
    [ "$code" -eq 255 ] || fail "closing the window ended the run with $code, not 255"
else
    fail "no intro window appeared (second run)"
fi

# --- a termination signal
if start_intro; then
    sleep 0.5
    kill -TERM "$intro_pid"
    wait_exit "$intro_pid"
    code=$?
    intro_pid=
    [ "$code" -eq 255 ] || fail "SIGTERM ended the run with $code, not 255"
else
    fail "no intro window appeared (third run)"
fi

if [ "$failures" -ne 0 ]; then
    echo "window test: $failures failure(s)"
    exit 1
fi
echo "window test: all checks passed"
