#!/bin/bash
# The window's speed goals, measured off private Xvfb servers by
# window-pace-bench (bench/window_pace/):
#  - on a 2600x2000 screen, the run in its own window and at 320x240,
#    960x720, 1920x1440 and 2560x1920: every fade and the wipe against their
#    ideal (goal: within 3 %), with the CPU per 70 Hz refresh; then the
#    same at 1920x1440 with --look crt (the monitor's look);
#  - the CPU of both key waits, held 10 s each (goal < 1 %), and the peak
#    resident memory (goal < 40 MB);
#  - on a 1280x1024 screen, start to the first non-black frame, the intro's
#    and DOSBox's one after the other, median of 10 (goal: under 45 ms and
#    1.4x ahead of DOSBox).
# Usage: bench/bench_window.sh BUILD_DIR [DOS_BUILD_DIR]
# With DOS_BUILD_DIR (default: BUILD_DIR/dos, where the build makes it)
# holding INTRO.EXE, DOSBox starts that; otherwise its own prompt. DOSBox is
# left out when it is not installed.
set -eu
build=$(realpath "$1")
dos_build=${2:-$build/dos}
intro=$build/apps/intro
bench=$build/bench/window_pace/window-pace-bench
[ -x "$bench" ] || { echo "no $bench (needs the X11 and Xext headers)"; exit 1; }
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT

# A private X server of the given size, black, no window manager; sets DISPLAY.
start_x() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "$1" -br -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(cat "$work/display")"
}

start_x 2600x2000x24
"$bench" --runs 0 --wait-seconds 10 "$intro"
echo
"$bench" --runs 0 --wait-seconds 0 --sizes 1920x1440 --look crt "$intro"

start_x 1280x1024x24
dosbox_args=()
if command -v dosbox >/dev/null; then
    # A VGA, no sound: the set-up of tests/dosbox_test.sh.
    mkdir -p "$work/dosbox"
    # shellcheck source=../tests/support/dosbox_config.sh
    . "$(dirname "$0")/../tests/support/dosbox_config.sh"
    dosbox_config false 0 >"$work/dosbox/dosbox.conf"
    dosbox_args=(--dosbox "$work/dosbox/dosbox.conf")
    if [ -f "$dos_build/INTRO.EXE" ]; then
        dosbox_args+=(--dos-program "$(realpath "$dos_build/INTRO.EXE")")
    fi
fi
echo
"$bench" --sizes "" --wait-seconds 0 --runs 10 "${dosbox_args[@]}" "$intro"
