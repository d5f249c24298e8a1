#!/bin/bash
# The intro in a real window under Xvfb, checked as a person would: the
# DOS prompt the command is typed at, the picture after its fade-in and the
# credits screen in their exact colours, and the prompt it returns to, read
# off screenshots of the window and compared with the headless recorder's
# scan-out of the same moments; the keys are typed with xdotool. Ctrl+F5
# twice at the credits saves two exact 4:3 shots in the directory the
# program was started from. At the prompt after the run a key ends nothing,
# INTRO plays the picture and the credits again, and EXIT ends the program
# with that run's code. Further runs: --exit ends with the run, closing
# the window at the prompt after the run keeps the run's exit code 0,
# closing it at the first key wait gives 255, as does SIGTERM; the picture
# shows on a 16-bit screen too (through SDL's conversion); the crt look,
# Alt+Pause and a recording from the window (below); --help and
# --version print and exit 0 without a window; without any display the
# program says so and fails.
# Usage: window_test.sh INTRO INTRO_CAPTURE. Skipped when the X tools are
# missing.
# shellcheck source=support/test_lib.sh
. "$(dirname "$0")/support/test_lib.sh"
need xvfb Xvfb
need xdotool xdotool
need imagemagick import convert compare identify
need python3 python3
need ffmpeg ffprobe ffmpeg
intro=$(realpath "$1")
capture=$(realpath "$2")
intro_pid=
at_exit '[ -n "$intro_pid" ] && kill "$intro_pid"'

# --- --help, --version and a bad option: no window, no display needed
for option in --help --version; do
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$intro" "$option" >"$work/option.out" 2>"$work/option.err"
    code=$?
    [ "$code" -eq 0 ] || fail "intro $option exited with $code, not 0"
    [ -s "$work/option.err" ] && fail "intro $option wrote to stderr: $(cat "$work/option.err")"
done
grep -q '^Usage: intro \[OPTION\]' <(env -u DISPLAY "$intro" --help) || fail "intro --help shows no usage line"
grep -Eq '^intro [0-9]+\.[0-9]+\.[0-9]+$' <(env -u DISPLAY "$intro" --version) || fail "intro --version shows no version"
env -u DISPLAY timeout 10 "$intro" --no-such-option >/dev/null 2>"$work/option.err"
code=$?
[ "$code" -eq 2 ] || fail "a bad option exited with $code, not 2"
grep -q -- "--help" "$work/option.err" || fail "a bad option does not point at --help: $(cat "$work/option.err")"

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
# and at the start (the DOS prompt, the command typed), and the prompt that
# comes back on the cleared 80x25 screen after the run.
if ! "$capture" --dump-at "0:$work/start" --dump-at "wait1:$work/wait1" --dump-at "wait2:$work/wait2" >/dev/null ||
    ! printf '\r\nC:\\INTRO>' >"$work/prompt.txt" ||
    ! "$capture" --type "$work/prompt.txt" --dump-at "end:$work/prompt" >/dev/null; then
    fail "intro-capture could not record the reference screens"
    exit 1
fi

# --- a private X server
if ! start_xvfb; then
    echo "FAIL: Xvfb did not start"
    exit 1
fi

# start_intro [OPTION...]: the program started in $work, as a person would
# start it from their own directory.
start_intro() {
    (cd "$work" && exec "$intro" "$@") >"$work/intro.out" 2>"$work/intro.err" &
    intro_pid=$!
    find_window "$intro_pid"
}

# fail_run MESSAGE: fail, with what the program wrote to stderr, which
# names the cause of an unexpected exit code.
fail_run() {
    fail "$*"
    if [ -s "$work/intro.err" ]; then
        echo "intro's stderr:"
        sed 's/^/    /' "$work/intro.err"
    else
        echo "intro wrote nothing to stderr"
    fi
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

# type_line TEXT: typed into the window key by key, then Enter.
type_line() {
    xdotool type --window "$window" --delay 80 "$1"
    xdotool key --window "$window" Return
}

# last_key KEY: KEY pressed in the window, where the press ends the
# program. Its release, sent to a window that is gone, never reaches the X
# server, which would hold the key down and repeat it into the next
# window (a server that does not reset when its last client leaves keeps
# it for good): so the release goes to the server itself. xdotool's
# complaint about the gone window is no failure.
last_key() {
    xdotool key --window "$window" "$1" 2>/dev/null
    xdotool keyup "$1"
}

# left_the_prompt: the window no longer shows the bare DOS prompt after
# the run (a line was entered there).
left_the_prompt() { ! window_shows "$work/prompt/screen.png" 5 0; }

# again_then_exit: at the DOS prompt after a run, a key ends nothing; INTRO
# plays the picture and the credits again, back to the prompt, and EXIT
# ends the program with that run's code.
again_then_exit() {
    xdotool key --window "$window" a BackSpace Return
    wait_for 10 left_the_prompt || fail "Return at the DOS prompt gave no new prompt"
    kill -0 "$intro_pid" 2>/dev/null || { fail "keys at the DOS prompt ended the program"; return; }
    type_line intro
    if ! wait_until_shows "the picture (played again)" "$work/wait1/screen.png" 100 0; then
        fail "INTRO at the prompt did not show the picture again"
        return
    fi
    xdotool key --window "$window" space
    if ! wait_until_shows "the credits screen (played again)" "$work/wait2/screen.png" 100 0; then
        fail "INTRO at the prompt did not show the credits again"
        return
    fi
    xdotool key --window "$window" space
    wait_until_shows "the DOS prompt after the second run" "$work/prompt/screen.png" 5 0 ||
        fail "no DOS prompt after the second run"
    xdotool type --window "$window" --delay 80 exit
    last_key Return
}

# --- the whole run: the prompt, two key presses, the prompt again, INTRO
# again, EXIT
last_bad=
if start_intro; then
    # The prompt, the command being typed: all but a few pixels in exactly
    # its colours (a blank or fading screen is far off).
    wait_until_shows "the DOS prompt" "$work/start/screen.png" 100 0 || fail "no DOS prompt before the run"
    # The picture, 320x200 shown at 4:3, faded in to full brightness: almost
    # every pixel exactly its colour (the rest are where two rows blend on
    # the way to 4:3).
    if ! wait_until_shows "the picture" "$work/wait1/screen.png" 100 0; then
        fail "the picture at the first key wait"
    else
        xdotool key --window "$window" space
        # The credits in 80x50 text at full brightness: every pixel but the
        # few the scaling blends in exactly its colour.
        if wait_until_shows "the credits screen" "$work/wait2/screen.png" 100 0; then
            # Two screenshots at once: both kept, in the starting directory.
            xdotool key --window "$window" ctrl+F5 ctrl+F5
            for _ in $(seq 50); do
                [ "$(grep -c 'screenshot saved as' "$work/intro.err")" -ge 2 ] && break
                sleep 0.1
            done
            mapfile -t shots < <(sed -n 's/^intro: screenshot saved as //p' "$work/intro.err")
            [ "${#shots[@]}" -eq 2 ] || fail "Ctrl+F5 twice reported ${#shots[@]} screenshots: $(cat "$work/intro.err")"
            [ "${#shots[@]}" -eq 2 ] && [ "${shots[0]}" = "${shots[1]}" ] && fail "both screenshots are ${shots[0]}"
            for shot in "${shots[@]}"; do
                case "$shot" in
                    "$work"/intro-*.png) ;;
                    *) fail "screenshot $shot is not a full path in the starting directory $work" ;;
                esac
                [ "$(identify -format '%wx%h' "$shot" 2>/dev/null)" = 2160x1620 ] ||
                    fail "screenshot $shot is not 2160x1620"
                convert "$shot" -filter point -resize '720x400!' "$work/shot-back.png" 2>/dev/null
                bad=$(compare -metric AE "$work/shot-back.png" "$work/wait2/screen.png" null: 2>&1)
                [ "${bad%% *}" = 0 ] || fail "screenshot $shot is not the credits screen ($bad pixels differ)"
            done
            # Taken in the same second, the second one is numbered -2.
            if [ "${#shots[@]}" -eq 2 ] && [ "${shots[1]#"${shots[0]%.png}"}" != "${shots[1]}" ] &&
                [ "${shots[1]}" != "${shots[0]%.png}-2.png" ]; then
                fail "the second screenshot of the second of ${shots[0]} is ${shots[1]}, not -2"
            fi
            xdotool key --window "$window" space
            # Back at the DOS prompt on a cleared 80x25 screen, waiting.
            wait_until_shows "the DOS prompt after the run" "$work/prompt/screen.png" 5 0 ||
                fail "no DOS prompt after the run"
            kill -0 "$intro_pid" 2>/dev/null || fail "the window did not stay at the DOS prompt"
            again_then_exit
        else
            fail "the credits screen at full brightness"
        fi
    fi
    wait_exit "$intro_pid"
    code=$?
    intro_pid=
    [ "$code" -eq 0 ] || fail_run "the run ended with exit code $code, not 0"
else
    fail_run "no intro window appeared"
fi

# --- --exit: the run's end is the program's
if start_intro --exit; then
    if wait_until_shows "the picture (--exit)" "$work/wait1/screen.png" 100 "6%"; then
        # F1's 0 and its scan code end both key waits, and the program.
        last_key F1
    fi
    wait_exit "$intro_pid"
    code=$?
    intro_pid=
    [ "$code" -eq 0 ] || fail_run "with --exit the run ended with exit code $code, not 0"
else
    fail_run "no intro window appeared (--exit)"
fi

# --- closing the window at the prompt after the run: the run's own code
if start_intro; then
    if wait_until_shows "the picture (closing at the prompt)" "$work/wait1/screen.png" 100 "6%"; then
        xdotool key --window "$window" F1
        if wait_until_shows "the DOS prompt after the run (closing)" "$work/prompt/screen.png" 5 0; then
            python3 "$here/support/x11_close_window.py" "$window"
        fi
    fi
    wait_exit "$intro_pid"
    code=$?
    intro_pid=
    [ "$code" -eq 0 ] || fail_run "closing the window at the prompt after the run gave $code, not 0"
else
    fail_run "no intro window appeared (closing at the prompt)"
fi

# --- closing the window at the first key wait
if start_intro; then
    if wait_until_shows "the picture (second run)" "$work/wait1/screen.png" 100 "6%"; then
        python3 "$here/support/x11_close_window.py" "$window"
    fi
    wait_exit "$intro_pid"
    code=$?
    intro_pid=
    [ "$code" -eq 255 ] || fail_run "closing the window ended the run with $code, not 255"
else
    fail_run "no intro window appeared (second run)"
fi

# --- a termination signal, once the window shows the DOS prompt
if start_intro; then
    wait_until_shows "the DOS prompt (SIGTERM)" "$work/start/screen.png" 100 0 || fail "no DOS prompt before SIGTERM"
    kill -TERM "$intro_pid"
    wait_exit "$intro_pid"
    code=$?
    intro_pid=
    [ "$code" -eq 255 ] || fail_run "SIGTERM ended the run with $code, not 255"
else
    fail_run "no intro window appeared (third run)"
fi

# --- --look crt, Alt+Pause and Ctrl+Alt+F5: a recording from the start,
# paused on the way (the frame stands still, the title says so, the pause
# is left out of the video), Ctrl+F11 to the sharp look at the picture,
# which it then shows exactly, and back to crt, which keeps its brightness.
# Typed through XTEST, Ctrl+Alt+F-keys are the X server's own VT switch and
# never reach a window; they go to the window straight, as a desktop that
# leaves them alone passes them on.
send_to_window() {
    xdotool windowfocus "$(xdotool search --maxdepth 0 --name '' | head -1)" 2>/dev/null
    xdotool key --window "$window" "$@"
}
# mean_of IMAGE: its mean level, 0-1.
mean_of() { convert "$1" -colorspace gray -format '%[fx:mean]' info:; }
if start_intro --look crt; then
    started=$(date +%s.%N)
    send_to_window ctrl+alt+F5
    sleep 1.5
    send_to_window alt+Pause
    sleep 0.3
    paused_at=$(date +%s.%N)
    case "$(xdotool getwindowname "$window")" in
        *paused*) ;;
        *) fail "the title while paused is \"$(xdotool getwindowname "$window")\"" ;;
    esac
    import -window "$window" "$work/paused1.png"
    sleep 1.5
    import -window "$window" "$work/paused2.png"
    bad=$(compare -metric AE "$work/paused1.png" "$work/paused2.png" null: 2>&1)
    [ "${bad%% *}" = 0 ] || fail "the frame moved while paused ($bad pixels differ)"
    send_to_window alt+Pause
    resumed_at=$(date +%s.%N)
    case "$(xdotool getwindowname "$window")" in
        *paused*) fail "the title after Alt+Pause again still says paused" ;;
        *recording*) ;;
        *) fail "the title while recording is \"$(xdotool getwindowname "$window")\"" ;;
    esac
    send_to_window ctrl+F11
    if wait_until_shows "the picture in the sharp look" "$work/wait1/screen.png" 100 0; then
        send_to_window ctrl+F11
        sleep 0.5
        import -window "$window" "$work/crt.png"
        shot_matches "$work/crt.png" "$work/wait1/screen.png" 100 0 && fail "the crt look shows the sharp picture"
        convert "$work/crt.png" -gravity center -crop 960x720+0+0 +repage "$work/crt-area.png"
        crt_mean=$(mean_of "$work/crt-area.png")
        sharp_mean=$(mean_of "$work/wait1/screen.png")
        python3 -c "import sys; c, s = $crt_mean, $sharp_mean; sys.exit(0 if abs(c - s) <= 0.03 else 1)" ||
            fail "the crt look's mean level $crt_mean is not the picture's $sharp_mean"
    else
        fail "Ctrl+F11 did not switch to the sharp look"
    fi
    send_to_window ctrl+alt+F5
    stopped=$(date +%s.%N)
    for _ in $(seq 100); do
        grep -q 'recording saved as' "$work/intro.err" && break
        sleep 0.1
    done
    video=$(sed -n 's/^intro: recording saved as //p' "$work/intro.err")
    case "$video" in
        "$work"/intro-*.mkv)
            codec=$(ffprobe -v error -select_streams v -show_entries stream=codec_name -of csv=p=0 "$video")
            [ "$codec" = ffv1 ] || fail "the recording $video is $codec, not FFV1"
            ffmpeg -v error -i "$video" -f null - 2>"$work/decode.err" && [ ! -s "$work/decode.err" ] ||
                fail "the recording does not play: $(head -3 "$work/decode.err")"
            length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$video")
            # As long as the run went, less the pause (within half a second).
            python3 -c "import sys; l = $length; want = ($stopped - $started) - ($resumed_at - $paused_at)
sys.exit(0 if abs(l - want) <= 0.5 else 1)" ||
                fail "the recording lasts $length s, not the run's time less the pause"
            ;;
        *) fail_run "Ctrl+Alt+F5 twice saved no recording in $work (\"$video\")" ;;
    esac
    kill -TERM "$intro_pid"
    wait_exit "$intro_pid"
    intro_pid=
else
    fail_run "no intro window appeared with --look crt"
fi

# --- a 16-bit screen: the window's pixels are not 32-bit words there, so
# the frame goes through SDL's conversion
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=
if start_xvfb 16; then
    if start_intro; then
        # 5 and 6 bits a channel: within the colour fuzz of the first run.
        wait_until_shows "the picture on a 16-bit screen" "$work/wait1/screen.png" 100 "6%" ||
            fail "the picture on a 16-bit screen"
        kill -TERM "$intro_pid"
        wait_exit "$intro_pid"
        intro_pid=
    else
        fail_run "no intro window appeared on the 16-bit screen"
    fi
else
    fail "the 16-bit Xvfb did not start"
fi

finish
