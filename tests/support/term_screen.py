#!/usr/bin/env python3
"""intro-term on a pty, read as a small terminal would: the cells the
escapes draw (cursor moves, SGR colours in 24-bit, 256 and 16 colours,
UTF-8 characters, clears) and the kitty graphics images they transmit.

  term_screen.py run PLAYER COLUMNS ROWS OUT [ARG...]
      Runs PLAYER (with ARG) on a COLUMNS x ROWS pty until it has drawn
      nothing for 1.5 s after its first picture (the first key wait), then
      ends it with SIGTERM. Writes OUT.raw (every byte), OUT.pane (the cells
      at the wait as tmux's capture-pane -e would give them) and, when the
      output held kitty images, OUT.rgb (the last image's pixels) and
      OUT.kitty (its width, height, columns, rows, column, row; iTerm2
      inline images are taken the same way). Prints
      the bytes and CPU seconds the run took.
  term_screen.py second PLAYER COLUMNS ROWS OUT [ARG...]
      The same up to the second key wait (one space pressed at the first).
  term_screen.py whole PLAYER COLUMNS ROWS OUT [ARG...]
      The same, for a whole run: a space is pressed each time the player
      has drawn nothing for 1.5 s (the two key waits), until it exits (give
      it --exit); OUT.raw and the figures as above.
  term_screen.py render PANE PPM
      Draws PANE's cells as a terminal with 8x16 cells would (block
      elements as their shapes) into the PPM image PPM.
The environment is passed on as it is (TERM, COLORTERM)."""
import base64
import os
import pty
import re
import resource
import select
import signal
import struct
import subprocess
import sys
import termios
import fcntl
import time
import zlib

ANSI16 = [(0, 0, 0), (170, 0, 0), (0, 170, 0), (170, 85, 0), (0, 0, 170), (170, 0, 170), (0, 170, 170),
          (170, 170, 170), (85, 85, 85), (255, 85, 85), (85, 255, 85), (255, 255, 85), (85, 85, 255),
          (255, 85, 255), (85, 255, 255), (255, 255, 255)]
CUBE = (0, 95, 135, 175, 215, 255)


def palette(i):
    if i < 16:
        return ANSI16[i]
    if i >= 232:
        return (8 + 10 * (i - 232),) * 3
    c = i - 16
    return (CUBE[c // 36], CUBE[c // 6 % 6], CUBE[c % 6])


class Screen:
    def __init__(self, columns, rows):
        self.columns, self.rows = columns, rows
        self.clear()
        self.x = self.y = 0
        self.fg, self.bg = 7, 0  # ANSI indices or RGB tuples
        self.bold = self.blink = False
        self.sgr = set()  # every SGR parameter seen
        self.images = []  # (keys, pixels) of each complete kitty image
        self._kitty_keys, self._kitty_data = None, b""

    def clear(self):
        self.cells = [[(" ", (192, 192, 192), (0, 0, 0)) for _ in range(self.columns)] for _ in range(self.rows)]

    def colour(self, c, bright):
        if isinstance(c, tuple):
            return c
        return ANSI16[c + (8 if bright and c < 8 else 0)]

    def put(self, ch):
        if 0 <= self.y < self.rows and 0 <= self.x < self.columns:
            self.cells[self.y][self.x] = (ch, self.colour(self.fg, self.bold), self.colour(self.bg, self.blink))
        self.x += 1

    def apply_sgr(self, params):
        p = [int(v) if v else 0 for v in re.split("[;:]", params)] if params else [0]
        i = 0
        while i < len(p):
            v = p[i]
            self.sgr.add(v)
            if v == 0:
                self.fg, self.bg, self.bold, self.blink = 7, 0, False, False
            elif v == 1:
                self.bold = True
            elif v == 22:
                self.bold = False
            elif v == 5:
                self.blink = True
            elif v == 25:
                self.blink = False
            elif 30 <= v <= 37:
                self.fg = v - 30
            elif 40 <= v <= 47:
                self.bg = v - 40
            elif 90 <= v <= 97:
                self.fg = v - 90 + 8
            elif 100 <= v <= 107:
                self.bg = v - 100 + 8
            elif v in (38, 48) and i + 1 < len(p):
                if p[i + 1] == 2:
                    c = tuple(p[i + 2:i + 5])
                    i += 4
                else:
                    c = palette(p[i + 2])
                    i += 2
                if v == 38:
                    self.fg = c
                else:
                    self.bg = c
            i += 1

    def kitty(self, body):
        keys, _, payload = body.partition(b";")
        fields = dict(kv.split(b"=", 1) for kv in keys.split(b",") if b"=" in kv)
        if self._kitty_keys is None:
            if fields.get(b"a") not in (b"T", b"t"):
                return
            self._kitty_keys, self._kitty_data = fields, b""
        self._kitty_data += payload
        if fields.get(b"m", b"0") == b"0":
            k = self._kitty_keys
            data = base64.b64decode(self._kitty_data)
            if k.get(b"o") == b"z":
                data = zlib.decompress(data)
            self.images.append(({key.decode(): v.decode() for key, v in k.items()}, data, (self.x, self.y)))
            self._kitty_keys = None

    def iterm(self, body):
        """An iTerm2 inline image: its keys and the PNG, decoded (filter 0
        rows, as intro-term writes them) into the kitty images' list."""
        keys, _, payload = body.partition(b":")
        fields = dict(kv.split(b"=", 1) for kv in keys.split(b";") if b"=" in kv)
        png = base64.b64decode(payload)
        at, idat, width, height = 8, b"", 0, 0
        while at < len(png):
            length = struct.unpack(">I", png[at:at + 4])[0]
            kind, data = png[at + 4:at + 8], png[at + 8:at + 8 + length]
            if zlib.crc32(kind + data) & 0xFFFFFFFF != struct.unpack(">I", png[at + 8 + length:at + 12 + length])[0]:
                raise ValueError("a PNG chunk's CRC is wrong")
            if kind == b"IHDR":
                width, height = struct.unpack(">II", data[:8])
            elif kind == b"IDAT":
                idat += data
            at += 12 + length
        raw = zlib.decompress(idat)
        stride = 1 + 3 * width
        if any(raw[y * stride] != 0 for y in range(height)):
            raise ValueError("a PNG row with a filter")
        pixels = b"".join(raw[y * stride + 1:(y + 1) * stride] for y in range(height))
        keys = {"s": str(width), "v": str(height), "c": fields.get(b"width", b"").decode(),
                "r": fields.get(b"height", b"").decode()}
        self.images.append((keys, pixels, (self.x, self.y)))

    def feed(self, data):
        text = data
        i = 0
        n = len(text)
        while i < n:
            b = text[i]
            if b == 0x1B:
                if i + 1 >= n:
                    return text[i:]
                if text.startswith(b"\x1b]", i):  # OSC, to BEL: an iTerm2 image
                    end = text.find(b"\x07", i)
                    if end < 0:
                        return text[i:]
                    if text.startswith(b"\x1b]1337;File=", i):
                        self.iterm(text[i + 14:end])
                    i = end + 1
                    continue
                if text.startswith(b"\x1b_", i) or text.startswith(b"\x1bP", i):
                    end = text.find(b"\x1b\\", i)
                    if end < 0:
                        return text[i:]
                    if text[i + 1:i + 3] == b"_G":
                        self.kitty(text[i + 3:end])
                    i = end + 2
                    continue
                if text.startswith(b"\x1b[", i):
                    m = re.compile(rb"\x1b\[([0-9;:?<=> ]*)([@-~])").match(text, i)
                    if not m:
                        return text[i:]
                    params, final = m.group(1).decode(), m.group(2)
                    if final == b"m":
                        self.apply_sgr(params)
                    elif final == b"H":
                        parts = [int(v) if v else 1 for v in params.split(";")] if params else [1, 1]
                        self.y, self.x = parts[0] - 1, (parts[1] if len(parts) > 1 else 1) - 1
                    elif final == b"J" and params == "2":
                        self.clear()
                    i = m.end()
                    continue
                i += 2
                continue
            if b < 0x20:
                i += 1
                continue
            length = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
            if i + length > n:
                return text[i:]
            self.put(text[i:i + length].decode("utf-8", "replace"))
            i += length
        return b""

    def pane(self):
        """The cells as capture-pane -e writes them: SGR 38;2/48;2 per cell."""
        lines = []
        for row in self.cells:
            out = []
            for ch, fg, bg in row:
                out.append("\x1b[38;2;%d;%d;%dm\x1b[48;2;%d;%d;%dm%s" % (fg + bg + (ch,)))
            lines.append("".join(out) + "\x1b[0m")
        return "\n".join(lines) + "\n"


def run(player, columns, rows, out, args, whole=False, presses=0):
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    started = time.monotonic()
    proc = subprocess.Popen([player] + args, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    os.close(slave)
    screen = Screen(columns, rows)
    raw = bytearray()
    pending = b""
    last = time.monotonic()
    seen_picture = False
    while time.monotonic() - started < 60:
        ready = select.select([master], [], [], 0.1)[0]
        if ready:
            try:
                chunk = os.read(master, 1 << 16)
            except OSError:
                break
            raw += chunk
            pending = screen.feed(pending + chunk)
            last = time.monotonic()
        elif seen_picture and time.monotonic() - last > 1.5:
            if not whole and presses == 0:
                break
            presses -= 1
            if proc.poll() is not None:
                break
            os.write(master, b" ")
            last = time.monotonic()
        if whole and proc.poll() is not None and not ready:
            break
        # The picture: a kitty image, or anything after 3 s of the run.
        seen_picture = seen_picture or bool(screen.images) or time.monotonic() - started > 4
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
    try:
        while select.select([master], [], [], 0.5)[0]:
            chunk = os.read(master, 1 << 16)
            if not chunk:
                break
            raw += chunk
    except OSError:
        pass
    proc.wait()
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    with open(out + ".raw", "wb") as f:
        f.write(raw)
    with open(out + ".pane", "w", encoding="utf-8") as f:
        f.write(screen.pane())
    if screen.images:
        keys, pixels, at = screen.images[-1]
        with open(out + ".rgb", "wb") as f:
            f.write(pixels)
        with open(out + ".kitty", "w") as f:
            f.write("%s %s %s %s %d %d %d\n" % (keys.get("s"), keys.get("v"), keys.get("c"), keys.get("r"),
                                                 at[0], at[1], len(screen.images)))
    with open(out + ".sgr", "w") as f:
        f.write(" ".join(str(v) for v in sorted(screen.sgr)) + "\n")
    print("bytes %d cpu %.2f exit %d" % (len(raw), usage.ru_utime + usage.ru_stime, proc.returncode))


def render(pane, ppm):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import pane_cells
    rows = pane_cells.read_pane(pane)
    columns = max(len(r) for r in rows)
    out = bytearray()
    for y in range(len(rows) * 16):
        for x in range(columns * 8):
            out += bytes(pane_cells.dot(rows, x, y // 2))
    with open(ppm, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (columns * 8, len(rows) * 16) + out)


if __name__ == "__main__":
    if sys.argv[1] == "render":
        render(sys.argv[2], sys.argv[3])
    if sys.argv[1] in ("run", "whole", "second"):
        run(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], sys.argv[6:], sys.argv[1] == "whole",
            1 if sys.argv[1] == "second" else 0)
