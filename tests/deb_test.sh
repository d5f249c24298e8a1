#!/usr/bin/env bash
# The .deb a Linux user installs, as `cpack` makes it from the build: its
# name and fields, dependencies that are all Debian packages named as
# such, the programs, man pages, desktop entry, icon, copyright file and
# changelog where Debian keeps them; unpacked into a scratch root, each
# program answers --version with the package's version, intro-capture runs
# the intro headless from there and the window program plays until it is
# stopped; lintian finds no error and no warning.
# Usage: deb_test.sh BUILD_DIR
# shellcheck source=support/test_lib.sh
. "$(dirname "$0")/support/test_lib.sh"
need cmake cpack
need dpkg dpkg-deb dpkg-query
[[ ${INTRO_SANITIZED:-} == 1 ]] && skip "a sanitizer build is no release"
build=$(realpath "$1")

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack failed"
  exit 1
fi
version=$(sed -n 's/^#define INTRO_VERSION "\(.*\)"$/\1/p' "$build/generated/intro_version.h")
arch=$(dpkg --print-architecture)
deb="$work/out/intro_${version}_$arch.deb"
check "cpack makes intro_VERSION_ARCH.deb" yes "$([[ -f $deb ]] && echo yes || ls "$work/out")"
field() { dpkg-deb -f "$deb" "$1"; }
check "the package is intro" intro "$(field Package)"
check "its version is the programs'" "$version" "$(field Version)"
check "its architecture is this machine's" "$arch" "$(field Architecture)"

# Every dependency a Debian package by name, here installed (so known to
# dpkg), the libraries the programs link among them.
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep .)
unknown=$(for name in $depends; do dpkg-query -W -f '${Status}\n' "$name" 2>/dev/null | grep -q ' installed$' || echo "$name"; done)
check "every dependency is an installed Debian package" "" "$unknown"
libs="libc6 libpng16-16 libgif7"
[[ -f $build/apps/intro ]] && libs+=" libsdl2-2.0-0"
# FFmpeg's, which intro-capture loads for --video (nothing links them), where
# the build found them.
if grep -q '^LIBAV_FOUND:INTERNAL=1' "$build/CMakeCache.txt"; then
  for so in /usr/lib/*/libavcodec.so; do libs+=" $(dpkg -S "$(readlink -f "$so")" | cut -d: -f1)"; done
fi
for lib in $libs; do
  check "it depends on $lib" yes "$(grep -qx "$lib" <<<"$depends" && echo yes)"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
check "dpkg-deb unpacks it" 0 $?
# The programs this build made, each in the package.
programs=$(ls "$build/apps")
for program in $programs; do
  check "usr/bin/$program answers --version" "$program $version" "$("$root/usr/bin/$program" --version 2>&1)"
  page="$root/usr/share/man/man1/$program.1.gz"
  check "$program's man page is compressed in man1" yes "$(gzip -t "$page" 2>/dev/null && zcat "$page" | grep -q '^\.SH NAME' && echo yes)"
done
desktop="$root/usr/share/applications/intro.desktop"
check "the desktop entry runs intro" intro "$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
if have desktop-file-utils desktop-file-validate -- "validating the desktop entry"; then
  check "the desktop entry validates" "" "$(desktop-file-validate "$desktop" 2>&1)"
fi
check "its icon is in hicolor" yes "$([[ -s $root/usr/share/icons/hicolor/scalable/apps/intro.svg ]] && echo yes)"
check "a copyright file" yes "$([[ -s $root/usr/share/doc/intro/copyright ]] && echo yes)"
check "a changelog naming this version" yes \
  "$(zcat "$root/usr/share/doc/intro/changelog.gz" | head -1 | grep -q "^intro ($version) " && echo yes)"
check "owned by root, directories 755" "" \
  "$(dpkg-deb -c "$deb" | awk '$2 != "root/root" || ($1 ~ /^d/ && $1 != "drwxr-xr-x")')"

# A headless run from the scratch root: the intro to its end and back at the
# prompt, its credits through the console.
"$root/usr/bin/intro-capture" --dump-at end:"$work/end" --ans "$work/credits.ans"
check "the unpacked intro-capture runs the intro: exit 0" 0 $?
check "it ends at the 80x25 prompt" "mode 03 rows 25" "$(awk '/^mode|^rows/ { printf "%s%s", (n++ ? " " : ""), $0 }' "$work/end/state.txt")"
check "the credits came through the console" yes "$([[ $(grep -c $'\r$' "$work/credits.ans") -gt 40 ]] && echo yes)"
# The window program on SDL's window-less driver: it plays (waiting at the
# title picture) until SIGTERM, which it answers with 255.
if [[ -f $build/apps/intro ]]; then
  SDL_VIDEODRIVER=dummy "$root/usr/bin/intro" --exit >/dev/null 2>&1 &
  pid=$!
  sleep 1.5
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  check "the unpacked window program plays until it is stopped" 255 $?
fi

if have lintian lintian -- "lintian"; then
  lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1
  status=$?
  grep -v 'running with root privileges' "$work/lintian.txt"
  check "lintian finds no error and no warning" 0 "$status"
fi

finish
