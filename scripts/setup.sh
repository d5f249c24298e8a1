#!/usr/bin/env bash
# Installs the Debian packages that are missing and configures and builds
# the project in build/.
#
#   scripts/setup.sh          what building and running the programs need;
#                             builds the three programs
#   scripts/setup.sh --test   that, the test tools too; builds everything,
#                             the test suite, the benchmarks, INTRO.EXE
#                             and the web page included
#
# INTRO_CMAKE_ARGS adds configure options (CI turns warnings into errors).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=run
case "${1:-}" in
  "") ;;
  --test) mode=test ;;
  *) echo "usage: scripts/setup.sh [--test]" >&2; exit 2 ;;
esac

# Building and running: the compiler and CMake, SDL2 and Xlib for the window, libpng
# and giflib for screenshots and recordings, FFmpeg's libraries for the
# video recordings, python3 for the asset tools' configure step, libchafa
# and zlib for the terminal player's pictures, libimagequant and libjpeg
# for the maker's picture importer (a group's own title picture: JPEG
# decoding, and quantising to the DAC's 234 colours at 6 bits), nasm for
# the DOS template intro-make fills (built with the programs, g++ -m16).
packages=(
  build-essential cmake ninja-build pkg-config python3 nasm
  libsdl2-dev libx11-dev libpng-dev libgif-dev
  libavformat-dev libavcodec-dev libavutil-dev
  libchafa-dev zlib1g-dev
  libimagequant-dev libjpeg-dev
)
# Testing: GoogleTest and Google Benchmark, the X server and tools that
# drive the real window, tmux and xterm for the terminal player, giflib's,
# FFmpeg's and ImageMagick's tools, hyperfine for the video benchmark,
# DOSBox for the DOS build, ansilove for the SAUCE file, help2man
# and desktop-file-utils for the installed files, file and dpkg-dev for
# cpack's scan of the .deb's dependencies and lintian to check the .deb,
# emscripten (with node-acorn, which its tools need) and chromium for the
# web page and its browser test, unzip for that test's look into the page's
# DOS download, with node and npm (only where none is on the PATH: they may
# come from elsewhere than Debian); clang and its runtime libraries
# (libFuzzer, the sanitizers) for the fuzz targets.
if [[ $mode == test ]]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    giflib-tools ffmpeg hyperfine xvfb xdotool x11-utils imagemagick tmux xterm
    ansilove dosbox help2man desktop-file-utils file dpkg-dev lintian
    emscripten node-acorn chromium unzip
    clang libclang-rt-dev
  )
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi
# shellcheck source=install_packages.sh
. scripts/install_packages.sh
install_packages "${packages[@]}"

# The page test's npm packages (puppeteer-core, axe-core, lighthouse,
# pngjs), exactly as the lockfile in tests/web/ pins them, again whenever it
# changed. No package's install scripts run (tests/web/.npmrc), so no tool
# fetches a browser: the test drives Debian's chromium.
if [[ $mode == test ]]; then
  web=tests/web
  if ! cmp -s "$web/package-lock.json" "$web/node_modules/.installed-lock.json"; then
    echo "Installing the page test's npm packages (tests/web)"
    (cd "$web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    cp "$web/package-lock.json" "$web/node_modules/.installed-lock.json"
  fi
fi

if [[ $mode == test ]]; then
  # INTRO.EXE and the page on, whatever a tree configured before their
  # tools were installed decided: the tests play both.
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DINTRO_BUILD_TESTS=ON -DINTRO_BUILD_BENCH=ON -DINTRO_BUILD_DOS=ON -DINTRO_BUILD_WEB=ON \
    ${INTRO_CMAKE_ARGS:-} >/dev/null
  cmake --build build
else
  # A tree the test command has configured keeps its tests; a new one
  # leaves out what needs the test packages.
  if [[ -f build/CMakeCache.txt ]]; then
    cmake -S . -B build ${INTRO_CMAKE_ARGS:-} >/dev/null
  else
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DINTRO_BUILD_TESTS=OFF -DINTRO_BUILD_BENCH=OFF ${INTRO_CMAKE_ARGS:-} >/dev/null
  fi
  cmake --build build --target intro intro-term intro-capture
fi
