#!/usr/bin/env bash
# Writes the four programs' man pages from their --help and --version with
# help2man, into packaging/man/ (or OUT_DIR), from a built tree. Run it after
# changing a usage text; the install test fails while a page is stale.
#
#   tools/build_steps/make_man_pages.sh BUILD_DIR [OUT_DIR]
set -euo pipefail
build=${1:?usage: make_man_pages.sh BUILD_DIR [OUT_DIR]}
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${2:-$root/packaging/man}
command -v help2man >/dev/null || { echo "make_man_pages.sh: help2man is not installed" >&2; exit 77; }
mkdir -p "$out"

# A program's page takes the sections of packaging/man/PROGRAM.h2m, where
# there is one, beside what --help says.
page() {
    local program=$1 summary=$2
    local include=()
    [[ -f $root/packaging/man/$program.h2m ]] && include=(--include="$root/packaging/man/$program.h2m")
    help2man --no-info --section=1 --name="$summary" "${include[@]}" --output="$out/$program.1" "$build/apps/$program"
}
page intro "play the VGA title-and-credits presentation in a window"
page intro-term "play the VGA title-and-credits presentation in a terminal"
page intro-capture "run the VGA title-and-credits presentation headless and record it"
page intro-make "make an intro of this kind from a picture and an ANSI credits screen"
