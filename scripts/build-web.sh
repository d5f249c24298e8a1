#!/usr/bin/env bash
# Installs what is missing, builds the web page with Debian's emscripten and
# gathers it in one folder: index.html, intro.js, intro.wasm (served as
# application/wasm, it compiles while it downloads) and intro-wasm.js (the
# module for the page opened straight from disk), ready for any static web
# host or to be opened from disk.
# Usage: scripts/build-web.sh [--no-install] [OUT [TREE]]  (defaults:
# build-web, build/web; TREE is the emscripten build tree). --no-install
# only checks that the tools are there (the test suite's way: tests never
# install). INTRO_WEB_CMAKE_ARGS adds configure options (-DINTRO_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
install=yes
if [[ ${1:-} == --no-install ]]; then
  install=no
  shift
fi
out=${1:-build-web}
tree=${2:-build/web}

# Debian's emscripten (its tools need node-acorn) for the page, and a
# compiler with libpng for the picture's build step on this machine. Where
# apt is not there, the tools must already be on the PATH.
if [[ $install == yes ]] && command -v apt-get >/dev/null 2>&1 && command -v dpkg-query >/dev/null 2>&1; then
  # shellcheck source=install_packages.sh
  . scripts/install_packages.sh
  install_packages build-essential cmake ninja-build pkg-config libpng-dev emscripten node-acorn
fi
for tool in emcmake emcc cmake ninja; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "build-web: $tool is missing (apt-get install emscripten node-acorn cmake ninja-build)" >&2
    exit 1
  fi
done
if [[ ! -e /usr/share/nodejs/acorn ]]; then
  echo "build-web: emscripten's tools need node-acorn (apt-get install node-acorn)" >&2
  exit 1
fi
# Debian's emcc runs its JavaScript tools with the system's node, which
# finds Debian's acorn only here.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

emcmake cmake -S hosts/web/page -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel ${INTRO_WEB_CMAKE_ARGS:-} >/dev/null
cmake --build "$tree"

files=(index.html intro.js intro.wasm intro-wasm.js)
mkdir -p "$out"
(cd "$out" && rm -f "${files[@]}")
for file in "${files[@]}"; do cp "$tree/page/$file" "$out/"; done
echo "build-web: $out/index.html ($(cd "$out" && du -cb "${files[@]}" | tail -1 | cut -f1) bytes with its files)"
