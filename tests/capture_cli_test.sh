#!/usr/bin/env bash
# intro-capture as a person runs it: exit codes, the files it writes, and
# that bad input stops it before anything is written.
set -u
capture="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # description, expected, actual
  if [[ "$2" == "$3" ]]; then echo "ok: $1"; else echo "FAIL: $1 (expected $2, got $3)"; failures=$((failures + 1)); fi
}

"$capture" --dump-at wait1:"$work/w1" --dump-at wait2:"$work/w2" --dump-at end:"$work/end" \
  --ans "$work/credits.ans" --trace "$work/trace.txt"
check "plain run exits 0" 0 $?
check "wait1 frame is 64000 bytes" 64000 "$(stat -c %s "$work/w1/vram.bin")"
check "wait2 text cells are 80x50x2" 8000 "$(stat -c %s "$work/w2/vram.bin")"
check "end text cells are 80x25x2" 4000 "$(stat -c %s "$work/end/vram.bin")"
check "dac.bin is 768 bytes" 768 "$(stat -c %s "$work/w1/dac.bin")"
check "wait1 state is mode 13h" "mode 13" "$(head -1 "$work/w1/state.txt")"
check "end cursor shape" "cursor-shape 0707" "$(grep cursor-shape "$work/end/state.txt")"
check "screen.png is a PNG" "PNG" "$(head -c 4 "$work/w2/screen.png" | tail -c 3)"
check "91 credits lines on the console" 91 "$(grep -c $'\r$' "$work/credits.ans")"
check "trace ends with exit 0" "exit 0" "$(tail -1 "$work/trace.txt" | cut -d' ' -f2-)"

"$capture" --ans "$work/sauced.ans" --sauce
check "the SAUCE file is the console bytes, Ctrl-Z and 128 bytes" $(( $(stat -c %s "$work/credits.ans") + 129 )) "$(stat -c %s "$work/sauced.ans")"
"$capture" --type "$work/sauced.ans" --rows 50 --dump-at end:"$work/typed"
check "--type exits 0" 0 $?
check "--type of the credits draws the wait2 screen" "same" "$(cmp -s "$work/typed/vram.bin" "$work/w2/vram.bin" && echo same || echo differs)"
printf 'A\x1b[1;31mB\x1b[99;99Hz\x1b[?25l\x1b[' >"$work/odd.ans"
"$capture" --type "$work/odd.ans" --dump-at end:"$work/odd"
check "--type takes odd sequences" 0 $?
check "--type at 25 rows" "rows 25" "$(grep rows "$work/odd/state.txt")"

"$capture" --fail-console 2 >"$work/out.txt"
check "failed open exits 5" 5 $?
check "report on standard output" "Runtime error 005 at 0003:" "$(head -c 26 "$work/out.txt")"

"$capture" --keys 10:ctrl-break
check "ctrl-break exits 255" 255 $?

"$capture" --keys 10:a 2>"$work/err.txt"
check "a wait that can never end exits 3" 3 $?

"$capture" --gif /nonexistent/dir/run.gif --ans "$work/gifless.ans" 2>/dev/null
check "an uncreatable --gif exits 2" 2 $?
check "an uncreatable --gif runs nothing" 0 "$(stat -c %s "$work/gifless.ans")"

"$capture" --sauce 2>"$work/err.txt"
check "--sauce without --ans exits 2" 2 $?

for args in "--rows 30" "--type /nonexistent" "--keys 10:nokey" "--dump-at later:$work/x" "--fail-console 0" "--bogus" "--initial-dac /nonexistent"; do
  # shellcheck disable=SC2086
  "$capture" $args --ans "$work/partial.ans" 2>"$work/err.txt"
  check "bad input ($args) exits 2" 2 $?
  check "bad input ($args) says one line" 1 "$(wc -l <"$work/err.txt")"
  check "bad input ($args) runs nothing" "absent" "$([[ -e "$work/partial.ans" ]] && echo present || echo absent)"
done

head -c 768 /dev/zero | tr '\0' '\100' >"$work/bright.bin"
"$capture" --initial-dac "$work/bright.bin" 2>/dev/null
check "a DAC byte above 63 is refused" 2 $?
head -c 700 /dev/zero >"$work/short.bin"
"$capture" --initial-dac "$work/short.bin" 2>/dev/null
check "a short DAC file is refused" 2 $?
head -c 768 /dev/zero >"$work/black.bin"
"$capture" --initial-dac "$work/black.bin" --trace "$work/t2.txt"
check "an initial DAC is what the first capture fades" "$(printf '0%.0s' {1..1536})" "$(grep -m1 dac-write "$work/t2.txt" | cut -d' ' -f3)"

exit $((failures > 0))
