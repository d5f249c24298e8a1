#!/usr/bin/env bash
# The maker's picture quality beside ImageMagick's own quantiser: the
# table of bench/maker_quality.sh, failing where the maker's is worse.
# Skipped without ImageMagick.
#   maker_quality_test.sh bench/maker_quality.sh build/maker/maker-quality
# shellcheck source=support/test_lib.sh
. "$(dirname "$0")/support/test_lib.sh"
set -eo pipefail
need imagemagick convert identify
"$1" "$2" --check
