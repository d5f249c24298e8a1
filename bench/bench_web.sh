#!/bin/bash
# The web page's speed and size goals (bench/bench_web.mjs): measures the
# page the build made in BUILD_DIR/web/page in Debian's chromium, with the
# test's npm packages (tests/web/, which scripts/setup.sh --test installs).
# Usage: bench/bench_web.sh BUILD_DIR
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
page=$build/web/page
if [ ! -f "$page/index.html" ]; then
    echo "bench_web: $page holds no page: configure $build with -DINTRO_BUILD_WEB=ON (it needs emscripten and node-acorn) and build it" >&2
    exit 1
fi
if ! cmp -s "$root/tests/web/package-lock.json" "$root/tests/web/node_modules/.installed-lock.json"; then
    echo "bench_web: the npm packages of tests/web/ are missing or stale: run scripts/setup.sh --test" >&2
    exit 1
fi
PUPPETEER_SKIP_DOWNLOAD=1 node "$root/bench/bench_web.mjs" "$page" "$build/apps/intro-capture"
