#!/usr/bin/env bash
# Installs what is missing, builds the web page with Debian's emscripten and
# gathers it in one folder: index.html, intro.js, intro.wasm (served as
# application/wasm, it compiles while it downloads), intro-wasm.js (the
# module for the page opened straight from disk), intro.svg (its icon),
# intro-card.png (the picture a link to it previews with) and
# intro-dos.zip (INTRO.EXE, from the DOS build, and README.TXT), ready for
# any static web host or to be opened from disk.
# Usage: scripts/build-web.sh [--no-install] [--production FILE]
#   [--site-url URL] [OUT [TREE]]  (defaults: build-web, build/web-alone;
# TREE is the emscripten build tree, apart from the main build's build/web,
# and makes its own INTRO.EXE). --no-install only checks that the tools are
# there (the test suite's way: tests never install). --production names the
# production's details (default assets/production.txt); --site-url, the
# page's address where it will be published (http:// or https://, its
# folder ending in / or index.html itself), makes the link preview's
# addresses absolute. INTRO_WEB_CMAKE_ARGS adds configure options
# (-DINTRO_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
install=yes
production=$PWD/assets/production.txt
site_url=
while [[ $# -gt 0 ]]; do
  case $1 in
    --no-install) install=no; shift ;;
    --production)
      [[ $# -ge 2 ]] || { echo "build-web: --production needs a file" >&2; exit 2; }
      production=$(realpath -- "$2"); shift 2 ;;
    --site-url)
      [[ $# -ge 2 ]] || { echo "build-web: --site-url needs an address" >&2; exit 2; }
      site_url=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "build-web: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
out=${1:-build-web}
tree=${2:-build/web-alone}
if [[ ! -f $production ]]; then
  echo "build-web: production: $production: no such file" >&2
  exit 1
fi
# Checked here too, before it reaches CMake, which would take a ';' in it
# as a list.
url_pattern='^https?://[^][:space:]"'"'"'<>;\\]+$'
if [[ -n $site_url && ! $site_url =~ $url_pattern ]]; then
  echo "build-web: site URL: $site_url: not an http:// or https:// address" >&2
  exit 1
fi

# Debian's emscripten (its tools need node-acorn) for the page, a compiler
# with libpng for the pictures' build steps on this machine, and nasm for
# INTRO.EXE's start-up code. Where apt is not there, the tools must already
# be on the PATH.
if [[ $install == yes ]] && command -v apt-get >/dev/null 2>&1 && command -v dpkg-query >/dev/null 2>&1; then
  # shellcheck source=install_packages.sh
  . scripts/install_packages.sh
  install_packages build-essential cmake ninja-build pkg-config libpng-dev emscripten node-acorn nasm
fi
for tool in emcmake emcc cmake ninja nasm; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "build-web: $tool is missing (apt-get install emscripten node-acorn cmake ninja-build nasm)" >&2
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

emcmake cmake -S hosts/web/page -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  "-DINTRO_PRODUCTION=$production" "-DINTRO_SITE_URL=$site_url" -DINTRO_DOS_BUILD_DIR= ${INTRO_WEB_CMAKE_ARGS:-} >/dev/null
cmake --build "$tree"

files=(index.html intro.js intro.wasm intro-wasm.js intro.svg intro-card.png intro-dos.zip)
mkdir -p "$out"
(cd "$out" && rm -f "${files[@]}")
for file in "${files[@]}"; do cp "$tree/page/$file" "$out/"; done
echo "build-web: $out/index.html ($(cd "$out" && du -cb "${files[@]}" | tail -1 | cut -f1) bytes with its files)"
