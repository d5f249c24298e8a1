#!/usr/bin/env python3
"""Reads a tmux pane captured with escapes (capture-pane -p -e -N) as a grid
of cells (character, foreground, background; 24-bit values, or the xterm
value of a 256-colour palette entry) and compares it with the headless
recorder's dump of the same moment (vram.bin, dac.bin).

  pane_cells.py picture PANE DUMPDIR COLUMN ROW COLUMNS ROWS [LEVELS]
      The mode-13h picture as block symbols in that area (0-based): only
      block elements and spaces there, black around it, and the mean colour
      of each of 60 blocks of the picture within LEVELS (default 6) of the
      same block of the 320x200 frame in the DAC's colours.
  pane_cells.py quality PANE DUMPDIR COLUMN ROW COLUMNS ROWS MINCOLOURS MAXERROR [PANE24]
      The same picture measured: how many distinct colours its cells use
      (at least MINCOLOURS), the mean RGB distance of each cell's mean
      colour from the frame's under it, or from the same cell's of PANE24
      when given (at most MAXERROR), and the PSNR of the cells drawn as 8x8
      dots against the frame; all printed.
  pane_cells.py palette PANE256 PANE24
      The same screen in 256 colours and in 24-bit colours: the same
      characters, and each colour of PANE256 the entry of the 256-colour
      palette (its cube and greys) nearest to PANE24's.
  pane_cells.py text PANE DUMPDIR COLUMN ROW
      The text screen cell for cell from (COLUMN, ROW): the character as
      code page 437 (Python's own codec), the colours through the VGA's
      default text attribute palette and the DAC.
Exit status 1 with the differences on stdout when they do not match.
"""
import re
import sys

SGR = re.compile(r"\x1b\[([0-9;:]*)m")
DEFAULT_FG = (192, 192, 192)
DEFAULT_BG = (0, 0, 0)
# The attribute controller after a text mode set: colour -> DAC entry.
TEXT_ATTRIBUTE_PALETTE = [0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                          0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F]
# Code page 437's pictures in the control range, which Python's codec maps
# to the controls themselves.
CP437_LOW = ("\u0020\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c"
             "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc")


class PaletteEntry(tuple):
    """A colour sent as an entry of the 256-colour palette: its xterm value,
    and the entry itself in .entry."""

    CUBE = (0, 95, 135, 175, 215, 255)

    def __new__(cls, index):
        if 16 <= index < 232:
            c = index - 16
            value = (cls.CUBE[c // 36], cls.CUBE[c // 6 % 6], cls.CUBE[c % 6])
        elif index >= 232:
            value = (8 + 10 * (index - 232),) * 3
        else:
            value = (-1, -1, -1)  # a system colour: the terminal theme's
        entry = super().__new__(cls, value)
        entry.entry = index
        return entry


NEAREST = {}


def nearest_entry(colour):
    """The cube or grey entry nearest to a 24-bit colour (first of a tie)."""
    if colour not in NEAREST:
        def distance(i):
            return sum((a - b) ** 2 for a, b in zip(colour, PaletteEntry(i)))
        best = min(range(16, 256), key=distance)
        # Ties between entries are either's to take.
        NEAREST[colour] = {i for i in range(16, 256) if distance(i) == distance(best)}
    return NEAREST[colour]


def check_palette(pane256, pane24):
    rows256, rows24 = read_pane(pane256), read_pane(pane24)
    problems = []
    checked = unknown = 0
    for y in range(max(len(rows256), len(rows24))):
        for x in range(max(len(rows256[y]) if y < len(rows256) else 0, len(rows24[y]) if y < len(rows24) else 0)):
            ch, fg, bg = cell(rows256, x, y)
            ch24, fg24, bg24 = cell(rows24, x, y)
            if ch != ch24:
                problems.append("cell %d,%d: %r in 256 colours, %r in 24-bit" % (x, y, ch, ch24))
                continue
            shown = [("background", bg, bg24)] + ([("foreground", fg, fg24)] if ch != " " else [])
            for what, got, want in shown:
                if want == DEFAULT_BG and got == DEFAULT_BG:
                    continue  # black around the picture, in neither's colours
                checked += 1
                if what == "foreground" and got == DEFAULT_FG:
                    # tmux's capture sometimes leaves out the foreground of
                    # a run that begins with spaces; no palette entry is
                    # this grey, so it is a gap in the capture, not a colour.
                    unknown += 1
                    continue
                index = getattr(got, "entry", None)
                if index is None or index not in nearest_entry(tuple(want)):
                    problems.append("cell %d,%d: %s %s in 256 colours for %s, nearest is entry %s" %
                                    (x, y, what, index if index is not None else got, want,
                                     sorted(nearest_entry(tuple(want)))))
    if checked == 0 or unknown * 20 > checked:
        problems.append("%d of %d colours could not be read from the capture" % (unknown, checked))
    return problems


def read_pane(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    for line in lines:
        fg, bg = DEFAULT_FG, DEFAULT_BG
        cells = []
        i = 0
        while i < len(line):
            m = SGR.match(line, i)
            if m:
                params = [int(p) if p else 0 for p in re.split("[;:]", m.group(1))]
                j = 0
                while j < len(params):
                    p = params[j]
                    if p == 0:
                        fg, bg = DEFAULT_FG, DEFAULT_BG
                    elif p in (38, 48) and j + 4 < len(params) and params[j + 1] == 2:
                        colour = tuple(params[j + 2:j + 5])
                        if p == 38:
                            fg = colour
                        else:
                            bg = colour
                        j += 4
                    elif p in (38, 48) and j + 2 < len(params) and params[j + 1] == 5:
                        colour = PaletteEntry(params[j + 2])
                        if p == 38:
                            fg = colour
                        else:
                            bg = colour
                        j += 2
                    elif p == 39:
                        fg = DEFAULT_FG
                    elif p == 49:
                        bg = DEFAULT_BG
                    j += 1
                i = m.end()
                continue
            if line[i] == "\x1b":  # another control sequence: not a cell
                m = re.compile(r"\x1b[\[\]()][0-9;?]*[A-Za-z]?").match(line, i)
                i = m.end() if m else i + 1
                continue
            cells.append((line[i], fg, bg))
            i += 1
        rows.append(cells)
    return rows


def cell(rows, column, row):
    if row < len(rows) and column < len(rows[row]):
        return rows[row][column]
    return (" ", DEFAULT_FG, DEFAULT_BG)  # trimmed: blank


def scale(v):
    return (v * 255 + 31) // 63


def dac_colours(dump):
    with open(dump + "/dac.bin", "rb") as f:
        dac = f.read()
    return [tuple(scale(dac[3 * i + k]) for k in range(3)) for i in range(256)]


def covers(ch, x, y):
    """Whether block element `ch` covers dot (x, y) of an 8x8 cell; None
    for a character that is no block element."""
    c = ord(ch)
    left, top = x < 4, y < 4
    quadrants = {0x2596: (False, False, True, False), 0x2597: (False, False, False, True),
                 0x2598: (True, False, False, False), 0x2599: (True, False, True, True),
                 0x259A: (True, False, False, True), 0x259B: (True, True, True, False),
                 0x259C: (True, True, False, True), 0x259D: (False, True, False, False),
                 0x259E: (False, True, True, False), 0x259F: (False, True, True, True)}
    if ch == " ":
        return False
    if c == 0x2580:
        return top
    if 0x2581 <= c <= 0x2588:
        return y >= 8 - (c - 0x2580)
    if 0x2589 <= c <= 0x258F:
        return x < 8 - (c - 0x2588)
    if c == 0x2590:
        return not left
    if c == 0x2594:
        return y == 0
    if c == 0x2595:
        return x == 7
    if c in quadrants:
        ul, ur, ll, lr = quadrants[c]
        return (ul if left else ur) if top else (ll if left else lr)
    return None


def dot(rows, x, y):
    """The colour of dot (x, y) of the pane, 8x8 dots a cell."""
    ch, fg, bg = cell(rows, x // 8, y // 8)
    return fg if covers(ch, x % 8, y % 8) else bg


def frame_rgb(dump):
    colours = dac_colours(dump)
    with open(dump + "/vram.bin", "rb") as f:
        frame = f.read()
    return [colours[v] for v in frame[:320 * 200]]


def source_mean(frame, sx0, sx1, sy0, sy1):
    total, n = [0, 0, 0], 0
    for sy in range(sy0, max(sy1, sy0 + 1)):
        for sx in range(sx0, max(sx1, sx0 + 1)):
            colour = frame[sy * 320 + sx]
            for k in range(3):
                total[k] += colour[k]
            n += 1
    return [t / n for t in total]


def cell_mean(rows, x, y):
    ch, fg, bg = cell(rows, x, y)
    share = sum(bool(covers(ch, dx, dy)) for dy in range(8) for dx in range(8)) / 64
    return [fg[k] * share + bg[k] * (1 - share) for k in range(3)]


def measure_picture(pane, dump, column, row, columns, rows_, min_colours, max_error, reference=None):
    rows = read_pane(pane)
    frame = frame_rgb(dump)
    others = read_pane(reference) if reference else None
    used = set()
    error = 0.0
    squared, dots = 0.0, 0
    for y in range(rows_):
        for x in range(columns):
            ch, fg, bg = cell(rows, column + x, row + y)
            used.add(tuple(bg))
            if ch != " ":
                used.add(tuple(fg))
            cover = [covers(ch, dx, dy) for dy in range(8) for dx in range(8)]
            if None in cover:
                return ["cell %d,%d in the picture is %r, not a block element" % (column + x, row + y, ch)], None
            share = sum(cover) / 64
            mean = [fg[k] * share + bg[k] * (1 - share) for k in range(3)]
            if others is not None:
                want = cell_mean(others, column + x, row + y)  # the 24-bit rendering's
            else:
                want = source_mean(frame, 320 * x // columns, 320 * (x + 1) // columns,
                                   200 * y // rows_, 200 * (y + 1) // rows_)
            error += sum((a - b) ** 2 for a, b in zip(mean, want)) ** 0.5
            # The cell's dots against the frame's pixels under each dot.
            for dy in range(8):
                for dx in range(8):
                    seen = fg if cover[dy * 8 + dx] else bg
                    sx = min(319, (8 * x + dx) * 320 // (8 * columns))
                    sy = min(199, (8 * y + dy) * 200 // (8 * rows_))
                    squared += sum((a - b) ** 2 for a, b in zip(seen, frame[sy * 320 + sx]))
                    dots += 3
    error /= columns * rows_
    mse = squared / dots
    psnr = 10 * __import__("math").log10(255 ** 2 / mse) if mse > 0 else 99.0
    print("colours %d, mean cell error %.2f, PSNR %.2f dB" % (len(used), error, psnr))
    problems = []
    if len(used) < min_colours:
        problems.append("only %d distinct colours, not %d" % (len(used), min_colours))
    if error > max_error:
        problems.append("mean cell error %.2f, more than %.2f" % (error, max_error))
    return problems, psnr


def check_picture(pane, dump, column, row, columns, rows_, levels=6):
    rows = read_pane(pane)
    colours = dac_colours(dump)
    with open(dump + "/vram.bin", "rb") as f:
        frame = f.read()
    problems = []
    height = max(len(rows), row + rows_)
    width = max([len(r) for r in rows] + [column + columns])
    for y in range(height):
        for x in range(width):
            ch, fg, bg = cell(rows, x, y)
            inside = column <= x < column + columns and row <= y < row + rows_
            if inside and covers(ch, 0, 0) is None:
                problems.append("cell %d,%d in the picture is %r, not a block element" % (x, y, ch))
            if not inside and (ch != " " or bg != (0, 0, 0)):
                problems.append("cell %d,%d outside the picture is %r on %s, not black" % (x, y, ch, bg))
    # Mean colours of blocks, 10 across and 6 down, in terminal half-pixels
    # and in the frame's pixels: small enough that a picture one cell off
    # its place or stretched by one shows.
    across, down = 10, 6
    for by in range(down):
        for bx in range(across):
            x0, x1 = column + columns * bx // across, column + columns * (bx + 1) // across
            y0, y1 = 8 * rows_ * by // down, 8 * rows_ * (by + 1) // down  # dot rows within the area
            total, n = [0, 0, 0], 0
            for dy in range(y0, y1):
                for dx in range(8 * x0, 8 * x1):
                    colour = dot(rows, dx, 8 * row + dy)
                    for k in range(3):
                        total[k] += colour[k]
                    n += 1
            seen = [t / n for t in total]
            sx0, sx1 = 320 * (x0 - column) // columns, 320 * (x1 - column) // columns
            sy0, sy1 = 200 * y0 // (8 * rows_), 200 * y1 // (8 * rows_)
            total, n = [0, 0, 0], 0
            for sy in range(sy0, sy1):
                for sx in range(sx0, sx1):
                    colour = colours[frame[sy * 320 + sx]]
                    for k in range(3):
                        total[k] += colour[k]
                    n += 1
            wanted = [t / n for t in total]
            if any(abs(a - b) > levels for a, b in zip(seen, wanted)):
                problems.append("block %d,%d: mean colour %s in the pane, %s in the frame" %
                                (bx, by, [round(v) for v in seen], [round(v) for v in wanted]))
    return problems


def check_text(pane, dump, column, row):
    rows = read_pane(pane)
    colours = dac_colours(dump)
    with open(dump + "/vram.bin", "rb") as f:
        cells = f.read()
    with open(dump + "/state.txt") as f:
        state = dict(line.split(" ", 1) for line in f.read().splitlines())
    columns, text_rows = int(state["columns"]), int(state["rows"])
    if state["mode"] != "03" or len(cells) != 2 * columns * text_rows:
        return ["the dump is no text screen"]
    problems = []
    for y in range(text_rows):
        for x in range(columns):
            character, attribute = cells[2 * (y * columns + x)], cells[2 * (y * columns + x) + 1]
            if character < 0x20:
                glyph = CP437_LOW[character]
            elif character == 0x7F:
                glyph = "\u2302"
            else:
                glyph = bytes([character]).decode("cp437")
            fg = colours[TEXT_ATTRIBUTE_PALETTE[attribute & 0x0F]]
            bg = colours[TEXT_ATTRIBUTE_PALETTE[(attribute >> 4) & 0x07]]
            ch, seen_fg, seen_bg = cell(rows, column + x, row + y)
            if ch != glyph or seen_bg != bg or (glyph != " " and seen_fg != fg):
                problems.append("text cell %d,%d: %r %s on %s in the pane, %r %s on %s on the VGA" %
                                (x, y, ch, seen_fg, seen_bg, glyph, fg, bg))
    return problems


def main():
    what, pane, other = sys.argv[1], sys.argv[2], sys.argv[3]
    numbers = [int(a) for a in sys.argv[4:]] if what != "quality" else []
    if what == "picture":
        problems = check_picture(pane, other, *numbers)
    elif what == "quality":
        problems, _ = measure_picture(pane, other, *[int(a) for a in sys.argv[4:8]], int(sys.argv[8]),
                                      float(sys.argv[9]), sys.argv[10] if len(sys.argv) > 10 else None)
    elif what == "palette":
        problems = check_palette(pane, other)
    else:
        problems = check_text(pane, other, *numbers)
    for p in problems[:20]:
        print(p)
    if len(problems) > 20:
        print("... and %d more" % (len(problems) - 20))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
