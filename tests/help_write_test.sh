#!/usr/bin/env bash
# --help and --version of every program given, onto a full device and onto
# a closed standard output: each fails with exit 1 and says why on one
# line, as GNU programs do, instead of exiting 0 with nothing printed.
# Usage: help_write_test.sh PROGRAM...
# shellcheck source=support/test_lib.sh
. "$(dirname "$0")/support/test_lib.sh"
err="$work/err"
for program in "$@"; do
  name=$(basename "$program")
  for option in --help --version; do
    "$program" "$option" >/dev/full 2>"$err"
    check "$name $option onto a full device exits 1" 1 $?
    check "$name $option onto a full device says why" "$name: write error: No space left on device" "$(cat "$err")"
    "$program" "$option" >&- 2>"$err"
    check "$name $option onto a closed standard output exits 1" 1 $?
    check "$name $option onto a closed standard output says one line" 1 "$(wc -l <"$err")"
    "$program" "$option" >/dev/null 2>"$err"
    check "$name $option onto /dev/null exits 0" 0 $?
  done
done
finish
