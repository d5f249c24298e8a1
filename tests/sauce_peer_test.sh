#!/usr/bin/env bash
# The credits screen with its SAUCE record, drawn by an independent ANSI
# renderer, must show the cells our console driver drew.
# shellcheck source=support/test_lib.sh
. "$(dirname "$0")/support/test_lib.sh"
set -e
need ansilove ansilove
capture="$1"
compare="$2"
"$capture" --ans "$work/credits.ans" --sauce --dump-at wait2:"$work/ours"
ansilove -o "$work/peer.png" "$work/credits.ans" >"$work/ansilove.log"
grep -q "Tinfo2: 50" "$work/ansilove.log" || { echo "the peer did not read 50 rows from the SAUCE record"; cat "$work/ansilove.log"; exit 1; }
"$compare" "$work/peer.png" "$work/ours/vram.bin" "$work/ours/dac.bin"
