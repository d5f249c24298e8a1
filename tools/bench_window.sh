#!/bin/bash
# The window's speed goals, measured under a private Xvfb: time from start
# to the window on screen with its first frame (goal < 60 ms), CPU time
# during a 10-second key wait at the picture (goal < 1% of it), and peak
# resident memory over a whole run (goal < 40 MB).
# Usage: tools/bench_window.sh BUILD_DIR
set -eu
intro=$(realpath "$1/apps/intro")
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
ticks=$(getconf CLK_TCK)

# Start to first frame: the first frame is drawn before the window is
# mapped, so the window showing up is the first frame on screen.
best=
for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$intro" 2>/dev/null &
    pid=$!
    until xdotool search --onlyvisible --name '^intro$' >/dev/null 2>&1; do sleep 0.002; done
    took=$((($(date +%s%N) - start) / 1000000))
    [ -z "$best" ] || [ "$took" -lt "$best" ] && best=$took
    kill "$pid"; wait "$pid" 2>/dev/null || true
done
# One look-up costs xdotool's own start-up; the last one is counted in full.
start=$(date +%s%N)
xdotool search --name '^no such window$' >/dev/null 2>&1 || true
lookup=$((($(date +%s%N) - start) / 1000000))
echo "start to first frame: ${best} ms, of which up to ${lookup} ms is one xdotool look-up (best of 5; goal < 60 ms)"

# CPU during the first key wait, and peak memory over the run.
"$intro" --exit 2>/dev/null &
pid=$!
sleep 3  # the command typed, the DOS screen fades out, the picture fades in; then the wait
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu)
sleep 10
after=$(cpu)
echo "CPU during a 10 s key wait: $(((after - before) * 1000 / ticks)) ms ($(awk -v t="$((after - before))" -v hz="$ticks" 'BEGIN{printf "%.2f", t / hz / 10 * 100}')%; goal < 1%)"
window=$(xdotool search --onlyvisible --pid "$pid" --name '^intro$' | head -1)
xdotool key --window "$window" space
sleep 3  # the wipe, the credits and their fade-in: the run's largest state
peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
# The run ends on the key press, so the key's release finds no window.
xdotool key --window "$window" space 2>/dev/null || true
wait "$pid" || true
echo "peak resident memory: $((peak / 1024)) MB ($peak kB; goal < 40 MB)"
