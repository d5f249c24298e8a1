#!/usr/bin/env bash
# intro-make as a group runs it: the worked example made into a folder that
# intro-capture plays with --intro (the DIR listing, README.TXT, the SAUCE
# record naming the production), then a table of what it refuses, each
# refusal one line on standard error with its exit code and nothing
# written. The inputs are made here from the example, except the worked
# example's own files.
#   make_cli_test.sh INTRO_MAKE INTRO_CAPTURE
# shellcheck source=support/test_lib.sh
. "$(dirname "$0")/support/test_lib.sh"
make=$(realpath "$1")
capture=$(realpath "$2")
example=$root/examples/own-intro
cd "$work" || exit 1
# intro-make finds its template and page beside itself; a copy with the
# template and intro-capture alone is one without a page.
mkdir -p lone/apps lone/share/intro
cp "$make" "$capture" lone/apps/ && cp "$(dirname "$make")/../share/intro/MADE.EXE" lone/share/intro/
lone=$work/lone/apps/intro-make

"$lone" --picture "$example/harbour.png" --credits "$example/credits.ans" --title "Harbour Lights" \
  --group "Quiet Bay" --year 2026 --output made >made.out 2>made.err
check "the example is made" 0 $?
check "nothing on standard error" "" "$(cat made.err)"
for file in INTRO.EXE README.TXT DETAILS.TXT; do
  check "$file is written" yes "$([[ -s made/$file ]] && echo yes)"
done
check "no partial file is left" "" "$(ls made | grep partial)"
check "README.TXT names the production" 2 "$(grep -c -e 'H A R B O U R   L I G H T S' -e 'a Quiet Bay intro' made/README.TXT)"
check "DETAILS.TXT" "Title: Harbour Lights|Group: Quiet Bay|Year: 2026" "$(tr -d '\r' <made/DETAILS.TXT | paste -sd'|')"
"$make" --picture "$example/harbour.png" --credits "$example/credits.ans" --details "$example/details.txt" \
  --output again >/dev/null 2>&1
check "--details gives the same INTRO.EXE" yes "$(cmp -s made/INTRO.EXE again/INTRO.EXE && echo yes)"

"$lone" --picture "$example/harbour.png" --credits "$example/credits.ans" --details "$example/details.txt" \
  --screenshots --output shots >/dev/null 2>&1
check "--screenshots: the two screens" "PNG PNG" "$(head -c 4 shots/PICTURE.PNG | tail -c 3) $(head -c 4 shots/CREDITS.PNG | tail -c 3)"
check "--screenshots: its scratch folder is gone" "CREDITS.PNG DETAILS.TXT INTRO.EXE PICTURE.PNG README.TXT" "$(ls -A shots | paste -sd' ')"

if command -v ffprobe >/dev/null; then
  "$make" --picture "$example/harbour.png" --credits "$example/credits.ans" --details "$example/details.txt" \
    --video mp4 --output video >/dev/null 2>&1
  check "--video mp4: INTRO.MP4, an MPEG-4 file" "INTRO.MP4 mov,mp4,m4a,3gp,3g2,mj2" \
    "$(cd video && ls INTRO.* | grep -v EXE) $(ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 video/INTRO.MP4)"
fi

"$capture" --intro made --dump-at 0:prompt --ans credits.ans --sauce
check "intro-capture plays it" 0 $?
listed=$(python3 -c 'import sys
cells = open(sys.argv[1], "rb").read()
rows = [cells[r * 160:(r + 1) * 160:2].decode("cp437").rstrip() for r in range(25)]
print("|".join(r[:26] for r in rows if r[:12] in ("INTRO    EXE", "DETAILS  TXT")))' prompt/vram.bin)
wanted=$(python3 -c 'import sys; print("INTRO    EXE %13s" % format(int(sys.argv[1]), ","))' \
  "$(stat -c %s made/INTRO.EXE)")
check "DIR lists INTRO.EXE at its size" "$wanted" "$(cut -d'|' -f1 <<<"$listed")"
check "DIR lists DETAILS.TXT" yes "$(grep -q 'DETAILS  TXT' <<<"$listed" && echo yes)"
check "the SAUCE record names the production" "Harbour Lights" \
  "$(tail -c 121 credits.ans | head -c 35 | sed 's/ *$//')"
check "the SAUCE record's group" "Quiet Bay" "$(tail -c 66 credits.ans | head -c 20 | sed 's/ *$//')"
if have ffmpeg ffprobe -- "the made intro's video tags" && "$capture" --intro made --video tags.mkv --video-size 320x240 2>/dev/null; then
  tags=$(ffprobe -v error -show_entries format_tags -of default=nw=1 tags.mkv | python3 -c 'import sys
tags = dict(line.strip()[4:].split("=", 1) for line in sys.stdin if line.startswith("TAG:"))
tags = {k.lower(): v for k, v in tags.items()}
print("|".join(tags.get(k, "") for k in ("title", "artist", "date")))')
  check "the video's tags name the production" "Harbour Lights|Quiet Bay|2026" "$tags"
fi
# The bind, two opens, a write and a line end per line, the close.
lines=$(grep -o '[0-9]* credits lines' made.out | cut -d' ' -f1)
ops=$((3 + 2 * lines + 1))
"$capture" --intro made --fail-console "$ops" >/dev/null 2>&1
check "--fail-console reaches the made intro's last operation" 5 $?
err=$("$capture" --intro made --fail-console $((ops + 1)) 2>&1 >/dev/null)
check "--fail-console past it" "intro-capture: --fail-console: this intro makes $ops console stream operations, so operation $((ops + 1)) never comes" "$err"
rm made/DETAILS.TXT
err=$("$capture" --intro made 2>&1 >/dev/null)
check "--intro without DETAILS.TXT: exit 2" 2 $?
check "--intro without DETAILS.TXT: one line" "intro-capture: --intro: made/DETAILS.TXT: No such file or directory" "$err"

# The page: copied from --page with the production in index.html and the
# intro in made-intro.js; without one beside the programs, none is written.
mkdir page
cat >page/index.html <<'EOF_PAGE'
<html><head><meta name="description" content="On the Tide, a 1993 PC intro by VeLKoRiN Productions.">
<meta property="og:title" content="On the Tide">
<title>On the Tide by VeLKoRiN Productions (1993)</title>
</head>
<body><p>On the Tide stays in the body</p>
<header id="about"><h1>On the Tide</h1><p>VeLKoRiN Productions, 1993</p></header>
<script id="intro-script">var Module;</script></body></html>
EOF_PAGE
for file in intro.wasm intro-wasm.js intro.svg; do echo "$file" >"page/$file"; done
"$make" --picture "$example/harbour.png" --credits "$example/credits.ans" --details "$example/details.txt" \
  --page page --describe "a harbour at sunset, the sun's path on the sea, a sail on the left" --output paged >/dev/null
check "--page: exit 0" 0 $?
check "--page: the page's files" "index.html intro-card.png intro-dos.zip intro-wasm.js intro.svg intro.wasm made-intro.js" \
  "$(ls paged/web | paste -sd' ')"
check "--page: the head names the production" \
  '<html><head><meta name="description" content="Harbour Lights, a 2026 PC intro by Quiet Bay.">|<meta property="og:title" content="Harbour Lights">|<title>Harbour Lights by Quiet Bay (2026)</title>' \
  "$(head -3 paged/web/index.html | paste -sd'|')"
check "--page: the about header names it" '<header id="about"><h1>Harbour Lights</h1><p>Quiet Bay, 2026</p></header>' \
  "$(grep '<header' paged/web/index.html)"
check "--page: the rest of the page is left" yes "$(grep -q 'On the Tide stays in the body' paged/web/index.html && echo yes)"
check "--page: made-intro.js before the page's script" 'src="made-intro.js" id="intro-script"' \
  "$(grep -o 'src="[^"]*"\|id="intro-script"' paged/web/index.html | paste -sd' ')"
check "--page: made-intro.js holds INTRO.EXE" yes "$(python3 -c 'import base64, re, sys
script = open(sys.argv[1]).read()
exe = base64.b64decode(re.search(r"exe: .([A-Za-z0-9+/=]*).", script).group(1))
print("yes" if exe == open(sys.argv[2], "rb").read() else "no")' paged/web/made-intro.js paged/INTRO.EXE)"
check "--page: the picture's words" yes "$(grep -qF "picture: 'a harbour at sunset, the sun\\'s path" paged/web/made-intro.js && echo yes)"
check "--page: the DOS download holds the made INTRO.EXE and README.TXT" yes "$(python3 -c 'import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
ok = z.testzip() is None and [i.filename for i in z.infolist()] == ["INTRO.EXE", "README.TXT"]
ok = ok and z.read("INTRO.EXE") == open(sys.argv[2], "rb").read() and z.getinfo("INTRO.EXE").date_time[:3] == (2026, 1, 1)
print("yes" if ok else "no")' paged/web/intro-dos.zip paged/INTRO.EXE)"
check "--page: the preview's picture is 1200x900" "1200 900" "$(python3 -c 'import struct, sys
data = open(sys.argv[1], "rb").read(24)
print(*struct.unpack(">II", data[16:24]))' paged/web/intro-card.png)"
check "without a page: none written" "no web page" "$(grep -o 'no web page' made.out)"
if [[ -d "$(dirname "$make")/../share/intro/web" ]]; then
  "$make" --picture "$example/harbour.png" --credits "$example/credits.ans" --details "$example/details.txt" \
    --output built >/dev/null 2>&1
  check "the build's own page is taken" yes "$([[ -s built/web/index.html && -s built/web/made-intro.js ]] && echo yes)"
fi
printf '<html><body></body></html>\n' >page/index.html
err=$("$make" --picture "$example/harbour.png" --credits "$example/credits.ans" --page page --output paged2 2>&1 >/dev/null)
check "--page without a head: one line" "intro-make: --page: page/index.html has no </head>" "$err"

# Inputs the table refuses.
head -c 3000 /dev/urandom >corrupt.png
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x75\x30\0\0\x75\x30\x08\x02\0\0\0\0\0\0\0' >huge.png
: >empty.txt
for i in $(seq 1 60); do echo "line $i"; done >scroll.txt
printf 'Hello\033[5;10rWorld\r\n' >region.ans
printf 'a file\n' >not-a-folder
printf 'Title: x\nGroup: y\nYear: 1999\nColour: red\n' >bad-details.txt

p=$example/harbour.png
c=$example/credits.ans
# name|exit|arguments (split on blanks)|what the line starts with
while IFS='|' read -r name code args says; do
  [[ -z $name ]] && continue
  # shellcheck disable=SC2086
  err=$("$make" $args 2>&1 >/dev/null)
  got=$?
  check "$name: exit $code" "$code" "$got"
  if [[ $code == 1 ]]; then
    check "$name: one line" 1 "$(wc -l <<<"$err")"
  fi
  check "$name: says" "$says" "${err:0:${#says}}"
  check "$name: writes nothing" "" "$(ls out 2>/dev/null)"
done <<EOF_CASES
no picture|2|--credits $c --output out|intro-make: --picture FILE is needed
no credits|2|--picture $p --output out|intro-make: --credits FILE is needed
no output|2|--picture $p --credits $c|intro-make: --output DIR is needed
two fits|2|--picture $p --credits $c --fit --stretch --output out|intro-make: --fit, --fill and --stretch: give one
argument|2|--picture $p --credits $c --output out extra|intro-make: unexpected argument 'extra'
video kind|2|--picture $p --credits $c --video avi --output out|intro-make: --video: mp4, mkv or webm, got 'avi'
missing picture|1|--picture nope.png --credits $c --output out|intro-make: --picture: nope.png: No such file or directory
corrupt picture|1|--picture corrupt.png --credits $c --output out|intro-make: --picture: corrupt.png:
30000x30000 header|1|--picture huge.png --credits $c --output out|intro-make: --picture: huge.png:
empty credits|1|--picture $p --credits empty.txt --output out|intro-make: --credits: empty.txt:
credits that scroll|1|--picture $p --credits scroll.txt --output out|intro-make: --credits: scroll.txt: row 51, column 1:
a sequence the console lacks|1|--picture $p --credits region.ans --output out|intro-make: --credits: region.ans: row 1, column 6:
year|1|--picture $p --credits $c --year 93 --output out|intro-make: --year: must be four digits
group|1|--picture $p --credits $c --group ABCDEFGHIJKLMNOPQRSTU --output out|intro-make: --group: must be 1-20
details|1|--picture $p --credits $c --details bad-details.txt --output out|intro-make: --details: bad-details.txt: line 4: unknown key
template|1|--picture $p --credits $c --template $c --output out|intro-make: --template: $c: is no DOS program
output is a file|1|--picture $p --credits $c --output not-a-folder|intro-make: --output: not-a-folder: not a folder
EOF_CASES

finish
