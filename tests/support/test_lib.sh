# shellcheck shell=bash
# Shell test support, sourced first by every shell test:
#
#   . "$(dirname "$0")/support/test_lib.sh"
#
# It turns on `set -u`, sets $here (tests/), $root (the source tree) and
# $work (a scratch folder, removed at exit after what at_exit was given),
# and brings the checks and the verdict (fail, check, finish), the one
# policy for missing tools (need, have, skip), waiting for a condition with
# a deadline (wait_for) and private X servers (start_xvfb, from
# window_screen.sh, stopped at exit).
#
# Missing tools: a test that cannot run here exits 77, which ctest reports
# as skipped, saying which Debian package to install (scripts/setup.sh
# --test installs them all). Where CI is true, as CI sets it, everything is
# installed, so a skip is a failure.
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck disable=SC2034  # for the tests that source this
root=$(dirname "$here")
work=$(mktemp -d)
failures=0
skipped=0
xvfb_pid=
test_lib_at_exit=()

# at_exit COMMAND: COMMAND (a string, evaluated then) runs at exit, the
# last given first, before $work is removed; a running X server from
# start_xvfb is stopped last.
at_exit() { test_lib_at_exit+=("$1"); }
test_lib_exit() {
    local i
    for ((i = ${#test_lib_at_exit[@]} - 1; i >= 0; --i)); do
        eval "${test_lib_at_exit[i]}" >/dev/null 2>&1 || true
    done
    if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap test_lib_exit EXIT

# fail MESSAGE...: one failed check, said at once; the test goes on.
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# check DESCRIPTION EXPECTED ACTUAL: "ok" when ACTUAL is EXPECTED, else a
# failure that shows the start of what came, control characters made seen.
check() {
    if [[ $2 == "$3" ]]; then
        echo "ok: $1"
    else
        fail "$1 (expected $2, got $(head -c 200 <<<"$3" | cat -v))"
    fi
}

# finish: the verdict. Exit 1 after any failure, 77 when a part of the
# test was skipped (have) and nothing failed, else 0.
finish() {
    if ((failures > 0)); then
        echo "$(basename "$0"): $failures failed"
        exit 1
    fi
    ((skipped == 0)) || exit 77
    echo "$(basename "$0"): all checks passed"
    exit 0
}

# skip WHY: the whole test cannot run here.
skip() {
    if [[ ${CI:-} == true ]]; then
        echo "FAIL: $* (a skip fails under CI, which installs everything)"
        exit 1
    fi
    echo "SKIP: $*"
    exit 77
}

# missing_tools PACKAGE COMMAND...: what is said of the COMMANDs that are
# not on the PATH, or nothing when all are.
missing_tools() {
    local package=$1 tool missing=()
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    ((${#missing[@]} == 0)) || echo "${missing[*]} not installed (Debian package $package)"
}

# need PACKAGE COMMAND...: skips the whole test unless every COMMAND is on
# the PATH.
need() {
    local why
    why=$(missing_tools "$@")
    [[ -z $why ]] || skip "$why"
}

# have PACKAGE COMMAND... -- WHAT: true when every COMMAND is on the PATH;
# else WHAT, one part of the test, is skipped (the rest runs) and false.
have() {
    local package=$1 tools=() why
    shift
    while (($# > 0)) && [[ $1 != -- ]]; do
        tools+=("$1")
        shift
    done
    shift
    why=$(missing_tools "$package" "${tools[@]}")
    [[ -n $why ]] || return 0
    skip_part "$*: $why"
    return 1
}

# skip_part WHY: one part of the test cannot run here; the rest does.
skip_part() {
    if [[ ${CI:-} == true ]]; then
        fail "$* (a skip fails under CI, which installs everything)"
    else
        echo "SKIP: $*"
        skipped=$((skipped + 1))
    fi
}

# wait_for SECONDS COMMAND...: true as soon as COMMAND succeeds, tried
# every tenth of a second; false if it has not within SECONDS.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# shellcheck source=window_screen.sh
. "$here/support/window_screen.sh"
