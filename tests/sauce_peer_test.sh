#!/usr/bin/env bash
# The credits screen with its SAUCE record, drawn by an independent ANSI
# renderer, must show the cells our console driver drew.
set -eu
capture="$1"
compare="$2"
command -v ansilove >/dev/null || { echo "ansilove not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$capture" --ans "$work/credits.ans" --sauce --dump-at wait2:"$work/ours"
ansilove -o "$work/peer.png" "$work/credits.ans" >"$work/ansilove.log"
grep -q "Tinfo2: 50" "$work/ansilove.log" || { echo "the peer did not read 50 rows from the SAUCE record"; cat "$work/ansilove.log"; exit 1; }
"$compare" "$work/peer.png" "$work/ours/vram.bin" "$work/ours/dac.bin"
