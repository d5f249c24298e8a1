#!/bin/bash
# The web page in a real browser: records the reference screens with
# intro-capture and runs web_test.mjs on the page the build made, in
# Debian's chromium with the npm packages of tests/web/. It installs
# nothing: scripts/setup.sh --test installs all of it, and without it the
# test is skipped, saying what to install.
# Usage: web_test.sh INTRO_CAPTURE BUILD_DIR PAGE_DIR DOS_BUILD_DIR
# (INTRO_MAKE in the environment: the worked example's page too)
# PAGE_DIR is where the build made the page (build/web/page/,
# INTRO_BUILD_WEB), empty when it made none; DOS_BUILD_DIR the DOS build
# whose INTRO.EXE and KEYWRAP.COM the page's download is held to.
# shellcheck source=support/test_lib.sh
. "$(dirname "$0")/support/test_lib.sh"
page=${3:-}
dos_build=${4:-}
need chromium chromium
need nodejs node
need unzip unzip zipinfo
[ -n "$page" ] || skip "the build made no page: it needs emscripten, node-acorn and nasm (Debian packages of those names) and -DINTRO_BUILD_WEB=ON"
packages="$here/web"
cmp -s "$packages/package-lock.json" "$packages/node_modules/.installed-lock.json" ||
    skip "the npm packages of tests/web/ are not installed as its lockfile pins them (scripts/setup.sh --test)"
capture=$(realpath "$1")
build=$(realpath "$2")
for made in "$page/index.html" "$dos_build/INTRO.EXE" "$dos_build/KEYWRAP.COM"; do
    if [ ! -f "$made" ]; then
        echo "FAIL: no $made: build the project (cmake --build) before its tests"
        exit 1
    fi
done

# Kept after the run, for a look at the page and its screenshots.
results="$build/web-test"
rm -rf "$results"
mkdir -p "$results"

if ! "$capture" --dump-at "wait1:$results/reference/wait1" --dump-at "wait2:$results/reference/wait2" >/dev/null; then
    echo "FAIL: intro-capture could not record the reference screens"
    exit 1
fi

mkdir -p "$results/shots"
PUPPETEER_SKIP_DOWNLOAD=1 node "$here/web_test.mjs" "$page" "$results/reference" "$results/shots" "$dos_build" || exit 1

# With INTRO_MAKE set (intro-make): the worked example's page, made from
# this page, plays that intro (its screens against intro-capture --intro's
# of the same folder) and passes the same checks of the run, the keys, the
# live region and the embed; the checks of the stored production's own
# files (its preview tags, its DOS download, the page's size) stay the
# stored page's (tests/make_cli_test.sh checks the made ones).
[ -n "${INTRO_MAKE:-}" ] || exit 0
example="$root/examples/own-intro"
if ! "$INTRO_MAKE" --picture "$example/harbour.png" --credits "$example/credits.ans" \
    --details "$example/details.txt" --page "$page" --output "$results/made" >"$results/made.log" 2>&1; then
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
    "$here/web_test.mjs" "$results/made/web" "$results/made-reference" "$results/made-shots" "$dos_build" "Harbour Lights" \
    "code ............ Marlin"
