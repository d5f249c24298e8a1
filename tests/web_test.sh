#!/bin/bash
# The web page in a real browser: builds the page with Debian's emscripten
# (scripts/build-web.sh), installs the test's npm packages from the
# committed lockfile, records the reference screens with intro-capture and
# runs web_test.mjs in Debian's chromium. What is missing is installed
# first (apt-get, as root or through sudo; scripts/setup.sh --test has
# installed it for the suite); exit 77 (skipped) only when chromium,
# emscripten or node cannot be had.
# Usage: web_test.sh INTRO_CAPTURE BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

have_all() {
    command -v chromium >/dev/null 2>&1 && command -v emcc >/dev/null 2>&1 &&
        command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 &&
        [ -e /usr/share/nodejs/acorn ]
}
if ! have_all; then
    # Under ctest sudo must not ask for a password.
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo -n"
    packages=(chromium emscripten node-acorn)
    # node and npm may come from elsewhere than Debian: only when missing.
    command -v node >/dev/null 2>&1 || packages+=(nodejs)
    command -v npm >/dev/null 2>&1 || packages+=(npm)
    echo "Installing: ${packages[*]}"
    { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${packages[@]}"; } \
        >/dev/null 2>&1
    if ! have_all; then
        echo "SKIP: chromium, emscripten (with node-acorn) or node and npm are missing and could not be installed"
        exit 77
    fi
fi
capture=$(realpath "$1")
build=$(realpath "$2")

work="$build/web-test"
rm -rf "$work"
mkdir -p "$work"

if ! INTRO_WEB_CMAKE_ARGS="${INTRO_CMAKE_ARGS:-}" "$root/scripts/build-web.sh" "$work/page" "$build/web" \
    >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    echo "FAIL: the page did not build"
    exit 1
fi

# The npm packages, again whenever the lockfile changed; puppeteer-core
# never fetches a browser, and the variable says so to any tool that might.
packages="$here/web"
if ! cmp -s "$packages/package-lock.json" "$packages/node_modules/.installed-lock.json"; then
    if ! (cd "$packages" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error); then
        echo "FAIL: npm ci in tests/web failed"
        exit 1
    fi
    cp "$packages/package-lock.json" "$packages/node_modules/.installed-lock.json"
fi

if ! "$capture" --dump-at "wait1:$work/reference/wait1" --dump-at "wait2:$work/reference/wait2" >/dev/null; then
    echo "FAIL: intro-capture could not record the reference screens"
    exit 1
fi

mkdir -p "$work/shots"
PUPPETEER_SKIP_DOWNLOAD=1 node "$here/web_test.mjs" "$work/page" "$work/reference" "$work/shots"
