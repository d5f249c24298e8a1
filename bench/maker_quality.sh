#!/usr/bin/env bash
# The maker's picture importer beside ImageMagick's own 234-colour
# quantiser with Floyd-Steinberg dithering, on the same pictures: quality as
# CIELAB PSNR in dB against the source scaled to 320x200, and the time to
# make the title from a 4000x3000 photo. Prints Markdown tables for
# docs/make-your-own-quality.md.
#   bench/maker_quality.sh build/maker/maker-quality [--check]
# With --check, only the quality table, and a failure when the maker's
# picture is further from the source than ImageMagick's on any of them.
# Needs ImageMagick's convert and hyperfine (scripts/setup.sh --test).
set -euo pipefail
tool=$(realpath "$1")
check=${2:-}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The pictures, all made here so every run measures the same: fractal
# clouds as a stand-in for a photo's texture, ImageMagick's built-in photo
# and drawings, smooth gradients, and the intro's own title.
convert -seed 7 -size 4000x3000 plasma:fractal -blur 0x2 -quality 92 photo.jpg
convert -seed 3 -size 640x480 plasma:fractal clouds.png
convert rose: -resize 640x420 rose.png
convert wizard: wizard.png
convert logo: logo.png
convert -size 640x480 gradient:navy-orange -swirl 120 swirl.png
convert "$root/assets/title.png" -type TrueColor title.png
pictures=(photo.jpg clouds.png rose.png wizard.png logo.png swirl.png title.png)
worse=0

echo "| Picture | Source size | maker (6-bit DAC) | ImageMagick -colors 234 -dither FloydSteinberg | Difference |"
echo "|---|---|---|---|---|"
for p in "${pictures[@]}"; do
  # Both quantise the same 320x200 picture; the maker's is then held to 6
  # bits a component, ImageMagick's keeps 8.
  convert "$p" -resize '320x200!' -type TrueColor "ref-$p.png"
  "$tool" make "ref-$p.png" "mine-$p.png" stretch
  convert "ref-$p.png" -dither FloydSteinberg -colors 234 "im-$p.png"
  mine=$("$tool" psnr "ref-$p.png" "mine-$p.png")
  im=$("$tool" psnr "ref-$p.png" "im-$p.png")
  size=$(identify -format '%wx%h' "$p")
  if [[ $check == --check ]] && ! awk -v a="$mine" -v b="$im" 'BEGIN { exit !(a >= b) }'; then
    echo "FAIL: $p: the maker's $mine dB is below ImageMagick's $im dB" >&2
    worse=1
  fi
  echo "| $p | $size | $mine dB | $im dB | $(awk -v a="$mine" -v b="$im" 'BEGIN { if (a == b) print "none (both exact)"; else printf "%+.2f dB", a - b }') |"
done
if [[ $check == --check ]]; then
  exit $worse
fi
echo
echo "Time to make the title from the 4000x3000 photo (JPEG, $(stat -c %s photo.jpg) bytes), letterboxed:"
echo
hyperfine --warmup 1 --runs 5 --export-markdown times.md \
  -n "maker-quality make" "$tool make photo.jpg out-mine.png" \
  -n "convert -resize 320x200 -dither FloydSteinberg -colors 234" \
  "convert photo.jpg -resize 320x200 -dither FloydSteinberg -colors 234 out-im.png" >/dev/null
cat times.md
