#!/bin/bash
# SIGINT, SIGTERM and SIGHUP against the three programs: each ends with exit
# code 255. intro-capture also leaves nothing it had not finished: no
# temporary file, no half-written GIF, trace or .ANS (an existing one keeps
# its bytes), no folder made for a dump never written, while a dump that was
# finished stays. `--type /dev/zero` and an endless pipe into
# `--type /dev/stdin` run in bounded memory until the signal comes.
# Usage: signals_test.sh INTRO_CAPTURE INTRO_TERM [INTRO]. The window runs
# under Xvfb and the terminal player in tmux; either is skipped when its
# tools are missing. Each signal is sent once the program is where the
# case wants it (at its key wait, blocked on its FIFO, well into its
# input), each wait bounded.
# shellcheck source=support/test_lib.sh
. "$(dirname "$0")/support/test_lib.sh"
capture=$(realpath "$1")
term=$(realpath "$2")
intro=${3:+$(realpath "$3")}
socket="$work/tmux.sock"
at_exit 'tmux -S "$socket" kill-server'
# A background job of a script starts with SIGINT ignored; the programs
# must see each signal as a person's shell would deliver it.
run_bg() { env --default-signal=INT,TERM,HUP "$@" & }
peak_kb() { awk '/^VmHWM/ {print $2}' "/proc/$1/status" 2>/dev/null; }
read_bytes() { awk '/^rchar/ {print $2}' "/proc/$1/io" 2>/dev/null; }
# has_read PID BYTES: the process has read at least BYTES.
has_read() { (($(read_bytes "$1" || echo 0) >= $2)); }
# on_fifo PID: the process sleeps on a FIFO: in its open, waiting for the
# other end, or in a read or a write the pipe cannot take.
on_fifo() { grep -Eq 'partner|pipe' "/proc/$1/wchan" 2>/dev/null; }
signals=(INT TERM HUP)
"$capture" --dump-at "wait1:$work/wait1" >/dev/null || { echo "FAIL: no reference dump"; exit 1; }

# --- intro-capture on the real clock, signalled at the first key wait
# (with a video too where the build records them)
video_args=()
"$capture" --video /dev/null --video-format mkv --video-size 64x48 --keys 0:space,0:space 2>/dev/null
[[ $? == 2 ]] || video_args=(--video-size 64x48 --video)
for sig in "${signals[@]}"; do
    d="$work/capture-$sig"
    mkdir -p "$d"
    echo KEEP >"$d/kept.ans"
    run_bg "$capture" --realtime --keys 600000:space --gif "$d/run.gif" --trace "$d/trace.txt" --ans "$d/kept.ans" \
        ${video_args[@]+"${video_args[@]}" "$d/run.mp4"} --dump-at 100:"$d/early" --dump-at wait1:"$work/at-wait-$sig" \
        --dump-at wait2:"$d/never/late" 2>"$d/err"
    pid=$!
    wait_for 20 test -s "$work/at-wait-$sig/state.txt" || echo "note: intro-capture not at its key wait after 20 s"
    kill -"$sig" "$pid"
    wait "$pid"
    check "intro-capture: SIG$sig exits 255" 255 $?
    check "intro-capture: SIG$sig leaves no temporary file" 0 "$(find "$d" -name '*.part' | wc -l)"
    check "intro-capture: SIG$sig leaves no unfinished GIF, video or trace" absent \
        "$([[ -e $d/run.gif || -e $d/run.mp4 || -e $d/trace.txt ]] && echo present || echo absent)"
    check "intro-capture: SIG$sig leaves an existing .ANS its bytes" KEEP "$(cat "$d/kept.ans")"
    check "intro-capture: SIG$sig keeps the finished dump" 4 "$(ls "$d/early" | wc -l)"
    check "intro-capture: SIG$sig removes the folder of a dump never written" absent \
        "$([[ -e $d/never ]] && echo present || echo absent)"
    check "intro-capture: SIG$sig says nothing" "" "$(cat "$d/err")"
done

# A signal ignored from the start (a background job's SIGINT, nohup's
# SIGHUP) stays ignored: the run goes on to its end.
(trap '' INT && exec "$capture" --realtime --keys 300:space,600:space --dump-at 100:"$work/ignored") &
pid=$!
wait_for 10 test -s "$work/ignored/state.txt" || echo "note: intro-capture not under way after 10 s"
kill -INT "$pid"
wait "$pid"
check "intro-capture: an ignored SIGINT stays ignored" 0 $?

# --- pipes that never move: a result onto a FIFO nobody opens or nobody
# reads, an initial DAC from a FIFO nobody opens or nobody writes. The
# signal ends each wait with 255, silently.
d="$work/fifos"
mkdir -p "$d"
for case in "trace-unopened --trace" "trace-unread --trace" "gif-unread --gif" "dac-unopened --initial-dac" \
  "dac-unwritten --initial-dac"; do
  read -r what option <<<"$case"
  mkfifo "$d/$what"
  holder=
  case $what in
    *-unread) sleep 600 <"$d/$what" & holder=$! ;;
    *-unwritten) sleep 600 >"$d/$what" & holder=$! ;;
  esac
  run_bg "$capture" --realtime "$option" "$d/$what" 2>"$d/$what.err"
  pid=$!
  wait_for 10 on_fifo "$pid" || echo "note: a FIFO ($what $option): not seen waiting on it after 10 s"
  kill -TERM "$pid"
  if wait_for 2 sh -c "! kill -0 $pid 2>/dev/null"; then
    wait "$pid"
    check "a FIFO ($what $option): SIGTERM exits 255" 255 $?
  else
    check "a FIFO ($what $option): SIGTERM ends the run" ended "still running"
    kill -KILL "$pid"
  fi
  check "a FIFO ($what $option): says nothing" "" "$(cat "$d/$what.err")"
  [[ -n $holder ]] && kill "$holder" 2>/dev/null
done

# --- --type on endless input: bounded memory, then 255. The peak is read
# once a program has read twice the bound.
bound_kb=51200
d="$work/type"
mkdir -p "$d"
run_bg "$capture" --type /dev/zero --ans "$d/zero.ans" --dump-at end:"$d/zero"
pid=$!
wait_for 60 has_read "$pid" $((2 * bound_kb * 1024)) || echo "note: --type /dev/zero read $(read_bytes "$pid") bytes in 60 s"
peak=$(peak_kb "$pid")
kill -TERM "$pid"
wait "$pid"
check "--type /dev/zero: SIGTERM exits 255" 255 $?
if [[ -n ${INTRO_SANITIZED:-} ]]; then
    echo "skip: the memory bound (sanitizer build)"
else
    check "--type /dev/zero stays under 50 MB (peak ${peak} kB)" yes "$([[ -n $peak && $peak -lt $bound_kb ]] && echo yes)"
fi
check "--type /dev/zero: no .ANS, no dump folder" absent \
    "$([[ -e $d/zero.ans || -e $d/zero ]] && echo present || echo absent)"
mkfifo "$d/pipe"
yes 'line of an endless pipe' >"$d/pipe" 2>/dev/null &
at_exit "kill $!"
env --default-signal=INT,TERM,HUP "$capture" --type /dev/stdin <"$d/pipe" &
pid=$!
wait_for 60 has_read "$pid" $((2 * bound_kb * 1024)) || echo "note: --type /dev/stdin read $(read_bytes "$pid") bytes in 60 s"
peak=$(peak_kb "$pid")
kill -INT "$pid"
wait "$pid"
check "--type /dev/stdin on an endless pipe: SIGINT exits 255" 255 $?
if [[ -z ${INTRO_SANITIZED:-} ]]; then
    check "--type /dev/stdin stays under 50 MB (peak ${peak} kB)" yes "$([[ -n $peak && $peak -lt $bound_kb ]] && echo yes)"
fi

# --- intro-term in a tmux pane, signalled at the first key wait: once the
# pane shows the picture (as term_test.sh reads it, 120x45 cells at row 2)
at_picture() {
    tmux -S "$socket" capture-pane -p -e -N -t "$1" >"$work/$1.pane" 2>/dev/null &&
        python3 "$here/support/pane_cells.py" picture "$work/$1.pane" "$work/wait1" 0 2 120 45 >/dev/null
}
if have tmux tmux -- "intro-term"; then
    for sig in "${signals[@]}"; do
        cat >"$work/term-$sig.sh" <<SCRIPT
env TERM=xterm-256color COLORTERM=truecolor sh -c 'echo \$\$ >"$work/term-$sig.pid"; exec "\$0"' "$term" 2>/dev/null
echo \$? >"$work/term-$sig.rc"
exec sleep 600
SCRIPT
        tmux -S "$socket" -f /dev/null new-session -d -s "term-$sig" -x 120 -y 50 "sh $work/term-$sig.sh"
        wait_for 10 test -s "$work/term-$sig.pid"
        wait_for 30 at_picture "term-$sig" || echo "note: intro-term: no picture after 30 s"
        kill -"$sig" "$(cat "$work/term-$sig.pid")"
        wait_for 10 test -s "$work/term-$sig.rc"
        check "intro-term: SIG$sig exits 255" 255 "$(cat "$work/term-$sig.rc" 2>/dev/null)"
    done
fi

# --- intro in a window under Xvfb, signalled at the first key wait: once
# the window shows the picture
if [[ -z $intro ]]; then
    skip_part "intro: this build has no window program"
elif have xvfb Xvfb -- "intro" && have xdotool xdotool -- "intro" &&
    have imagemagick import convert compare identify -- "intro"; then
    if start_xvfb; then
        for sig in "${signals[@]}"; do
            # A start that could not reach the X server at all (seen once on
            # a loaded machine) is the server's failure, not the program's:
            # it is tried again.
            for attempt in 1 2 3; do
                run_bg "$intro" 2>"$work/intro-$sig.err"
                pid=$!
                wait_for 10 sh -c "xdotool search --onlyvisible --pid $pid --name '^intro\$' >/dev/null 2>&1 ||
                    ! kill -0 $pid 2>/dev/null" || echo "note: no intro window after 10 s"
                kill -0 "$pid" 2>/dev/null || ! grep -q 'no display to open a window on' "$work/intro-$sig.err" && break
                wait "$pid"
                echo "note: intro could not reach the X server (attempt $attempt): $(cat "$work/intro-$sig.err")"
            done
            find_window "$pid" && wait_until_shows "the picture (SIG$sig)" "$work/wait1/screen.png" 100 "6%" ||
                echo "note: intro not seen at its first key wait"
            kill -"$sig" "$pid"
            wait "$pid"
            code=$?
            check "intro: SIG$sig exits 255" 255 "$code"
            # What the program said, when it ended otherwise.
            [[ $code == 255 ]] || sed 's/^/  intro: /' "$work/intro-$sig.err"
        done
    else
        fail "Xvfb did not start"
    fi
fi

finish
