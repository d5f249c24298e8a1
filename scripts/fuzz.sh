#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/, runs each for a
# bounded time starting from its corpus in fuzz/corpus/, and fails when one
# finds a crash, a leak or a timeout (the input that did it is kept in
# build-fuzz/fuzz-artifacts/). New inputs it finds go to a scratch folder,
# not into the corpus. scripts/setup.sh --test installs clang.
# Usage: scripts/fuzz.sh [SECONDS]   (default: 60 s per target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz
# Each target with the corpus it starts from.
pairs=(ansi_console_fuzz:ansi key_decoder_fuzz:keys capture_options_fuzz:options png_asset_fuzz:png
  command_line_fuzz:prompt picture_import_fuzz:picture credits_import_fuzz:credits made_exe_fuzz:made)
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINTRO_BUILD_FUZZ=ON \
  -DINTRO_BUILD_TESTS=OFF -DINTRO_BUILD_BENCH=OFF -DINTRO_BUILD_WINDOW=OFF \
  -DINTRO_BUILD_DOS=OFF -DINTRO_BUILD_WEB=OFF >/dev/null
cmake --build "$build" ${INTRO_BUILD_JOBS:+-j "$INTRO_BUILD_JOBS"} --target "${pairs[@]%%:*}"
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
for pair in "${pairs[@]}"; do
  target=${pair%%:*}
  corpus=${pair#*:}
  mkdir -p "$scratch/$corpus"
  echo "fuzzing $target for $seconds s from fuzz/corpus/$corpus"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$target-" "$scratch/$corpus" "fuzz/corpus/$corpus" \
      >"$scratch/$target.log" 2>&1; then
    tail -n 40 "$scratch/$target.log"
    echo "FAIL: $target (its input is in $artifacts)"
    failed=1
  else
    grep -E '^stat::number_of_executed_units' "$scratch/$target.log" || true
  fi
done
exit $failed
