#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those
# missing) and configures and builds the project in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev libsdl2-dev libgif-dev giflib-tools
  xvfb xdotool x11-utils imagemagick tmux
  ansilove nasm dosbox python3
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# INTRO_CMAKE_ARGS adds configure options (CI turns warnings into errors).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${INTRO_CMAKE_ARGS:-} >/dev/null
cmake --build build
