#!/usr/bin/env bash
# intro-capture as a person runs it: exit codes, the files it writes, and
# that bad input stops it before anything is written. The outputs table runs
# every option that writes against every kind of path (new, existing,
# symbolic link, FIFO, standard output, a full device, a missing folder, a
# character device, a link to a file on a full file system, a link to a
# file when a signal ends the run, the longest legal name); devices are
# made with mknod inside the test's own folder, never the system's, and the
# full file system is a 64 KB tmpfs mounted there (skipped where mounting
# is not allowed).
# shellcheck source=support/test_lib.sh
. "$(dirname "$0")/support/test_lib.sh"
capture=$(realpath "$1")
at_exit 'for mounted in "$work"/table/*/fs; do mountpoint -q "$mounted" && umount "$mounted"; done'

"$capture" --dump-at wait1:"$work/w1" --dump-at wait2:"$work/w2" --dump-at end:"$work/end" \
  --ans "$work/credits.ans" --trace "$work/trace.txt"
check "plain run exits 0" 0 $?
check "wait1 frame is 64000 bytes" 64000 "$(stat -c %s "$work/w1/vram.bin")"
check "wait2 text cells are 80x50x2" 8000 "$(stat -c %s "$work/w2/vram.bin")"
check "end text cells are 80x25x2" 4000 "$(stat -c %s "$work/end/vram.bin")"
check "dac.bin is 768 bytes" 768 "$(stat -c %s "$work/w1/dac.bin")"
check "wait1 state is mode 13h" "mode 13" "$(head -1 "$work/w1/state.txt")"
check "end cursor shape" "cursor-shape 0707" "$(grep cursor-shape "$work/end/state.txt")"
check "screen.png is a PNG" "PNG" "$(head -c 4 "$work/w2/screen.png" | tail -c 3)"
check "91 credits lines on the console" 91 "$(grep -c $'\r$' "$work/credits.ans")"
check "trace ends with exit 0" "exit 0" "$(tail -1 "$work/trace.txt" | cut -d' ' -f2-)"

"$capture" --ans "$work/sauced.ans" --sauce
check "the SAUCE file is the console bytes, Ctrl-Z and 128 bytes" $(( $(stat -c %s "$work/credits.ans") + 129 )) "$(stat -c %s "$work/sauced.ans")"
"$capture" --type "$work/sauced.ans" --rows 50 --dump-at end:"$work/typed"
check "--type exits 0" 0 $?
check "--type of the credits draws the wait2 screen" "same" "$(cmp -s "$work/typed/vram.bin" "$work/w2/vram.bin" && echo same || echo differs)"
printf 'A\x1b[1;31mB\x1b[99;99Hz\x1b[?25l\x1b[' >"$work/odd.ans"
"$capture" --type "$work/odd.ans" --dump-at end:"$work/odd"
check "--type takes odd sequences" 0 $?
check "--type at 25 rows" "rows 25" "$(grep rows "$work/odd/state.txt")"

"$capture" --fail-console 2 >"$work/out.txt"
check "failed open exits 5" 5 $?
check "report on standard output" "Runtime error 005 at 0003:" "$(head -c 26 "$work/out.txt")"

"$capture" --fail-console 2 --gif - >"$work/report.gif" 2>"$work/err.txt"
check "a report beside a result on standard output goes to standard error" "Runtime error 005 at 0003:" "$(head -c 26 "$work/err.txt")"
check "the result on standard output stays whole" "GIF89a;" "$(head -c 6 "$work/report.gif")$(tail -c 1 "$work/report.gif")"

"$capture" --keys 10:ctrl-break
check "ctrl-break exits 255" 255 $?

"$capture" --keys 10:a 2>"$work/err.txt"
check "a wait that can never end exits 3" 3 $?
# ... and, a failed run like any other, leaves every output as it was: the
# files, a link's file, a dump's folder.
mkdir -p "$work/stuck/dump"
for f in run.ans run.txt run.gif target.txt dump/vram.bin; do echo KEEP >"$work/stuck/$f"; done
ln -sf target.txt "$work/stuck/link"
"$capture" --keys 10:a --ans "$work/stuck/run.ans" --gif "$work/stuck/run.gif" --trace "$work/stuck/link" \
  --dump-at end:"$work/stuck/dump" 2>"$work/err.txt"
check "a wait that can never end, with outputs, exits 3" 3 $?
check "... and leaves them their bytes" "KEEP KEEP KEEP KEEP" \
  "$(cat "$work/stuck/run.ans" "$work/stuck/run.gif" "$work/stuck/target.txt" "$work/stuck/dump/vram.bin" | tr '\n' ' ' | sed 's/ $//')"
check "... and no temporary file" "" "$(find "$work/stuck" -name '*.part')"
check "... and says why on one line" 1 "$(wc -l <"$work/err.txt")"

echo KEEP >"$work/gifless.ans"
"$capture" --gif /nonexistent/dir/run.gif --ans "$work/gifless.ans" 2>"$work/err.txt"
check "an uncreatable --gif exits 2" 2 $?
check "an uncreatable --gif leaves an existing file its bytes" KEEP "$(cat "$work/gifless.ans")"
check "an uncreatable --gif says why in one line" \
  "intro-capture: --gif: /nonexistent/dir/run.gif: No such file or directory" "$(cat "$work/err.txt")"

# A timed dump the run never reaches: reported, and the folders made for it
# removed again.
(cd "$work" && "$capture" --dump-at 99999:nd/deep/er 2>"$work/err.txt")
check "a dump past the run's end exits 1" 1 $?
check "a dump past the run's end says one line" 1 "$(wc -l <"$work/err.txt")"
check "a dump past the run's end leaves no folder" absent "$([[ -e $work/nd ]] && echo present || echo absent)"

# A dump onto a full file system: every one of its files fails, and it is
# still one line; the folder made for it goes again.
mkdir -p "$work/table/full-fs/fs"
if mount -t tmpfs -o size=64k tmpfs "$work/table/full-fs/fs" 2>/dev/null; then
  cat /dev/zero >"$work/table/full-fs/fs/filler" 2>/dev/null
  "$capture" --dump-at end:"$work/table/full-fs/fs/d" 2>"$work/err.txt"
  check "a dump onto a full file system exits 1" 1 $?
  check "a dump onto a full file system says one line" 1 "$(wc -l <"$work/err.txt")"
  check "a dump onto a full file system leaves no folder" absent \
    "$([[ -e $work/table/full-fs/fs/d ]] && echo present || echo absent)"
  umount "$work/table/full-fs/fs"
else
  echo "skip: a dump onto a full file system (no tmpfs can be mounted)"
fi

"$capture" --sauce 2>"$work/err.txt"
check "--sauce without --ans exits 2" 2 $?

mkfifo "$work/fifo.mp4"
for args in "--rows 30" "--type /nonexistent" "--keys 10:nokey" "--dump-at later:$work/x" "--fail-console 0" "--bogus" "--initial-dac /nonexistent" \
  "--fail-console 187" "--rows 50" "--type $work/odd.ans --dump-at wait1:$work/x" "--type $work/odd.ans --keys 10:a" \
  "--type $work/odd.ans --gif $work/x.gif" "--type $work/odd.ans --initial-dac $work/odd.ans" \
  "--trace - --gif -" "--trace $work/missing/t.txt" "--dump-at end:$work/odd.ans/d" \
  "--trace $work/partial.ans" "--dump-at wait1:$work/twice --dump-at end:$work/twice" \
  "--video $work/x.avi" "--video $work/x" "--video -" "--video - --video-format mp4" "--video-format avi --video $work/x.mkv" \
  "--video-size 320x200 --video $work/x.mkv" "--video-size 321x240 --video $work/x.mkv" "--video-size 320x240" \
  "--video-format webm" "--type $work/odd.ans --video $work/x.mkv" "--trace - --video - --video-format mkv" \
  "--video $work/fifo.mp4" "--video $work/missing/x.mkv" "--video $work/partial.ans --video-format mkv" \
  "--hold x" "--hold-start 3600001" "--hold-end -5" "--keys 10:a --hold 100" "--type $work/odd.ans --hold-end 10" \
  "--type $work/odd.ans --thumbnail $work/t.png" "--thumbnail - --trace -" "--thumbnail $work/missing/t.png" \
  "--thumbnail $work/partial.ans"; do
  # shellcheck disable=SC2086
  "$capture" $args --ans "$work/partial.ans" 2>"$work/err.txt"
  check "bad input ($args) exits 2" 2 $?
  check "bad input ($args) says one line" 1 "$(wc -l <"$work/err.txt")"
  check "bad input ($args) runs nothing" "absent" "$([[ -e "$work/partial.ans" ]] && echo present || echo absent)"
done

# An empty file name reads as a mistake, not as the option left out.
for option in --type --ans --trace --gif --video --thumbnail --initial-dac; do
  "$capture" "$option" "" --trace "$work/partial.txt" 2>"$work/err.txt"
  check "an empty $option exits 2" 2 $?
  check "an empty $option says one line" 1 "$(wc -l <"$work/err.txt")"
  check "an empty $option runs nothing" absent "$([[ -e "$work/partial.txt" ]] && echo present || echo absent)"
done

# A rejected run leaves every existing output its bytes.
for option in --ans --trace --gif --video --thumbnail; do
  echo KEEP >"$work/kept.mkv"
  "$capture" "$option" "$work/kept.mkv" --dump-at end:"$work/odd.ans/d" 2>/dev/null
  check "a rejected run leaves $option's file its bytes" KEEP "$(cat "$work/kept.mkv")"
done

# Messages show control bytes escaped, never raw.
"$capture" --ans "$work/"$'\e[31m'"/x.ans" 2>"$work/err.txt"
check "a control byte in a file name is shown escaped" \
  "intro-capture: --ans: $work/\\x1B[31m/x.ans: No such file or directory" "$(cat "$work/err.txt")"

# The SAUCE record on a pipe counts the bytes written.
"$capture" --ans - --sauce | tail -c 128 >"$work/record.bin"
check "the SAUCE size on a pipe is the console bytes" "$(stat -c %s "$work/credits.ans")" \
  "$(od -An -tu4 -j90 -N4 "$work/record.bin" | tr -d ' ')"

# --type takes the row count from the file's SAUCE record.
"$capture" --type "$work/sauced.ans" --dump-at end:"$work/typed-sauce"
check "--type honours the SAUCE record's 50 rows" "rows 50" "$(grep rows "$work/typed-sauce/state.txt")"
"$capture" --type "$work/sauced.ans" --rows 25 --dump-at end:"$work/typed-25"
check "--rows overrides the SAUCE record" "rows 25" "$(grep rows "$work/typed-25/state.txt")"

# A read-only dump folder is refused before the run, as an uncreatable one is.
if command -v setpriv >/dev/null && [[ $(id -u) -eq 0 ]]; then
  as_other() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
else
  as_other() { "$@"; }
fi
mkdir -p "$work/shared/readonly" && chmod 755 "$work/shared/readonly" && chmod 1777 "$work/shared"
chmod o+x "$work"
if as_other test -x "$capture" && ! as_other test -w "$work/shared/readonly"; then
  as_other "$capture" --dump-at end:"$work/shared/readonly" --ans "$work/shared/ro.ans" 2>"$work/err.txt"
  check "a read-only dump folder exits 2" 2 $?
  check "a read-only dump folder says why" \
    "intro-capture: --dump-at: $work/shared/readonly: Permission denied" "$(cat "$work/err.txt")"
  check "a read-only dump folder runs nothing" absent "$([[ -e "$work/shared/ro.ans" ]] && echo present || echo absent)"
else
  echo "skip: no other user to hold a read-only folder against"
fi

# --- the outputs table: OPTION x KIND
# target OPTION PATH: the arguments that send OPTION's result to PATH (for
# --dump-at the folder's screen.png is the path).
args_for() {
  case $1 in
    --dump-at) echo "--dump-at end:$(dirname "$2")" ;;
    --video) echo "--video $2 --video-format mkv --video-size 64x48" ;;
    --thumbnail) echo "--thumbnail $2 --video-size 64x48" ;;
    *) echo "$1 $2" ;;
  esac
}
# result_ok OPTION FILE: FILE holds what OPTION writes.
result_ok() {
  case $1 in
    --ans) [[ $(grep -c $'\r$' "$2") == 91 ]] ;;
    --trace) [[ $(tail -1 "$2" | cut -d' ' -f2-) == "exit 0" ]] ;;
    --gif) [[ $(head -c 6 "$2") == GIF89a ]] ;;
    --video) [[ $(head -c 4 "$2" | od -An -tx1 | tr -d ' \n') == 1a45dfa3 ]] ;;  # Matroska's EBML header
    --dump-at|--thumbnail) [[ $(head -c 4 "$2" | tail -c 3) == PNG ]] ;;
  esac
}
as_root=0; [[ $(id -u) -eq 0 ]] && as_root=1
video=--video
"$capture" --video /dev/null --video-format mkv --video-size 64x48 --keys 0:space,0:space 2>/dev/null
[[ $? == 2 ]] && { video=; echo "skip: --video rows (this build has no video recording)"; }
for option in --ans --trace --gif $video --thumbnail --dump-at; do
  for kind in new existing symlink fifo stdout full missing device link-on-full link-stopped longest; do
    case_dir="$work/table/${option#--}-$kind"
    mkdir -p "$case_dir"
    path="$case_dir/out"; [[ $option == --dump-at ]] && path="$case_dir/d/screen.png" && mkdir -p "$case_dir/d"
    name="$option onto a $kind path"
    stop_after=
    case $kind in
      new) ;;
      existing) echo OLD >"$path" ;;
      symlink) echo OLD >"$case_dir/target"; ln -s "$case_dir/target" "$path" ;;
      fifo) mkfifo "$path"; cat "$path" >"$case_dir/read" & reader=$! ;;
      stdout) [[ $option == --dump-at ]] && continue; path=- ;;
      full) ((as_root)) || { echo "skip: $name (mknod needs root)"; continue; }; mknod "$path" c 1 7 ;;
      missing) path="$case_dir/missing/out"; [[ $option == --dump-at ]] && path="$case_dir/file/d/screen.png" && echo x >"$case_dir/file" ;;
      device) ((as_root)) || { echo "skip: $name (mknod needs root)"; continue; }; mknod "$path" c 1 3 ;;
      link-on-full)
        # The link's file on a file system with no room left for the result.
        mkdir "$case_dir/fs"
        mount -t tmpfs -o size=64k tmpfs "$case_dir/fs" 2>/dev/null || { echo "skip: $name (no tmpfs can be mounted)"; continue; }
        head -c 20000 /dev/urandom >"$case_dir/fs/target"; cp "$case_dir/fs/target" "$case_dir/old"
        cat /dev/zero >"$case_dir/fs/filler" 2>/dev/null
        ln -s "$case_dir/fs/target" "$path" ;;
      link-stopped)
        head -c 20000 /dev/urandom >"$case_dir/target"; cp "$case_dir/target" "$case_dir/old"
        ln -s "$case_dir/target" "$path"; stop_after=1.5 ;;
      longest)
        long=$(printf 'n%.0s' {1..255})
        path="$case_dir/$long"; [[ $option == --dump-at ]] && path="$case_dir/$long/screen.png" ;;
    esac
    if [[ -n $stop_after ]]; then
      # shellcheck disable=SC2046
      "$capture" --realtime $(args_for "$option" "$path") >"$case_dir/stdout" 2>"$case_dir/err" &
      pid=$!
      sleep "$stop_after"
      kill -TERM "$pid"
      wait "$pid"
    else
      # shellcheck disable=SC2046
      "$capture" $(args_for "$option" "$path") >"$case_dir/stdout" 2>"$case_dir/err"
    fi
    rc=$?
    parts=$(find "$case_dir" -name '*.part' | wc -l)
    check "$name leaves no temporary file" 0 "$parts"
    case $kind in
      new|existing)
        check "$name exits 0" 0 $rc
        check "$name is a regular file with the result" yes "$([[ -f $path && ! -L $path ]] && result_ok "$option" "$path" && echo yes)" ;;
      symlink)
        check "$name exits 0" 0 $rc
        check "$name stays a link" yes "$([[ -L $path ]] && echo yes)"
        check "$name writes the link's file" yes "$(result_ok "$option" "$case_dir/target" && echo yes)" ;;
      fifo)
        wait "$reader"
        check "$name exits 0" 0 $rc
        check "$name stays a FIFO" yes "$([[ -p $path ]] && echo yes)"
        check "$name reaches the reader" yes "$(result_ok "$option" "$case_dir/read" && echo yes)" ;;
      stdout)
        check "$name exits 0" 0 $rc
        check "$name writes standard output" yes "$(result_ok "$option" "$case_dir/stdout" && echo yes)" ;;
      full)
        check "$name exits 1" 1 $rc
        check "$name says why in one line" "intro-capture: $option: $path: No space left on device" "$(cat "$case_dir/err")"
        check "$name stays a device" yes "$([[ -c $path ]] && echo yes)"
        [[ $option == --dump-at ]] && check "$name leaves none of the dump's files" 0 "$(ls "$case_dir/d" | grep -vc screen.png)" ;;
      missing)
        check "$name exits 2" 2 $rc
        check "$name says one line" 1 "$(wc -l <"$case_dir/err")" ;;
      device)
        check "$name exits 0" 0 $rc
        check "$name stays a character device" yes "$([[ -c $path ]] && echo yes)" ;;
      link-on-full|link-stopped)
        target=$(readlink "$path")
        if [[ $kind == link-on-full ]]; then
          check "$name exits 1" 1 $rc
          check "$name says why in one line" "intro-capture: $option: $path: No space left on device" "$(cat "$case_dir/err")"
        else
          check "$name exits 255" 255 $rc
          check "$name says nothing" "" "$(cat "$case_dir/err")"
        fi
        check "$name stays a link" yes "$([[ -L $path ]] && echo yes)"
        check "$name leaves the link's file its bytes" same "$(cmp -s "$target" "$case_dir/old" && echo same)"
        umount "$case_dir/fs" 2>/dev/null ;;
      longest)
        check "$name exits 0" 0 $rc
        check "$name is a regular file with the result" yes "$([[ -f $path ]] && result_ok "$option" "$path" && echo yes)" ;;
    esac
  done
done

# Two outputs naming one file by different spellings (a "./", a link, a
# "..", a dump folder's own file) are refused before the run, on one line
# naming both options, and nothing is written.
dup="$work/dup"
for args in "--ans k.ans --trace ./k.ans" "--ans kept.ans --trace ./kept.ans" "--ans lnk --trace lnk" \
  "--trace lnk --ans target.txt" "--trace sub/../k.ans --ans k.ans" "--gif dd/screen.png --dump-at end:dd" \
  "--dump-at wait1:dd --dump-at wait2:./dd" "--dump-at end:dd/ --dump-at wait1:dd" \
  "--dump-at end:new/deep --dump-at wait1:./new//deep/"; do
  rm -rf "$dup" && mkdir -p "$dup/sub" "$dup/dd" && echo KEEP >"$dup/kept.ans" && echo KEEP >"$dup/target.txt"
  ln -s target.txt "$dup/lnk"
  # shellcheck disable=SC2086
  (cd "$dup" && "$capture" $args 2>"$work/err.txt")
  check "one file twice ($args) exits 2" 2 $?
  check "one file twice ($args) says one line" 1 "$(wc -l <"$work/err.txt")"
  first=$(cut -d' ' -f1 <<<"$args"); second=$(cut -d' ' -f3 <<<"$args")
  check "one file twice ($args) names both options" yes \
    "$([[ $first == "$second" ]] && (( $(grep -o -- "$first" "$work/err.txt" | wc -l) == 2 )) && echo yes ||
       { grep -q -- "$first" "$work/err.txt" && grep -q -- "$second" "$work/err.txt" && echo yes; })"
  check "one file twice ($args) writes nothing" "KEEP KEEP absent" \
    "$(cat "$dup/kept.ans") $(cat "$dup/target.txt") $([[ -e $dup/k.ans || -e $dup/new || -n $(ls "$dup/dd") ]] && echo present || echo absent)"
done
# Standard output is what descriptor 1 is: "-" and a name of the file (or
# pipe) it was opened on are one output, refused as other spellings are.
for args in "--ans /dev/stdout --trace -" "--ans - --trace out.txt" "--trace /proc/self/fd/1 --ans out.txt" \
  "--ans - --trace /dev/stdout"; do
  rm -rf "$dup" && mkdir -p "$dup" && echo KEEP >"$dup/out.txt"
  # shellcheck disable=SC2086
  (cd "$dup" && "$capture" $args >>out.txt 2>"$work/err.txt")
  check "standard output twice ($args >> out.txt) exits 2" 2 $?
  check "standard output twice ($args >> out.txt) says one line" 1 "$(wc -l <"$work/err.txt")"
  check "standard output twice ($args >> out.txt) writes nothing" KEEP "$(cat "$dup/out.txt")"
done
"$capture" --ans /dev/stdout --trace - 2>"$work/err.txt" | cat >/dev/null
check "standard output twice (--ans /dev/stdout --trace - | cat) exits 2" 2 "${PIPESTATUS[0]}"
check "... and says so" yes "$(grep -q 'the same file as --ans /dev/stdout' "$work/err.txt" && echo yes)"
# A device may take several results, standard output's among them.
"$capture" --ans /dev/null --trace /dev/null
check "one device for two results exits 0" 0 $?
"$capture" --ans - --trace /dev/null >/dev/null
check "standard output on a device shares it with a result there" 0 $?


head -c 768 /dev/zero | tr '\0' '\100' >"$work/bright.bin"
"$capture" --initial-dac "$work/bright.bin" 2>/dev/null
check "a DAC byte above 63 is refused" 2 $?
head -c 700 /dev/zero >"$work/short.bin"
"$capture" --initial-dac "$work/short.bin" 2>/dev/null
check "a short DAC file is refused" 2 $?
head -c 768 /dev/zero >"$work/black.bin"
"$capture" --initial-dac "$work/black.bin" --trace "$work/t2.txt"
check "an initial DAC is what the first capture fades" "$(printf '0%.0s' {1..1536})" "$(grep -m1 dac-write "$work/t2.txt" | cut -d' ' -f3)"

finish
