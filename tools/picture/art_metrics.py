#!/usr/bin/env python3
"""Craft measures of the title picture (assets/title.png or a given indexed
PNG), the ones a finished piece has to meet beyond its fixed counts:

  - the lower part (rows 51-199) is black only around the corridor's far
    end, columns 100-219: everywhere else the walls, ceiling and floor fade
    down their ramps instead of being cut off;
  - little pepper: at most 1 % of the stone pixels (walls, ceiling, floor)
    and 5 % of the red letters' pixels differ from all eight neighbours,
    so surfaces read as bands and deliberate clusters, not noise.

Prints each measure; exits 1 when one is missed.

Usage: art_metrics.py [FILE.png]
"""

import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
W, H = 320, 200

BLACK_ROWS = range(51, 200)
BLACK_COLUMNS = range(100, 220)
WALL_PEPPER_LIMIT = 0.01
RED_PEPPER_LIMIT = 0.05


def read_indexed_png(path):
    """Pixels (a bytes of W*H indices) of an 8-bit indexed, non-interlaced PNG."""
    data = Path(path).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert (width, height, depth, colour, interlace) == (W, H, 8, 3, 0), f"{path}: not a 320x200 indexed PNG"
    raw = zlib.decompress(idat)
    out = bytearray(W * H)
    prev = bytearray(W)
    for y in range(H):
        kind = raw[y * (W + 1)]
        line = bytearray(raw[y * (W + 1) + 1:(y + 1) * (W + 1)])
        for x in range(W):
            a = line[x - 1] if x else 0
            b = prev[x]
            c = prev[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out[y * W:(y + 1) * W] = line
        prev = line
    return bytes(out)


def is_red_letter(p):
    # The pale-to-deep and pure reds, apart from the four darkest, which are
    # kept for the shadow the letters cast.
    return p == 39 or 41 <= p <= 89


def is_stone(p):
    return p != 0 and not (p == 39 or 41 <= p <= 93) and not (113 <= p <= 161 or 189 <= p <= 210) \
        and p not in (163, 176)


def lonely(pixels, x, y):
    """True when the pixel differs from every one of its (up to eight) neighbours."""
    p = pixels[x + W * y]
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            nx, ny = x + dx, y + dy
            if (dx or dy) and 0 <= nx < W and 0 <= ny < H and pixels[nx + W * ny] == p:
                return False
    return True


def measure(pixels):
    stray_black = [(x, y) for y in BLACK_ROWS for x in range(W)
                   if x not in BLACK_COLUMNS and pixels[x + W * y] == 0]
    counts = {"stone": [0, 0], "red": [0, 0]}
    for y in range(H):
        for x in range(W):
            p = pixels[x + W * y]
            kind = "red" if is_red_letter(p) else "stone" if is_stone(p) else None
            if kind:
                counts[kind][0] += 1
                counts[kind][1] += lonely(pixels, x, y)
    return stray_black, counts


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else ROOT / "assets/title.png"
    pixels = read_indexed_png(path)
    stray_black, counts = measure(pixels)
    ok = True
    print(f"black pixels in rows 51-199 outside columns 100-219: {len(stray_black)}"
          + (f" (first at {stray_black[0]})" if stray_black else ""))
    ok &= not stray_black
    for kind, limit in (("stone", WALL_PEPPER_LIMIT), ("red", RED_PEPPER_LIMIT)):
        total, alone = counts[kind]
        share = alone / total if total else 0.0
        print(f"{kind} pixels unlike all eight neighbours: {alone} of {total} ({100 * share:.2f} %,"
              f" at most {100 * limit:.0f} %)")
        ok &= share <= limit
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
