#!/usr/bin/env bash
# INTRO.EXE in DOSBox against the emulated PC: runs the DOS build headless
# under KEYWRAP.COM, which answers each key wait with a space after writing
# the screen memory and the DAC to files, and compares those byte for byte
# with intro-capture's --dump-at wait1 and wait2 of the same run. More runs
# answer the first wait with F1 (which must end the second wait too), with
# Ctrl-Break (exit code 255, "^C" CR LF), with F1 and then Ctrl-Break during
# the wipe (the break ends the second wait before F1's scan code does), and
# with F12, which only the enhanced keyboard read returns (and which the
# plain read, on a PC without an enhanced keyboard, passes over). Every run
# is made twice, with DOSBox's EMS off and on.
#
# Then the timeline: INTRO.EXE in DOSBox's window under Xvfb at 3000 cycles
# (a 386SX), 20000 (a 486) and max (as fast as this machine), timed by
# window-pace-bench from what the window shows, each phase a line fitted
# through the moments its steps appeared: the DOS screen's fade-out (a
# refresh a step), the picture's fade-in (20 ms a step), the curtain wipe
# (7 ms a step) and the credits' fade-in (a refresh a step), each within
# 3 % of its ideal; the screen and DAC at both waits as above. DOSBox's
# BIOS leaves the timer's channel 0 in mode 3, as most do; one more run at
# 20000 cycles puts it into mode 2 first (PITMODE2.COM), as others do. A speed that
# misses is timed once more (the machine may be busy), and fails only if it
# misses again.
#
# With INTRO_MAKE set (intro-make), the worked example in examples/own-intro/
# is made into an INTRO.EXE from the DOS build's MADE.EXE, and its screens
# and DAC at both waits are held against intro-capture --intro's of the same
# folder, with EMS off and on, as the stored intro's are.
#
#   dosbox_test.sh INTRO_CAPTURE DOS_BUILD_DIR [PACE_BENCH]
#
# DOS_BUILD_DIR is the folder where the build made INTRO.EXE, MADE.EXE,
# KEYWRAP.COM and PITMODE2.COM (build/dos/, INTRO_BUILD_DOS), empty when it
# made none.
# PACE_BENCH is window-pace-bench. Skipped when dosbox is not installed or
# INTRO.EXE was not built, or, once everything else has passed, when the
# timeline cannot be timed (no Xvfb or PACE_BENCH).
# shellcheck source=support/test_lib.sh
. "$(dirname "$0")/support/test_lib.sh"
set -euo pipefail
need dosbox dosbox

capture=${1:?usage: dosbox_test.sh INTRO_CAPTURE DOS_BUILD_DIR [PACE_BENCH]}
build=${2:-}
pace=${3:-}
[[ -n $build ]] || skip "INTRO.EXE was not built: its build needs nasm (Debian package nasm) and -DINTRO_BUILD_DOS=ON"
for made in INTRO.EXE MADE.EXE KEYWRAP.COM PITMODE2.COM; do
    if [[ ! -f $build/$made ]]; then
        echo "FAIL: $build holds no $made: build the project (cmake --build) before its tests"
        exit 1
    fi
done

size=$(stat -c %s "$build/INTRO.EXE")
if ((size >= 80 * 1024)); then
    echo "FAIL: INTRO.EXE is $size bytes, not under 80 KB"
    exit 1
fi

# DOS under a memory manager runs in virtual-8086 mode, where instructions
# that switch modes or load descriptor tables trap; INTRO.EXE's code holds
# none. (DOSBox's own EMS leaves the CPU in real mode, so the runs below
# cannot show this.)
privileged=$(find "$build" -name '*.o' -path '*INTRO_code*' -o -name startup.o | sort |
    xargs objdump -d -M i8086 |
    grep -E $'\t(lgdt|lidt|lldt|ltr|lmsw|clts|hlt|invd|wbinvd|invlpg|rdmsr|wrmsr)|%cr[0-4]|%dr[0-7]|%tr[0-7]' || true)
if [[ -n $privileged ]]; then
    echo "FAIL: INTRO.EXE's code needs real mode:"
    echo "$privileged"
    exit 1
fi

# The emulated DOS prompt's DIR lists INTRO.EXE at its real size, with the
# thousands separator (platform/emulated/dos_disk.cpp, the disk's table).
"$capture" --dump-at "0:$work/prompt" >/dev/null
listed=$(python3 -c 'import sys
cells = open(sys.argv[1], "rb").read()
rows = [cells[r * 160:(r + 1) * 160:2].decode("cp437") for r in range(25)]
print(next((r[12:26].strip() for r in rows if r.startswith("INTRO    EXE")), "none"))' "$work/prompt/vram.bin")
wanted=$(python3 -c 'import sys; print(format(int(sys.argv[1]), ","))' "$size")
if [[ $listed != "$wanted" ]]; then
    echo "FAIL: the DOS prompt lists INTRO.EXE as $listed bytes; the DOS build makes $wanted:" \
        "update INTRO.EXE's size in platform/emulated/dos_disk.cpp"
    exit 1
fi

mkdir -p "$work/home"

# EMS is set per run (see below); every screen is drawn only every 11th frame,
# as nothing here looks at DOSBox's own window.
# shellcheck source=support/dosbox_config.sh
. "$(dirname "$0")/support/dosbox_config.sh"
dosbox_config false 10 >"$work/ems-off.conf"
dosbox_config true 10 >"$work/ems-on.conf"

# Runs KEYWRAP with the given arguments (INTRO.EXE and its key words) on a
# drive of its own, $work/NAME-EMS (EMS off or on); DOSBox writes its default
# configuration into $HOME, so it gets one here.
run_in_dosbox() {
    local name=$1 ems=$2
    shift 2
    local drive=$work/$name-$ems
    mkdir -p "$drive"
    cp "${program:-$build/INTRO.EXE}" "$build/KEYWRAP.COM" "$drive/"
    if ! HOME=$work/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout 300 dosbox -conf "$work/ems-$ems.conf" \
        -c "mount c \"$drive\"" -c "c:" -c "KEYWRAP $* > OUT.TXT" -c "exit" \
        >"$drive.log" 2>&1; then
        cat "$drive.log"
        echo "FAIL: dosbox did not finish ($name, EMS $ems)"
        exit 1
    fi
}

for ems in off on; do
    run_in_dosbox spaces $ems INTRO.EXE
    # F1 at the first wait: WaitForKey gives 0 there and the scan code at
    # the second wait, which then reads no key.
    run_in_dosbox f1 $ems INTRO.EXE 3B00
    # Ctrl-Break at the first wait.
    run_in_dosbox break $ems INTRO.EXE 0000
    # F1 at the first wait, Ctrl-Break 9 ticks (half a second) later, during
    # the curtain wipe: the second wait ends with 255, not with F1's scan code.
    run_in_dosbox f1-break $ems INTRO.EXE 3B00 +09
    # F12 at the first wait: the enhanced read returns 0 and keeps 86h for
    # the second wait, which then reads no key.
    run_in_dosbox f12 $ems INTRO.EXE 8600
    # Without an enhanced keyboard the plain read passes F12 over and takes
    # the space after it; the second wait reads a key of its own.
    run_in_dosbox f12-plain $ems /P INTRO.EXE 8600
done

"$capture" --dump-at "wait1:$work/ref1" --dump-at "wait2:$work/ref2" >/dev/null
# Ctrl-Break at the first wait, and during the wipe after F1 there: "^C"
# and CR LF drawn at the cursor on the screen the run ends on, although
# standard output goes to a file. (The emulation's Ctrl-Break comes 0.5 s
# after its first wait, 1214 ms into the run, as KEYWRAP's does.)
capture_break() {
    local status=0
    "$capture" --keys "$1" --dump-at "end:$2" >/dev/null || status=$?
    if ((status != 255)); then
        echo "FAIL: intro-capture --keys $1 ended with $status, not 255"
        exit 1
    fi
}
capture_break 0:ctrl-break "$work/ref-break"
capture_break 1215:f1,1709:ctrl-break "$work/ref-f1-break"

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

# compare_screen WHICH REF: the screen memory in $drive/WWHICH.VRM against
# REF/vram.bin (WHICH a key wait's number, or E: the end of the run).
compare_screen() {
    local which=$1 ref=$2/vram.bin dos=$drive/W$1.VRM what="wait $1"
    [[ $which == E ]] && what="the end"
    check_same_size "$ref" "$dos" "$what screen" || return 0
    local mode
    mode=$(awk '$1 == "mode" { print $2 }' "$2/state.txt")
    local difference offset ours theirs
    difference=$(first_difference "$ref" "$dos" "$(stat -c %s "$ref")")
    [[ -z $difference ]] && return 0
    read -r offset ours theirs <<<"$difference"
    if [[ $mode == 13 ]]; then
        fail "$what: pixel ($((offset % 320)), $((offset / 320))) is index $theirs in DOSBox, $ours in the emulation"
    else
        local columns cell part
        columns=$(awk '$1 == "columns" { print $2 }' "$2/state.txt")
        cell=$((offset / 2))
        part=$([[ $((offset % 2)) == 0 ]] && echo character || echo attribute)
        fail "$what: cell column $((cell % columns + 1)), row $((cell / columns + 1)): $part $(printf '%02Xh' "$theirs") in DOSBox, $(printf '%02Xh' "$ours") in the emulation"
    fi
}

# In a text mode the attribute controller only reaches DAC entries 0-63.
# DOSBox's mode set for 80x25 text loads those 64 and leaves entries 64-255
# as they were (here the picture's colours), where the emulated BIOS clears
# them; only the 64 entries a text screen can show are compared there.
compare_dac() {
    local wait=$1 refs=${2:-$work/ref$1}
    local ref=$refs/dac.bin dos=$drive/W$1.DAC
    check_same_size "$ref" "$dos" "wait $wait DAC" || return 0
    local mode entries=256
    mode=$(awk '$1 == "mode" { print $2 }' "$refs/state.txt")
    [[ $mode != 13 ]] && entries=64
    local difference offset ours theirs
    difference=$(first_difference "$ref" "$dos" $((3 * entries)))
    [[ -z $difference ]] && return 0
    read -r offset ours theirs <<<"$difference"
    local components=(red green blue)
    fail "wait $wait: DAC entry $((offset / 3)) ${components[offset % 3]} is $theirs in DOSBox, $ours in the emulation"
}

# Every file name in upper case, as DOS made it.
exit_is() {
    local expected=$1 what=$2 text
    text=$(tr -d '\r\n' <"$drive/EXIT.TXT" 2>/dev/null || true)
    [[ $text == "$expected" ]] || fail "$what: exit code and termination type are \"$text\", expected \"$expected\""
}
output_is() {
    local expected=$1 what=$2
    [[ $(od -An -tx1 "$drive/OUT.TXT" 2>/dev/null | tr -d " \n") == "$expected" ]] ||
        fail "$what: standard output is \"$(head -c 200 "$drive/OUT.TXT" 2>/dev/null)\""
}
read_keys() {
    local expected=$1 what=$2 read=0
    [[ -f $drive/W1.VRM ]] && read=1
    [[ -f $drive/W2.VRM ]] && read=2
    [[ -f $drive/W3.VRM ]] && read=3
    ((read == expected)) || fail "$what: the program read $read keys from the keyboard BIOS, expected $expected"
}

for ems in off on; do
    drive=$work/spaces-$ems
    exit_is "000 000" "EMS $ems"
    output_is "" "EMS $ems"
    for wait in 1 2; do
        compare_screen "$wait" "$work/ref$wait"
        compare_dac "$wait"
    done

    drive=$work/f1-$ems
    exit_is "000 000" "F1 run, EMS $ems"
    read_keys 1 "F1 run, EMS $ems"
    compare_screen 1 "$work/ref1"
    compare_dac 1

    drive=$work/break-$ems
    exit_is "255 000" "Ctrl-Break run, EMS $ems"
    output_is "" "Ctrl-Break run, EMS $ems"
    read_keys 1 "Ctrl-Break run, EMS $ems"
    compare_screen E "$work/ref-break"

    drive=$work/f1-break-$ems
    exit_is "255 000" "F1 then Ctrl-Break, EMS $ems"
    output_is "" "F1 then Ctrl-Break, EMS $ems"
    read_keys 1 "F1 then Ctrl-Break, EMS $ems"
    compare_screen E "$work/ref-f1-break"

    drive=$work/f12-$ems
    exit_is "000 000" "F12 run, EMS $ems"
    read_keys 1 "F12 run, EMS $ems"

    drive=$work/f12-plain-$ems
    exit_is "000 000" "F12 on a plain keyboard, EMS $ems"
    read_keys 2 "F12 on a plain keyboard, EMS $ems"
done

# A made intro: the worked example through intro-make, run as the stored
# one is, against intro-capture --intro of the same folder.
if [[ -n ${INTRO_MAKE:-} ]]; then
    if ! "$INTRO_MAKE" --picture "$root/examples/own-intro/harbour.png" \
        --credits "$root/examples/own-intro/credits.ans" --details "$root/examples/own-intro/details.txt" \
        --template "$build/MADE.EXE" --output "$work/made" >"$work/made.log" 2>&1; then
        cat "$work/made.log"
        fail "intro-make did not make the worked example"
    else
        "$capture" --intro "$work/made" --dump-at "wait1:$work/made-ref1" --dump-at "wait2:$work/made-ref2" >/dev/null
        for ems in off on; do
            program=$work/made/INTRO.EXE run_in_dosbox made $ems INTRO.EXE
            drive=$work/made-$ems
            exit_is "000 000" "made intro, EMS $ems"
            output_is "" "made intro, EMS $ems"
            for wait in 1 2; do
                compare_screen "$wait" "$work/made-ref$wait"
                compare_dac "$wait" "$work/made-ref$wait"
            done
        done
    fi
fi

# The timeline at three speeds. KEYWRAP /H holds the DOS screen and each
# key wait still for a second, so the bench can tell the phases apart.
timed=no
if [[ -z $pace || ! -x $pace ]]; then
    skip_part "the timeline: window-pace-bench was not built (INTRO_BUILD_BENCH)"
elif have xvfb Xvfb -- "the timeline"; then
    if start_xvfb; then timed=yes; else fail "the timeline: Xvfb did not start"; fi
fi
# time_speed NAME CYCLES [COMMAND]: one timed run into $work/pace-NAME.txt
# (COMMAND run first); false when a phase is off by more than 3 % or too
# few of its steps were seen.
time_speed() {
    local name=$1 cycles=$2 first=${3:-rem}
    drive=$work/pace-$name
    rm -rf "$drive"
    mkdir -p "$drive"
    cp "$build/INTRO.EXE" "$build/KEYWRAP.COM" "$build/PITMODE2.COM" "$drive/"
    {
        dosbox_config false 0 "$cycles"
        printf '@echo off\nmount c "%s" > nul\nc:\n%s\nKEYWRAP /H INTRO.EXE > OUT.TXT\nexit\n' "$drive" "$first"
    } >"$work/pace-$name.conf"
    timeout 120 "$pace" --dosbox-run "$work/pace-$name.conf" --runs 1 >"$work/pace-$name.txt" 2>&1 || true
    # Each phase's line: the error in per cent, then the steps seen of
    # those it has (a fade's first step looks like what came before it;
    # some of the wipe's columns are black in the rows watched).
    python3 - "$work/pace-$name.txt" <<'PY'
import re, sys
wanted = {"DOS screen fade-out": 22, "picture fade-in": 22, "curtain wipe": 140, "credits fade-in": 22}
found = {}
for line in open(sys.argv[1]):
    m = re.match(r"DOSBox \d+ +(.+?) +-?[\d.]+ ms +[\d.]+ ms +([-+][\d.]+)% +(\d+)/", line)
    if m:
        found[m.group(1)] = (float(m.group(2)), int(m.group(3)))
ok = all(p in found and abs(found[p][0]) <= 3 and found[p][1] >= n for p, n in wanted.items())
sys.exit(0 if ok else 1)
PY
}
if [[ $timed == yes ]]; then
    for speed in "3000:fixed 3000" "20000:fixed 20000" "max:max" "20000-mode-2:fixed 20000:PITMODE2"; do
        IFS=: read -r name cycles first <<<"$speed"
        if ! time_speed "$name" "$cycles" "$first" && ! time_speed "$name" "$cycles" "$first"; then
            fail "the timeline at $name cycles, twice:"
            cat "$work/pace-$name.txt"
        else
            sed "s/^/cycles $name: /" "$work/pace-$name.txt" | grep -v " phase "
        fi
        exit_is "000 000" "timed run at $name cycles"
        for wait in 1 2; do
            compare_screen "$wait" "$work/ref$wait"
            compare_dac "$wait"
        done
    done
fi

if ((failures > 0)); then
    echo "--- dosbox log of the run with spaces, EMS on"
    tail -20 "$work/spaces-on.log"
    finish
fi
echo "INTRO.EXE in DOSBox, EMS off and on, matches the emulation at both key waits; exit code 0; F1 and F12 end both waits; Ctrl-Break, at a wait or before one, ends with 255, its echo on the screen"
if [[ $timed == yes ]]; then
    echo "INTRO.EXE keeps all four phases within 3 % of their ideal at 3000, 20000 and max cycles, the timer in mode 3 or 2"
fi
finish
