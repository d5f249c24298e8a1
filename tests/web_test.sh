#!/bin/bash
# The web page in a real browser: records the reference screens with
# intro-capture and runs web_test.mjs on the page the build made, in
# Debian's chromium with the npm packages of tests/web/. It installs
# nothing: scripts/setup.sh --test installs all of it, and what is missing
# fails the test, saying what.
# Usage: web_test.sh INTRO_CAPTURE BUILD_DIR PAGE_DIR DOS_BUILD_DIR
# PAGE_DIR is where the build made the page (build/web/page/,
# INTRO_BUILD_WEB), empty when it made none; DOS_BUILD_DIR the DOS build
# whose INTRO.EXE and KEYWRAP.COM the page's download is held to.
set -u
here=$(cd "$(dirname "$0")" && pwd)
page=${3:-}
dos_build=${4:-}

missing=()
for tool in chromium node unzip zipinfo; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
[ -n "$page" ] || missing+=("the page: its build needs emscripten, node-acorn and nasm and -DINTRO_BUILD_WEB=ON")
packages="$here/web"
cmp -s "$packages/package-lock.json" "$packages/node_modules/.installed-lock.json" ||
    missing+=("the npm packages of tests/web/ as its lockfile pins them")
if [ ${#missing[@]} -gt 0 ]; then
    printf 'FAIL: missing: %s\n' "${missing[@]}"
    echo "FAIL: scripts/setup.sh --test installs what the page test needs"
    exit 1
fi
capture=$(realpath "$1")
build=$(realpath "$2")
for made in "$page/index.html" "$dos_build/INTRO.EXE" "$dos_build/KEYWRAP.COM"; do
    if [ ! -f "$made" ]; then
        echo "FAIL: no $made: build the project (cmake --build) before its tests"
        exit 1
    fi
done

work="$build/web-test"
rm -rf "$work"
mkdir -p "$work"

if ! "$capture" --dump-at "wait1:$work/reference/wait1" --dump-at "wait2:$work/reference/wait2" >/dev/null; then
    echo "FAIL: intro-capture could not record the reference screens"
    exit 1
fi

mkdir -p "$work/shots"
PUPPETEER_SKIP_DOWNLOAD=1 node "$here/web_test.mjs" "$page" "$work/reference" "$work/shots" "$dos_build"
