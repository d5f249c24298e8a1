#!/bin/bash
# intro-capture --session: the DOS prompt after the run, as the players have
# it. INTRO typed there plays the intro again: the second run's trace is the
# first's line for line, each time counted from its run's start, and its
# screens at both key waits are the ones intro-capture dumps for a single
# run. EXIT ends with the last run's code, 0 or 255 (Ctrl-Break at its key
# wait); keys that run out at the prompt are a wait that never ends (3).
# Usage: prompt_session_test.sh INTRO_CAPTURE
# shellcheck source=support/test_lib.sh
. "$(dirname "$0")/support/test_lib.sh"
capture=$(realpath "$1")

# The reference: one run, a space at each key wait.
"$capture" --dump-at "wait1:$work/ref1" --dump-at "wait2:$work/ref2" >/dev/null ||
    { echo "FAIL: intro-capture could not record the reference"; exit 1; }

# The first run's keys come 86 ms into its first key wait (1214 ms) and
# 114 ms into its second (about 3186 ms). INTRO's Enter lands at 4250 ms
# and the run starts at the next 100 ms, 4300, so the second run's keys
# are the first's moved by 4300 ms; each run is dumped 36 ms into each wait.
keys='1300:space,3300:space,4000:line=intro,5600:space,7600:space,9000:line=exit'
"$capture" --session --keys "$keys" --trace "$work/session.txt" \
    --dump-at "1250:$work/run1-wait1" --dump-at "3250:$work/run1-wait2" \
    --dump-at "5550:$work/run2-wait1" --dump-at "7550:$work/run2-wait2" >/dev/null
code=$?
[ "$code" = 0 ] || fail "the session ended with $code, not 0"

for run in run1 run2; do
    for wait in 1 2; do
        for file in vram.bin dac.bin; do
            cmp -s "$work/ref$wait/$file" "$work/$run-wait$wait/$file" ||
                fail "$run: $file at key wait $wait is not intro-capture's"
        done
    done
done

# The trace cut into runs at their "exit" lines, each line's time counted
# from its run's first line.
python3 - "$work/session.txt" "$work" <<'PY' || fail "the two runs' traces differ"
import sys
runs, current, start = [], [], None
for line in open(sys.argv[1]):
    at, rest = line.split(' ', 1)
    if start is None:
        start = float(at)
    current.append('%.3f %s' % (float(at) - start, rest))
    if rest.startswith('exit '):
        runs.append(current)
        current, start = [], None
if len(runs) != 2 or current:
    sys.exit('%d runs, %d lines after the last' % (len(runs), len(current)))
if runs[0] != runs[1]:
    first = next(i for i, (a, b) in enumerate(zip(runs[0], runs[1])) if a != b) if len(runs[0]) == len(runs[1]) else -1
    sys.exit('line %d: %s vs %s' % (first, runs[0][first][:60], runs[1][first][:60]))
PY

# Ctrl-Break at the second run's first key wait: EXIT gives its 255.
"$capture" --session --keys "1300:space,3300:space,4000:line=intro,5600:ctrl-break,6000:line=exit" >/dev/null
code=$?
[ "$code" = 255 ] || fail "EXIT after a run broken by Ctrl-Break gave $code, not 255"
# ... and a normal run after it, 0 again.
"$capture" --session --keys "1300:ctrl-break,2000:line=intro,3600:space,5600:space,6000:line=exit" >/dev/null
code=$?
[ "$code" = 0 ] || fail "EXIT after a normal run that followed a broken one gave $code, not 0"

# Keys that run out at the prompt: no EXIT ever comes.
"$capture" --session --keys "1300:space,3300:space,4000:line=ver" >/dev/null 2>"$work/stuck.err"
code=$?
[ "$code" = 3 ] || fail "keys that ran out at the prompt gave $code, not 3"
grep -q "the DOS prompt waits for a key" "$work/stuck.err" || fail "no message for the prompt's wait: $(cat "$work/stuck.err")"

# --session needs keys for the prompt, and runs no --type.
for args in "--session" "--session --type /dev/null"; do
    # shellcheck disable=SC2086
    "$capture" $args >/dev/null 2>"$work/bad.err"
    code=$?
    [ "$code" = 2 ] || fail "intro-capture $args gave $code, not 2"
    grep -q -- "--session" "$work/bad.err" || fail "intro-capture $args: no word of --session: $(cat "$work/bad.err")"
done

finish
