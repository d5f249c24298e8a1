#!/bin/bash
# The web page in a real browser: builds the page with Debian's emscripten
# (scripts/build-web.sh), records the reference screens with intro-capture
# and runs web_test.mjs in Debian's chromium with the npm packages of
# tests/web/. It installs nothing: scripts/setup.sh --test installs all of
# it, and without it the test is skipped, saying what to install.
# Usage: web_test.sh INTRO_CAPTURE BUILD_DIR (INTRO_MAKE in the environment:
# the worked example's page too)
# shellcheck source=support/test_lib.sh
. "$(dirname "$0")/support/test_lib.sh"
need chromium chromium
need emscripten emcc
need nodejs node
need nasm nasm
need unzip unzip zipinfo
[ -e /usr/share/nodejs/acorn ] || skip "acorn is not installed (Debian package node-acorn)"
packages="$here/web"
cmp -s "$packages/package-lock.json" "$packages/node_modules/.installed-lock.json" ||
    skip "the npm packages of tests/web/ are not installed as its lockfile pins them (scripts/setup.sh --test)"
capture=$(realpath "$1")
build=$(realpath "$2")

# Kept after the run, for a look at the page and its screenshots.
results="$build/web-test"
rm -rf "$results"
mkdir -p "$results"

if ! INTRO_WEB_CMAKE_ARGS="${INTRO_CMAKE_ARGS:-}" "$root/scripts/build-web.sh" --no-install "$results/page" "$build/web" \
    >"$results/build.log" 2>&1; then
    cat "$results/build.log"
    echo "FAIL: the page did not build"
    exit 1
fi

if ! "$capture" --dump-at "wait1:$results/reference/wait1" --dump-at "wait2:$results/reference/wait2" >/dev/null; then
    echo "FAIL: intro-capture could not record the reference screens"
    exit 1
fi

mkdir -p "$results/shots"
PUPPETEER_SKIP_DOWNLOAD=1 node "$here/web_test.mjs" "$results/page" "$results/reference" "$results/shots" || exit 1

# With INTRO_MAKE set (intro-make): the worked example's page, made from
# this page, plays that intro (its screens against intro-capture --intro's
# of the same folder) and passes the same checks of the run, the keys, the
# live region and the embed; the checks of the stored production's own
# files (its preview tags, its DOS download, the page's size) stay the
# stored page's (tests/make_cli_test.sh checks the made ones).
[ -n "${INTRO_MAKE:-}" ] || exit 0
example="$root/examples/own-intro"
if ! "$INTRO_MAKE" --picture "$example/harbour.png" --credits "$example/credits.ans" \
    --details "$example/details.txt" --page "$results/page" --output "$results/made" >"$results/made.log" 2>&1; then
    cat "$results/made.log"
    echo "FAIL: intro-make did not make the worked example's page"
    exit 1
fi
if ! "$capture" --intro "$results/made" --dump-at "wait1:$results/made-reference/wait1" \
    --dump-at "wait2:$results/made-reference/wait2" >/dev/null; then
    echo "FAIL: intro-capture could not record the made intro's reference screens"
    exit 1
fi
mkdir -p "$results/made-shots"
PUPPETEER_SKIP_DOWNLOAD=1 node \
    --test-name-pattern="two keys play|key flood|at the DOS prompt a key|live region|keyboard alone|opened from disk|the embed" \
    "$here/web_test.mjs" "$results/made/web" "$results/made-reference" "$results/made-shots" "Harbour Lights" "code ............ Marlin"
