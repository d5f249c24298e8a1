#!/bin/bash
# intro-term in detached tmux panes of known sizes, checked as a person in
# a terminal would see it: the DOS prompt with the command being typed, the
# picture at the first key wait as block symbols in the picture's colours
# at 4:3, the credits screen at the second cell for cell as the headless
# recorder has it, the DOS prompt after the run, where INTRO plays again and
# EXIT ends the player, the exit code,
# and the terminal given back (normal screen, cursor shown, the same stty
# settings). Further runs: Ctrl-C at the first wait (255), SIGTERM (255), a
# function key at the first wait that also ends the second (0, with
# --exit), the picture in the 256-colour palette without COLORTERM, too
# small a pane (one message, a non-zero exit, nothing taken over), and
# --help and --version.
# Usage: term_test.sh INTRO_TERM INTRO_CAPTURE. Skipped without tmux or
# python3.
# shellcheck source=support/test_lib.sh
. "$(dirname "$0")/support/test_lib.sh"
need tmux tmux
need python3 python3
need coreutils stty
term=$(realpath "$1")
capture=$(realpath "$2")
cells="$here/support/pane_cells.py"
socket="$work/tmux.sock"
tm() { tmux -S "$socket" -f /dev/null "$@"; }
at_exit 'tm kill-server'

# --- the reference: what the VGA shows at the two key waits
# and the DOS prompt that comes back on the cleared 80x25 screen after it.
if ! "$capture" --dump-at "wait1:$work/wait1" --dump-at "wait2:$work/wait2" >/dev/null ||
    ! printf '\r\nC:\\INTRO>' >"$work/prompt.txt" ||
    ! "$capture" --type "$work/prompt.txt" --dump-at "end:$work/prompt" >/dev/null; then
    echo "FAIL: intro-capture could not record the reference screens"
    exit 1
fi

# --- --help and --version: printed, exit 0, the terminal not taken over
# (no pane needed: standard input and output are no terminal here)
for option in --help --version; do
    "$term" "$option" </dev/null >"$work/option.out" 2>"$work/option.err"
    code=$?
    [ "$code" = 0 ] || fail "intro-term $option: exit code $code, not 0"
    [ -s "$work/option.err" ] && fail "intro-term $option wrote to stderr: $(cat "$work/option.err")"
done
grep -q '^Usage: intro-term' <("$term" --help) || fail "intro-term --help shows no usage line"

# start NAME COLUMNS ROWS [COLORTERM [OPTION]]: a pane whose shell notes the
# terminal's settings, runs the player (its pid in NAME.pid) with COLORTERM
# (default truecolor; "-" unsets it) and OPTION, notes its exit code and the
# settings again, and stays open so that the pane's modes can be read.
start() {
    local name=$1 colorterm="COLORTERM=${4:-truecolor}" option=${5:-}
    [ "${4:-}" = - ] && colorterm="-u COLORTERM"
    cat >"$work/$name.sh" <<SCRIPT
stty -g >"$work/$name.before"
env $colorterm TERM=xterm-256color sh -c 'echo \$\$ >"$work/$name.pid"; exec "\$0" $option' "$term"
echo \$? >"$work/$name.rc"
stty -g >"$work/$name.after"
exec sleep 600
SCRIPT
    tm new-session -d -s "$name" -x "$2" -y "$3" "sh $work/$name.sh"
}

capture_pane() { tm capture-pane -p -e -N -t "$1" >"$2"; }

# breaks_shown NAME COUNT: the pane shows DOS's ^C COUNT times or more.
breaks_shown() {
    capture_pane "$1" "$work/$1.pane"
    (($(grep -o '\^C' "$work/$1.pane" | wc -l) >= $2))
}

# moved NAME: the pane is no longer what NAME.previous holds.
moved() {
    capture_pane "$1" "$work/$1.pane"
    ! cmp -s "$work/$1.previous" "$work/$1.pane"
}

# answered NAME KEY WHAT: KEY sent to the pane, which must then change
# (what DOS echoes over the picture is pixels there, not text) and stand
# still again; else a failure: WHAT changed nothing.
answered() {
    capture_pane "$1" "$work/$1.previous"
    tm send-keys -t "$1" "$2"
    if wait_for 10 moved "$1"; then
        steady "$1" || fail "$1: the screen never stood still after $3"
    else
        fail "$1: $3 changed nothing on the screen"
    fi
}

# steady NAME: waits (up to 10 s) until two captures of the pane a fifth of
# a second apart are the same, the fade's last step drawn (a fade takes a
# step every 20 ms or every refresh); the capture is left in NAME.pane.
steady() {
    capture_pane "$1" "$work/$1.pane"
    for _ in $(seq 50); do
        sleep 0.2
        cp "$work/$1.pane" "$work/$1.previous"
        capture_pane "$1" "$work/$1.pane"
        cmp -s "$work/$1.previous" "$work/$1.pane" && return 0
    done
    return 1
}

# shows NAME KIND ARGS...: waits (up to 20 s) until the pane matches the
# reference (pane_cells.py KIND PANE ARGS...), which it does only once the
# fade has ended at a key wait; the last differences are printed if not.
shows() {
    local name=$1 kind=$2
    shift 2
    for _ in $(seq 100); do
        sleep 0.2
        capture_pane "$name" "$work/$name.pane"
        if python3 "$cells" "$kind" "$work/$name.pane" "$@" >"$work/$name.check"; then
            return 0
        fi
    done
    cat "$work/$name.check"
    return 1
}

# finished NAME: waits (up to 15 s) for the exit code; prints it.
finished() {
    for _ in $(seq 150); do
        if [ -s "$work/$1.after" ]; then
            cat "$work/$1.rc"
            return 0
        fi
        sleep 0.1
    done
    echo "none"
}

# restored NAME: the pane is back on its normal screen with the cursor
# shown, and stty reports what it did before the run.
restored() {
    local name=$1 modes
    modes=$(tm display -p -t "$name" '#{alternate_on} #{cursor_flag}')
    [ "$modes" = "0 1" ] || fail "$name: after the run the pane's alternate screen and cursor are '$modes', not '0 1'"
    cmp -s "$work/$name.before" "$work/$name.after" ||
        fail "$name: stty settings changed: $(cat "$work/$name.before") -> $(cat "$work/$name.after")"
}

# again_then_exit NAME PICTURE_ROW TEXT_COLUMN: at the DOS prompt after a
# run, keys end nothing and Ctrl-C gives ^C and a new prompt; INTRO plays
# the picture and the credits again, back to the prompt, and EXIT ends the
# player with that run's code.
again_then_exit() {
    local name=$1 row=$2 column=$3
    tm send-keys -t "$name" a BSpace Enter C-c
    wait_for 10 breaks_shown "$name" 1
    [ -s "$work/$name.rc" ] && { fail "$name: keys at the DOS prompt ended the player"; return; }
    grep -q 'C:\\INTRO>^C' "$work/$name.pane" || fail "$name: no ^C at the DOS prompt after Ctrl-C"
    tm send-keys -t "$name" -l intro
    tm send-keys -t "$name" Enter
    if ! shows "$name" picture "$work/wait1" 0 "$row" 120 45; then
        fail "$name: INTRO at the prompt did not show the picture again"
        return
    fi
    tm send-keys -t "$name" Space
    if ! shows "$name" text "$work/wait2" 20 0; then
        fail "$name: INTRO at the prompt did not show the credits again"
        return
    fi
    tm send-keys -t "$name" Space
    shows "$name" text "$work/prompt" 20 "$column" || fail "$name: no DOS prompt after the second run"
    tm send-keys -t "$name" -l exit
    tm send-keys -t "$name" Enter
}

# --- a whole run in 120x50: the picture is 120 cells by 45 rows at row 2
start whole 120 50
# First the DOS prompt, with the command being typed at it.
for _ in $(seq 30); do
    capture_pane whole "$work/whole.pane"
    grep -q 'C:\\INTRO>i' "$work/whole.pane" && grep -q 'Volume Serial Number' "$work/whole.pane" && break
    sleep 0.1
done
grep -q 'C:\\INTRO>i' "$work/whole.pane" || fail "whole: no DOS prompt with the command typed before the run"
if shows whole picture "$work/wait1" 0 2 120 45; then
    # (The match may be before the fade's last step: once it is still.)
    steady whole || fail "whole: the picture never stood still"
    cp "$work/whole.pane" "$work/whole.picture.pane"
    [ "$(tm display -p -t whole '#{alternate_on}')" = 1 ] || fail "whole: the player is not on the alternate screen"
    grep -q $'\e\\[38;2;[0-9]*;[0-9]*;[0-9]*' "$work/whole.pane" ||
        fail "whole: no 24-bit colours at the first key wait"
    python3 "$cells" quality "$work/whole.pane" "$work/wait1" 0 2 120 45 1000 9 >"$work/whole.quality" ||
        fail "whole: the 24-bit picture's quality"
    sed 's/^/whole, 24-bit: /' "$work/whole.quality"
    tm send-keys -t whole Space
    if shows whole text "$work/wait2" 20 0; then
        [ "$(tm display -p -t whole '#{cursor_flag}')" = 0 ] || fail "whole: the cursor shows on the credits screen"
    else
        fail "whole: the credits screen at the second key wait"
    fi
    tm send-keys -t whole Space
    # Back at the DOS prompt, 80x25 centred in 120x50, until EXIT.
    if shows whole text "$work/prompt" 20 12; then
        [ "$(tm display -p -t whole '#{cursor_flag}')" = 1 ] || fail "whole: no cursor at the DOS prompt"
        [ -s "$work/whole.rc" ] && fail "whole: the player did not wait at the DOS prompt"
        again_then_exit whole 2 12
    else
        fail "whole: the DOS prompt after the run"
    fi
else
    fail "whole: the picture at the first key wait"
fi
code=$(finished whole)
[ "$code" = 0 ] || fail "whole: exit code $code after two runs and EXIT, not 0"
restored whole

# In 100x50 the picture is 100 cells by 38 rows at row 6.
# --- Ctrl-C at the first key wait: the PC's Ctrl-Break, exit 255
# (DOS echoes ^C and gives its prompt, over the picture; a second Ctrl-C
# there only gives another, and EXIT leaves with the run's code.)
start ctrlc 100 50
if shows ctrlc picture "$work/wait1" 0 6 100 38; then
    answered ctrlc C-c "Ctrl-C at the key wait"
    answered ctrlc C-c "Ctrl-C at the DOS prompt"
    [ -s "$work/ctrlc.rc" ] && fail "ctrlc: Ctrl-C at the DOS prompt ended the player"
    tm send-keys -t ctrlc -l exit
    tm send-keys -t ctrlc Enter
else
    fail "ctrlc: no picture"
fi
code=$(finished ctrlc)
[ "$code" = 255 ] || fail "ctrlc: exit code $code after Ctrl-C, not 255"
restored ctrlc

# --- SIGTERM at the first key wait: exit 255
start sigterm 100 50
if shows sigterm picture "$work/wait1" 0 6 100 38; then
    kill -TERM "$(cat "$work/sigterm.pid")"
else
    fail "sigterm: no picture"
fi
code=$(finished sigterm)
[ "$code" = 255 ] || fail "sigterm: exit code $code after SIGTERM, not 255"
restored sigterm

# --- F1 at the first key wait: 0 and its scan code end both waits
# (with --exit, which ends the session with the run)
start function 100 50 truecolor --exit
if shows function picture "$work/wait1" 0 6 100 38; then tm send-keys -t function F1; else fail "function: no picture"; fi
code=$(finished function)
[ "$code" = 0 ] || fail "function: exit code $code after F1 with --exit, not 0"
restored function

# --- no COLORTERM, as in plain tmux or screen: the same picture in the
# 256-colour palette's cube and greys, dithered: many of them, and each
# cell's mean colour near the 24-bit picture's
start palette 120 50 - --exit
# (waited for until the fade-in has ended and every cell matches)
if shows palette picture "$work/wait1" 0 2 120 45 24; then
    steady palette || fail "palette: the picture never stood still"
    grep -q $'\e\\[38;2;' "$work/palette.pane" && fail "palette: 24-bit colours without COLORTERM"
    # (Each cell's mean colour against the same cell's in 24-bit. The frame
    # is the same on every run, which gives 64 colours and 6.34: the bounds
    # leave a margin.)
    python3 "$cells" quality "$work/palette.pane" "$work/wait1" 0 2 120 45 60 6.8 "$work/whole.picture.pane" \
        >"$work/palette.quality" || fail "palette: the 256-colour picture's quality"
    sed 's/^/palette, 256 colours: /' "$work/palette.quality"
    tm send-keys -t palette F1
else
    fail "palette: the picture at the first key wait in 256 colours"
fi
code=$(finished palette)
[ "$code" = 0 ] || fail "palette: exit code $code, not 0"
restored palette

# --- too small a pane: a message naming the size needed, nothing taken over
start tiny 60 20
code=$(finished tiny)
if [ "$code" = 0 ] || [ "$code" = none ] || [ "$code" -ge 128 ]; then
    fail "tiny: exit code $code in a 60x20 pane, not a plain failure"
fi
tm capture-pane -p -J -t tiny >"$work/tiny.pane"
grep -q "60x20" "$work/tiny.pane" && grep -q "80x50" "$work/tiny.pane" ||
    fail "tiny: the pane does not say it is 60x20 and 80x50 is needed: $(cat "$work/tiny.pane")"
# ... and how to get one: a terminal started at that size, and, this pane
# being tmux's, a terminal one row taller for tmux's status line.
grep -q "xterm -geometry 80x50" "$work/tiny.pane" && grep -q "xterm -geometry 80x51 -e tmux" "$work/tiny.pane" ||
    fail "tiny: the message names no way to a large enough terminal: $(cat "$work/tiny.pane")"
restored tiny

finish
