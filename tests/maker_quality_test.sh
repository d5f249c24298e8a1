#!/usr/bin/env bash
# The maker's picture quality beside ImageMagick's own quantiser: the
# table of bench/maker_quality.sh, failing where the maker's is worse.
# Skipped (77) without ImageMagick.
#   maker_quality_test.sh bench/maker_quality.sh build/maker/maker-quality
set -euo pipefail
command -v convert >/dev/null 2>&1 && command -v identify >/dev/null 2>&1 || { echo "no ImageMagick: skipped"; exit 77; }
"$1" "$2" --check
