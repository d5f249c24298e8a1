#!/usr/bin/env bash
# Sets up, builds and plays the intro in a desktop window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/apps/intro "$@"
