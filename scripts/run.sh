#!/usr/bin/env bash
# Sets up, builds and plays the intro in a desktop window. The program runs
# in the directory this was started from, so Ctrl+F5's screenshots land
# there; the arguments go to it (scripts/run.sh --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" >&2
exec "$root/build/apps/intro" "$@"
