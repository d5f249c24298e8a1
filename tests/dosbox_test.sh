#!/usr/bin/env bash
# INTRO.EXE in DOSBox against the emulated PC: runs the DOS build headless
# under KEYWRAP.COM, which answers each key wait with a space after writing
# the screen memory and the DAC to files, and compares those byte for byte
# with intro-capture's --dump-at wait1 and wait2 of the same run. Two more
# runs answer the first wait with F1 (which must end the second wait too)
# and with Ctrl-Break (exit code 255, "^C" CR LF).
#
#   dosbox_test.sh INTRO_CAPTURE [DOS_BUILD_DIR]
#
# DOS_BUILD_DIR is the build folder of platform/dos/ that makes INTRO.EXE
# and KEYWRAP.COM: configured if new, built every time (default: a
# temporary folder). Exit 77 (skipped) when dosbox or nasm is not installed.
set -euo pipefail

capture=${1:?usage: dosbox_test.sh INTRO_CAPTURE [DOS_BUILD_DIR]}
root=$(cd "$(dirname "$0")/.." && pwd)

for tool in dosbox nasm; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=${2:-$work/build-dos}

# Configured once, then brought up to date on every run.
configure=()
if [[ ! -f $build/CMakeCache.txt ]]; then
    configure=(cmake -S "$root/platform/dos" -B "$build")
    command -v ninja >/dev/null && configure+=(-G Ninja)
fi
{ [[ ${#configure[@]} == 0 ]] || "${configure[@]}"; } >"$work/cmake.log" 2>&1 &&
    cmake --build "$build" >>"$work/cmake.log" 2>&1 || {
    cat "$work/cmake.log"
    echo "FAIL: INTRO.EXE did not build"
    exit 1
}

size=$(stat -c %s "$build/INTRO.EXE")
if ((size >= 80 * 1024)); then
    echo "FAIL: INTRO.EXE is $size bytes, not under 80 KB"
    exit 1
fi

mkdir -p "$work/home"

# A VGA, a 386, no memory manager (the program runs in flat real mode), no
# sound; fixed cycles so the run takes the same time on every machine.
cat >"$work/dosbox.conf" <<'CONF'
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=vgaonly
memsize=4
[render]
frameskip=10
[cpu]
core=normal
cputype=386
cycles=fixed 20000
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[sblaster]
sbtype=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[dos]
xms=false
ems=false
umb=false
[autoexec]
CONF

# Runs INTRO.EXE under KEYWRAP with the given key words on a drive of its
# own, $work/NAME; DOSBox writes its default configuration into $HOME, so
# it gets one here.
run_in_dosbox() {
    local name=$1
    shift
    local drive=$work/$name
    mkdir -p "$drive"
    cp "$build/INTRO.EXE" "$build/KEYWRAP.COM" "$drive/"
    if ! HOME=$work/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout 300 dosbox -conf "$work/dosbox.conf" \
        -c "mount c \"$drive\"" -c "c:" -c "KEYWRAP INTRO.EXE $* > OUT.TXT" -c "exit" \
        >"$work/$name.log" 2>&1; then
        cat "$work/$name.log"
        echo "FAIL: dosbox did not finish ($name)"
        exit 1
    fi
}

run_in_dosbox spaces
# F1 at the first wait: WaitForKey gives 0 there and the scan code at the
# second wait, which then reads no key.
run_in_dosbox f1 3B00
# Ctrl-Break at the first wait.
run_in_dosbox break 0000

"$capture" --dump-at "wait1:$work/ref1" --dump-at "wait2:$work/ref2" >/dev/null

failures=0
drive=$work/spaces
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Every file name in upper case, as DOS made it.
exit_text=$(tr -d '\r\n' <"$drive/EXIT.TXT" 2>/dev/null || true)
if [[ $exit_text != "000 000" ]]; then
    fail "exit code and termination type are \"$exit_text\", expected \"000 000\" (code 0, normal end)"
fi
if [[ -s $drive/OUT.TXT ]]; then
    fail "INTRO.EXE wrote to standard output: $(head -c 200 "$drive/OUT.TXT")"
fi

# The first differing byte of two files, as "OFFSET OURS THEIRS" (offset
# from 0, values in decimal), or nothing when they are equal up to LIMIT.
first_difference() {
    local line offset ours theirs
    line=$(cmp -l -n "$3" "$1" "$2" 2>/dev/null | head -1) || true
    [[ -z $line ]] && return 0
    read -r offset ours theirs <<<"$line"
    # cmp counts from 1 and prints the bytes in octal.
    echo "$((offset - 1)) $((8#$ours)) $((8#$theirs))"
}

check_same_size() {
    local ref=$1 dos=$2 what=$3
    if [[ ! -f $dos ]]; then
        fail "$what: DOSBox wrote no $(basename "$dos")"
        return 1
    fi
    if [[ $(stat -c %s "$ref") != $(stat -c %s "$dos") ]]; then
        fail "$what: $(stat -c %s "$dos") bytes from DOSBox, $(stat -c %s "$ref") from the emulation"
        return 1
    fi
}

compare_screen() {
    local wait=$1 ref=$work/ref$1/vram.bin dos=$drive/W$1.VRM
    check_same_size "$ref" "$dos" "wait $wait screen" || return 0
    local mode
    mode=$(awk '$1 == "mode" { print $2 }' "$work/ref$wait/state.txt")
    local difference offset ours theirs
    difference=$(first_difference "$ref" "$dos" "$(stat -c %s "$ref")")
    [[ -z $difference ]] && return 0
    read -r offset ours theirs <<<"$difference"
    if [[ $mode == 13 ]]; then
        fail "wait $wait: pixel ($((offset % 320)), $((offset / 320))) is index $theirs in DOSBox, $ours in the emulation"
    else
        local columns cell part
        columns=$(awk '$1 == "columns" { print $2 }' "$work/ref$wait/state.txt")
        cell=$((offset / 2))
        part=$([[ $((offset % 2)) == 0 ]] && echo character || echo attribute)
        fail "wait $wait: cell column $((cell % columns + 1)), row $((cell / columns + 1)): $part $(printf '%02Xh' "$theirs") in DOSBox, $(printf '%02Xh' "$ours") in the emulation"
    fi
}

# In a text mode the attribute controller only reaches DAC entries 0-63.
# DOSBox's mode set for 80x25 text loads those 64 and leaves entries 64-255
# as they were (here the picture's colours), where the emulated BIOS clears
# them; only the 64 entries a text screen can show are compared there.
compare_dac() {
    local wait=$1 ref=$work/ref$1/dac.bin dos=$drive/W$1.DAC
    check_same_size "$ref" "$dos" "wait $wait DAC" || return 0
    local mode entries=256
    mode=$(awk '$1 == "mode" { print $2 }' "$work/ref$wait/state.txt")
    [[ $mode != 13 ]] && entries=64
    local difference offset ours theirs
    difference=$(first_difference "$ref" "$dos" $((3 * entries)))
    [[ -z $difference ]] && return 0
    read -r offset ours theirs <<<"$difference"
    local components=(red green blue)
    fail "wait $wait: DAC entry $((offset / 3)) ${components[offset % 3]} is $theirs in DOSBox, $ours in the emulation"
}

for wait in 1 2; do
    compare_screen "$wait"
    compare_dac "$wait"
done

drive=$work/f1
exit_text=$(tr -d '\r\n' <"$drive/EXIT.TXT" 2>/dev/null || true)
[[ $exit_text == "000 000" ]] || fail "F1 run: exit \"$exit_text\", expected \"000 000\""
[[ -f $drive/W2.VRM ]] && fail "F1 run: the second wait read a key; the F1 scan code should have ended it"
compare_screen 1
compare_dac 1

drive=$work/break
exit_text=$(tr -d '\r\n' <"$drive/EXIT.TXT" 2>/dev/null || true)
[[ $exit_text == "255 000" ]] || fail "Ctrl-Break run: exit \"$exit_text\", expected \"255 000\""
[[ $(od -An -tx1 "$drive/OUT.TXT" 2>/dev/null | tr -d " \n") == 5e430d0a ]] ||
    fail "Ctrl-Break run: standard output is \"$(cat "$drive/OUT.TXT" 2>/dev/null)\", expected ^C CR LF"
[[ -f $drive/W2.VRM ]] && fail "Ctrl-Break run: the program went on to the second wait"

if ((failures > 0)); then
    echo "--- dosbox log of the run with spaces"
    tail -20 "$work/spaces.log"
    exit 1
fi
echo "INTRO.EXE in DOSBox matches the emulation at both key waits; exit code 0; F1 ends both waits; Ctrl-Break ends with 255"
