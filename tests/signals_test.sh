#!/bin/bash
# SIGINT, SIGTERM and SIGHUP against the three programs: each ends with exit
# code 255. intro-capture also leaves nothing it had not finished: no
# temporary file, no half-written GIF, trace or .ANS (an existing one keeps
# its bytes), no folder made for a dump never written, while a dump that was
# finished stays. `--type /dev/zero` and an endless pipe into
# `--type /dev/stdin` run in bounded memory until the signal comes.
# Usage: signals_test.sh INTRO_CAPTURE INTRO_TERM [INTRO]. The window runs
# under Xvfb and the terminal player in tmux; either is skipped when its
# tools are missing.
set -u
capture=$(realpath "$1")
term=$(realpath "$2")
intro=${3:+$(realpath "$3")}
work=$(mktemp -d)
socket="$work/tmux.sock"
xvfb_pid=
writer_pid=
cleanup() {
    tmux -S "$socket" kill-server >/dev/null 2>&1
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    [[ -n $writer_pid ]] && kill "$writer_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() {  # description, expected, actual
    if [[ "$2" == "$3" ]]; then echo "ok: $1"; else echo "FAIL: $1 (expected $2, got $3)"; failures=$((failures + 1)); fi
}
# A background job of a script starts with SIGINT ignored; the programs
# must see each signal as a person's shell would deliver it.
run_bg() { env --default-signal=INT,TERM,HUP "$@" & }
wait_for() {  # seconds, test...
    local tries=$(($1 * 10))
    shift
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
    return 1
}
peak_kb() { awk '/^VmHWM/ {print $2}' "/proc/$1/status" 2>/dev/null; }
signals=(INT TERM HUP)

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
        ${video_args[@]+"${video_args[@]}" "$d/run.mp4"} --dump-at 100:"$d/early" --dump-at wait2:"$d/never/late" 2>"$d/err"
    pid=$!
    wait_for 10 test -s "$d/early/state.txt"
    sleep 1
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
(trap '' INT && exec "$capture" --realtime --keys 300:space,600:space) &
pid=$!
sleep 0.1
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
  sleep 1.5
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

# --- --type on endless input: bounded memory, then 255
d="$work/type"
mkdir -p "$d"
run_bg "$capture" --type /dev/zero --ans "$d/zero.ans" --dump-at end:"$d/zero"
pid=$!
sleep 3
peak=$(peak_kb "$pid")
kill -TERM "$pid"
wait "$pid"
check "--type /dev/zero: SIGTERM exits 255" 255 $?
if [[ -n ${INTRO_SANITIZED:-} ]]; then
    echo "skip: the memory bound (sanitizer build)"
else
    check "--type /dev/zero stays under 50 MB (peak ${peak} kB)" yes "$([[ -n $peak && $peak -lt 51200 ]] && echo yes)"
fi
check "--type /dev/zero: no .ANS, no dump folder" absent \
    "$([[ -e $d/zero.ans || -e $d/zero ]] && echo present || echo absent)"
mkfifo "$d/pipe"
yes 'line of an endless pipe' >"$d/pipe" 2>/dev/null &
writer_pid=$!
env --default-signal=INT,TERM,HUP "$capture" --type /dev/stdin <"$d/pipe" &
pid=$!
sleep 2
peak=$(peak_kb "$pid")
kill -INT "$pid"
wait "$pid"
check "--type /dev/stdin on an endless pipe: SIGINT exits 255" 255 $?
if [[ -z ${INTRO_SANITIZED:-} ]]; then
    check "--type /dev/stdin stays under 50 MB (peak ${peak} kB)" yes "$([[ -n $peak && $peak -lt 51200 ]] && echo yes)"
fi

# --- intro-term in a tmux pane, signalled at the first key wait
if command -v tmux >/dev/null; then
    for sig in "${signals[@]}"; do
        cat >"$work/term-$sig.sh" <<SCRIPT
env TERM=xterm-256color COLORTERM=truecolor sh -c 'echo \$\$ >"$work/term-$sig.pid"; exec "\$0"' "$term" 2>/dev/null
echo \$? >"$work/term-$sig.rc"
exec sleep 600
SCRIPT
        tmux -S "$socket" -f /dev/null new-session -d -s "term-$sig" -x 120 -y 60 "sh $work/term-$sig.sh"
        wait_for 10 test -s "$work/term-$sig.pid"
        sleep 2
        kill -"$sig" "$(cat "$work/term-$sig.pid")"
        wait_for 10 test -s "$work/term-$sig.rc"
        check "intro-term: SIG$sig exits 255" 255 "$(cat "$work/term-$sig.rc" 2>/dev/null)"
    done
else
    echo "skip: intro-term (no tmux)"
fi

# --- intro in a window under Xvfb
if [[ -n $intro ]] && command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    if wait_for 5 test -s "$work/display"; then
        export DISPLAY=":$(cat "$work/display")"
        unset WAYLAND_DISPLAY SDL_VIDEODRIVER
        for sig in "${signals[@]}"; do
            # The signal is sent once the window shows. A start that could
            # not reach the X server at all (seen once on a loaded machine)
            # is the server's failure, not the program's: it is tried again.
            for attempt in 1 2 3; do
                run_bg "$intro" 2>"$work/intro-$sig.err"
                pid=$!
                wait_for 10 sh -c "xdotool search --onlyvisible --pid $pid --name '^intro\$' >/dev/null 2>&1 ||
                    ! kill -0 $pid 2>/dev/null" || echo "note: no intro window after 10 s"
                kill -0 "$pid" 2>/dev/null || ! grep -q 'no display to open a window on' "$work/intro-$sig.err" && break
                wait "$pid"
                echo "note: intro could not reach the X server (attempt $attempt): $(cat "$work/intro-$sig.err")"
            done
            sleep 1
            kill -"$sig" "$pid"
            wait "$pid"
            code=$?
            check "intro: SIG$sig exits 255" 255 "$code"
            # What the program said, when it ended otherwise.
            [[ $code == 255 ]] || sed 's/^/  intro: /' "$work/intro-$sig.err"
        done
    else
        echo "FAIL: Xvfb did not start"
        failures=$((failures + 1))
    fi
else
    echo "skip: intro (no window program, Xvfb or xdotool)"
fi

exit $((failures > 0))
