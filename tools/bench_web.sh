#!/bin/bash
# The web page's speed and size goals (tools/bench_web.mjs): builds the page
# into BUILD_DIR/web-bench and measures it in Debian's chromium, with the
# test's npm packages (tests/web, npm ci).
# Usage: tools/bench_web.sh BUILD_DIR
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
"$root/scripts/build-web.sh" "$build/web-bench" "$build/web" >/dev/null
[ -d "$root/tests/web/node_modules" ] ||
    (cd "$root/tests/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
PUPPETEER_SKIP_DOWNLOAD=1 node "$root/tools/bench_web.mjs" "$build/web-bench" "$build/apps/intro-capture"
