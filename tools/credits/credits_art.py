#!/usr/bin/env python3
"""Credits screen encoder: turns the editable cell grid of the 80x50 credits
screen (assets/credits/credits_screen.txt) and the lines kept byte for byte
(assets/credits/fixed_lines.txt) into the 91 stored console lines of
credits/credits_pieces.cpp, under the line convention of the console writer:

  - every line is followed by CR LF; a row split into several lines ends each
    non-last line with ESC[A and starts each continuation with ESC[nC, n being
    the columns already passed on the row;
  - no cell is drawn twice, nothing goes into column 80, the background is
    black at every line end, and the last line ends with ESC[0m;
  - the 91 lines are 90 distinct pieces: only line 24 repeats line 23, so a
    row that looks like an earlier one is split at other columns;
  - the art lines use exactly the SGR forms listed in ART_FORMS.

Usage:
  credits_art.py encode [--check]   write (or compare) credits_pieces.cpp
  credits_art.py preview FILE.png   draw the grid as a PNG (blocks exact,
                                    letters as plain bars) for a quick look
"""

import argparse
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
GRID = ROOT / "assets/credits/credits_screen.txt"
FIXED = ROOT / "assets/credits/fixed_lines.txt"
OUTPUT = ROOT / "credits/credits_pieces.cpp"

ESC = "\x1b"
COLUMNS = 79          # drawable columns; column 80 stays blank
ROWS = 48             # drawn rows; rows 49 and 50 stay blank
MAX_BYTES = 60

# Lines per screen row, rows 1..48 (91 lines, 43 cursor-ups in all).
LINES_PER_ROW = ([2, 4, 2, 3, 1, 4, 3]            # rows 1-7: the credits box
                 + [2, 1, 1, 1] + [2] * 6 + [3] * 3 + [2] * 10
                 + [1] * 7 + [2] * 8 + [1, 1, 1])
REPEATED_LINE = 24    # the same piece as line 23
ART_FIRST_LINE = 20

# SGR forms the art lines (20-91) use, every one of them.
ART_FORMS = ["0", "0;31", "0;32", "0;33", "1", "1;30;41", "1;32", "1;32;42",
             "1;42", "31", "32", "33", "40", "42"]
ECMA_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


# --- console model -------------------------------------------------------

def apply_sgr(attr, params):
    """PC text attribute after ESC[...m, as the console driver applies it."""
    for p in params:
        if p == 0:
            attr = 0x07
        elif p == 1:
            attr |= 0x08
        elif 30 <= p <= 37:
            attr = (attr & 0xF8) | ECMA_TO_PC[p - 30]
        elif 40 <= p <= 47:
            attr = (attr & 0x8F) | (ECMA_TO_PC[p - 40] << 4)
        else:
            raise ValueError(f"SGR parameter {p} is not in the vocabulary")
    return attr


def tokens(piece):
    """Splits a piece (str, ESC as \\x1b) into ('C', n), ('A',), ('m', params)
    and ('ch', character)."""
    i = 0
    while i < len(piece):
        if piece[i] == ESC:
            assert piece[i + 1] == "[", "ESC not followed by ["
            j = i + 2
            while not piece[j].isalpha():
                j += 1
            body, final = piece[i + 2:j], piece[j]
            if final == "C":
                yield ("C", int(body))
            elif final == "A":
                assert body == "", "cursor-up with a count"
                yield ("A",)
            elif final == "m":
                yield ("m", body)
            else:
                raise ValueError(f"unknown sequence ESC[{body}{final}")
            i = j + 1
        else:
            yield ("ch", piece[i])
            i += 1


class Screen:
    """Cells drawn so far: {(row, col): (char, attr)}, 0-based."""

    def __init__(self):
        self.cells = {}
        self.row = 0
        self.col = 0
        self.attr = 0x07

    def write_line(self, piece):
        for t in tokens(piece):
            if t[0] == "C":
                self.col += t[1]
            elif t[0] == "A":
                assert self.row > 0, "cursor-up on row 1"
                self.row -= 1
            elif t[0] == "m":
                self.attr = apply_sgr(self.attr, [int(p) for p in t[1].split(";")])
            else:
                assert self.col < COLUMNS, "drawing in column 80"
                assert (self.row, self.col) not in self.cells, \
                    f"cell drawn twice at row {self.row + 1} column {self.col + 1}"
                self.cells[(self.row, self.col)] = (t[1], self.attr)
                self.col += 1
        assert self.col <= COLUMNS, "cursor carried past column 79"
        assert self.attr & 0x70 == 0, "background not black at a line end"
        self.row += 1
        self.col = 0


# --- the editable form ----------------------------------------------------

def read_grid():
    """Returns ({(row, col): (char, attr)} of drawn cells, legend)."""
    legend = {}
    glyph_rows, colour_rows = [], []
    for raw in GRID.read_text(encoding="utf-8").splitlines():
        if raw.startswith("#") or not raw.strip():
            continue
        if raw.startswith("colour "):
            _, letter, value = raw.split()[:3]
            legend[letter] = None if value == "--" else int(value, 16)
        elif raw[:2].isdigit():
            glyph_rows.append(raw.split("|")[1])
        elif raw.startswith("   |"):
            colour_rows.append(raw.split("|")[1])
        else:
            raise ValueError(f"unreadable grid line: {raw!r}")
    assert len(glyph_rows) == ROWS and len(colour_rows) == ROWS
    cells = {}
    for r, (g, c) in enumerate(zip(glyph_rows, colour_rows)):
        assert len(g) == COLUMNS and len(c) == COLUMNS, f"row {r + 1} width"
        for col, (ch, letter) in enumerate(zip(g, c)):
            attr = legend[letter]
            if attr is None:
                assert ch == " ", f"untouched cell with a glyph at {r + 1},{col + 1}"
            else:
                cells[(r, col)] = (ch, attr)
    return cells, legend


def read_fixed():
    fixed = {}
    for raw in FIXED.read_text(encoding="utf-8").splitlines():
        if raw.startswith("#") or not raw.strip():
            continue
        number, piece = raw[:2], raw[3:]
        fixed[int(number)] = piece.replace("␛", ESC)
    return fixed


# --- encoding -------------------------------------------------------------

def sgr_path(attr, target):
    """Shortest run of ART_FORMS sequences taking attr to target."""
    best = None
    for a in ART_FORMS:
        step = apply_sgr(attr, [int(p) for p in a.split(";")])
        if step == target:
            cand = [a]
        else:
            cand = None
            for b in ART_FORMS:
                if apply_sgr(step, [int(p) for p in b.split(";")]) == target:
                    if cand is None or len(b) < len(cand[1]):
                        cand = [a, b]
        if cand and (best is None or cost(cand) < cost(best)):
            best = cand
    if best is None:
        raise ValueError(f"no SGR path from {attr:02X}h to {target:02X}h")
    return "".join(f"{ESC}[{p}m" for p in best)


def cost(forms):
    return sum(len(f) + 3 for f in forms)


def encode_span(cells, row, start, stop, attr, first, last):
    """One piece drawing row's cells in columns [start, stop); returns
    (piece, attribute at its end)."""
    out = [] if first else [f"{ESC}[{start}C"]
    skip = 0
    for col in range(start, stop):
        cell = cells.get((row, col))
        if cell is None:
            skip += 1
            continue
        if skip:
            out.append(f"{ESC}[{skip}C")
            skip = 0
        ch, want = cell
        if want != attr:
            out.append(sgr_path(attr, want))
            attr = want
        out.append(ch)
    if skip and not last:
        out.append(f"{ESC}[{skip}C")
    if attr & 0x70:
        out.append(sgr_path(attr, attr & 0x8F))
        attr &= 0x8F
    if not last:
        out.append(f"{ESC}[A")
    return "".join(out), attr


def piece_bytes(piece):
    return len(piece.encode("cp437"))


def encode_row(cells, row, count, attr, used):
    drawn = [c for c in range(COLUMNS) if (row, c) in cells]
    if count == 1:
        cuts_options = [()]
    elif count == 2:
        cuts_options = [(b,) for b in drawn[1:]]
    else:
        cuts_options = [(b, c) for i, b in enumerate(drawn[1:], 1)
                        for c in drawn[i + 1:]]
    best = None
    for cuts in cuts_options:
        bounds = [0, *cuts, COLUMNS]
        pieces, a = [], attr
        for i in range(count):
            p, a = encode_span(cells, row, bounds[i], bounds[i + 1], a,
                               i == 0, i == count - 1)
            pieces.append(p)
        if len(set(pieces)) < count or used.intersection(pieces):
            continue
        worst = max(piece_bytes(p) for p in pieces)
        if best is None or worst < best[0]:
            best = (worst, pieces, a)
    if best is None or best[0] > MAX_BYTES:
        raise ValueError(f"row {row + 1} does not fit {count} lines of {MAX_BYTES} bytes "
                         "that repeat no earlier line")
    return best[1], best[2]


def encode_all():
    cells, _ = read_grid()
    fixed = read_fixed()
    lines = []
    attr = 0x07
    for row, count in enumerate(LINES_PER_ROW):
        numbers = range(len(lines) + 1, len(lines) + count + 1)
        if all(n in fixed or n == REPEATED_LINE for n in numbers):
            for n in numbers:
                lines.append(fixed[23] if n == REPEATED_LINE else fixed[n])
            for n in numbers:
                for t in tokens(lines[n - 1]):
                    if t[0] == "m":
                        attr = apply_sgr(attr, [int(p) for p in t[1].split(";")])
        else:
            assert not any(n in fixed for n in numbers), f"row {row + 1} half fixed"
            pieces, attr = encode_row(cells, row, count, attr, set(lines))
            lines.extend(pieces)
    assert len(lines) == 91
    if attr != 0x07:
        lines[-1] += f"{ESC}[0m"
    check(lines, cells)
    return lines


def check(lines, cells):
    """Writes the lines on a blank screen and holds them against the grid."""
    screen = Screen()
    for number, piece in enumerate(lines, 1):
        assert piece_bytes(piece) <= MAX_BYTES, f"line {number} too long"
        if number >= ART_FIRST_LINE:
            for t in tokens(piece):
                assert t[0] != "m" or t[1] in ART_FORMS, \
                    f"line {number}: SGR form {t[1]} not allowed in the art"
        screen.write_line(piece)
    assert screen.row == ROWS, "cursor does not end on row 49"
    repeats = [n for n in range(2, len(lines) + 1) if lines[n - 1] in lines[:n - 1]]
    assert repeats == [REPEATED_LINE] and lines[REPEATED_LINE - 1] == lines[REPEATED_LINE - 2], \
        f"lines repeating an earlier one: {repeats}"
    assert lines[-1].endswith(f"{ESC}[0m")
    used = {t[1] for piece in lines[ART_FIRST_LINE - 1:] for t in tokens(piece) if t[0] == "m"}
    assert used == set(ART_FORMS), f"art lines leave unused: {sorted(set(ART_FORMS) - used)}"
    for key in set(cells) | set(screen.cells):
        assert screen.cells.get(key) == cells.get(key), \
            f"row {key[0] + 1} column {key[1] + 1}: lines draw " \
            f"{screen.cells.get(key)}, grid holds {cells.get(key)}"


# --- output ---------------------------------------------------------------

HEADER = """\
// The stored credits screen: 91 console lines (90 distinct pieces) of code
// page 437 text with ANSI escapes that draw the 80x50 credits screen when
// written in order on a blank screen, each followed by CR LF.
//
// Generated by tools/credits/credits_art.py from assets/credits/; edit the
// grid there and regenerate rather than editing these bytes.
#include "credits/credits_pieces.h"

#include <stdint.h>

#include "platform/forbidden.h"

namespace {

"""


def c_literal(piece):
    data = piece.encode("cp437")
    return "".join(chr(b) if 32 <= b < 127 and chr(b) not in '"\\?' else f"\\{b:03o}"
                   for b in data)


def render_cpp(lines):
    out = [HEADER]
    distinct = [p for n, p in enumerate(lines, 1) if n != REPEATED_LINE]
    for i, piece in enumerate(distinct):
        number = i + 1 if i + 1 < REPEATED_LINE else i + 2
        shown = piece.replace(ESC, "␛")
        label = "lines 23 and 24" if number == 23 else f"line {number}"
        out.append(f"// {label}: {shown}\n")
        out.append(f'const uint8_t kBytes{i:02d}[] = "{c_literal(piece)}";\n')
    out.append("\nconst CreditsPiece kPieces[] = {\n")
    for i in range(len(distinct)):
        out.append(f"    {{kBytes{i:02d}, sizeof kBytes{i:02d} - 1}},\n")
    out.append("};\n\n}  // namespace\n\n")
    out.append("const CreditsPiece* const creditsPieces[kCreditsLineCount] = {\n")
    for n in range(1, 92):
        index = n - 1 if n < REPEATED_LINE else n - 2
        out.append(f"    &kPieces[{index}],\n")
    out.append("};\n")
    return "".join(out)


# --- preview --------------------------------------------------------------

PC_RGB = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0),
          (170, 0, 170), (170, 85, 0), (170, 170, 170), (85, 85, 85),
          (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
          (255, 85, 255), (255, 255, 85), (255, 255, 255)]


def glyph_mask(ch, x, y):
    """Foreground coverage of an 8x8 cell for the block glyphs; letters and
    frame lines are shown as plain bars."""
    if ch == "█":
        return True
    if ch == "▀":
        return y < 4
    if ch == "▄":
        return y >= 4
    if ch == "▌":
        return x < 4
    if ch == "▐":
        return x >= 4
    if ch == "░":
        return (x + 2 * y) % 4 == 0
    if ch == "▒":
        return (x + y) % 2 == 0
    if ch == "▓":
        return (x + 2 * y) % 4 != 0
    if ch == " ":
        return False
    if ch in "─┌┐└┘":
        return y == 3 and (ch == "─" or (ch in "┌└" and x >= 3) or (ch in "┐┘" and x <= 3)) \
            or x == 3 and ((ch in "┌┐" and y >= 3) or (ch in "└┘" and y <= 3))
    if ch == "│":
        return x == 3
    return 1 <= x <= 5 and 1 <= y <= 6 and (x + y) % 3 != 0


def write_png(path, cells):
    width, height = 80 * 8, 50 * 8
    rows = []
    for py in range(height):
        line = bytearray([0])
        for px in range(width):
            cell = cells.get((py // 8, px // 8))
            if cell is None:
                rgb = PC_RGB[0]
            else:
                ch, attr = cell
                fg, bg = attr & 0x0F, (attr >> 4) & 0x07
                rgb = PC_RGB[fg] if glyph_mask(ch, px % 8, py % 8) else PC_RGB[bg]
            line += bytes(rgb)
        rows.append(bytes(line))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + \
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) \
        + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    Path(path).write_bytes(png)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    enc = sub.add_parser("encode")
    enc.add_argument("--check", action="store_true",
                     help="compare with the stored file instead of writing it")
    pre = sub.add_parser("preview")
    pre.add_argument("png")
    args = parser.parse_args()
    if args.command == "preview":
        write_png(args.png, read_grid()[0])
        return 0
    text = render_cpp(encode_all())
    if args.check:
        if OUTPUT.read_text(encoding="utf-8") != text:
            print(f"{OUTPUT} differs from the grid; run: {sys.argv[0]} encode",
                  file=sys.stderr)
            return 1
        return 0
    OUTPUT.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
