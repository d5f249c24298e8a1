#!/usr/bin/env python3
"""intro-term on ptys of every size, from 1x1 to 65535x65535, at start and
by resizes, the terminal read as fast as it writes:
- below 80x50 it refuses at once with exit 1, saying the size;
- from 80x50 up it draws the title picture (as symbols, kitty images or
  sixel, the pixel size of the cells given or not) with its peak memory
  (VmHWM) under 100 MB (not measured in a sanitizer build), and SIGTERM
  ends it within a second with 255;
- its output never moves the cursor past the terminal's last cell, and a
  terminal larger than what a frame draws gets that frame in its middle;
- a terminal shrunk below 80x50 while it runs shows the notice, and grown
  back, the picture again.

Usage: term_sizes_test.py INTRO_TERM. Prints each case's peak memory and
the time the stop took."""
import concurrent.futures
import os
import re
import select
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from pty_player import open_pty, set_size, stop, wait_or_kill  # noqa: E402

# A sanitizer build's shadow memory is no measure of the player's own.
MEMORY_LIMIT_KB = None if os.environ.get("INTRO_SANITIZED") else 100 * 1024
STOP_LIMIT_S = 1.0
PICTURE_S = 4.0  # by then the title picture is on the screen
# A frame is drawn in at most this many cells, at the terminal's centre.
CANVAS = (320, 200)
POSITION = re.compile(rb"\x1b\[(\d+);(\d+)H")


class Pty:
    """A pty of a size, its output read (and kept in part) by a thread."""

    def __init__(self, columns, rows, xpixel=0, ypixel=0):
        self.master, self.slave = open_pty(columns, rows, xpixel, ypixel)
        self.lock = threading.Lock()
        self.bytes = 0
        self.recent = bytearray()  # what came since the last take()
        self.positions = []  # every cursor move's (column, row), 1-based
        self.done = False
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def resize(self, columns, rows, xpixel=0, ypixel=0):
        set_size(self.slave, columns, rows, xpixel, ypixel)

    def _read(self):
        tail = b""
        while not self.done:
            if not select.select([self.master], [], [], 0.1)[0]:
                continue
            try:
                chunk = os.read(self.master, 1 << 20)
            except OSError:
                return
            if not chunk:
                return
            data = tail + chunk
            # A move cut by the chunk's end is read with the next chunk.
            cut = data.rfind(b"\x1b")
            tail = data[cut:] if cut >= 0 and len(data) - cut < 16 else b""
            with self.lock:
                self.bytes += len(chunk)
                self.recent += chunk
                if len(self.recent) > 1 << 22:
                    del self.recent[: len(self.recent) - (1 << 22)]
                self.positions += [(int(m.group(2)), int(m.group(1))) for m in POSITION.finditer(data[: len(data) - len(tail)])]

    def take(self):
        with self.lock:
            recent, positions = bytes(self.recent), self.positions
            self.recent, self.positions = bytearray(), []
        return recent, positions

    def close(self):
        self.done = True
        self.thread.join()
        os.close(self.master)
        os.close(self.slave)


def start(player, tty, args):
    env = dict(os.environ, TERM="xterm-256color", COLORTERM="truecolor")
    env.pop("TMUX", None)
    if "--graphics=kitty" in args:
        env["TERM"] = "xterm-kitty"
    return subprocess.Popen([player] + args, stdin=tty.slave, stdout=tty.slave, stderr=subprocess.PIPE, env=env,
                            start_new_session=True)


def peak_kb(proc):
    with open(f"/proc/{proc.pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def stop_failures(name, peak, took, code, stopped="SIGTERM"):
    """Failures for a run's peak memory and for how SIGTERM ended it."""
    failures = []
    if MEMORY_LIMIT_KB is not None and peak > MEMORY_LIMIT_KB:
        failures.append(f"{name}: peak memory {peak // 1024} MB, over {MEMORY_LIMIT_KB // 1024} MB")
    if took > STOP_LIMIT_S:
        failures.append(f"{name}: {stopped} took {took:.2f} s to end it")
    if code != 255:
        failures.append(f"{name}: exit code {code} after SIGTERM, not 255")
    return failures


def in_terminal(positions, columns, rows, name):
    """Failures for cursor moves beyond the terminal, and the moves' bounds."""
    if not positions:
        return [f"{name}: nothing was drawn"], None
    left = min(c for c, _ in positions)
    right = max(c for c, _ in positions)
    top = min(r for _, r in positions)
    bottom = max(r for _, r in positions)
    failures = []
    if left < 1 or top < 1 or right > columns or bottom > rows:
        failures.append(f"{name}: the cursor was moved to {right},{bottom} on a {columns}x{rows} terminal")
    return failures, (left, top, right, bottom)


def refused(player, columns, rows):
    tty = Pty(columns, rows)
    proc = start(player, tty, [])
    code = wait_or_kill(proc, 5)
    err = proc.stderr.read().decode(errors="replace")
    tty.close()
    name = f"{columns}x{rows}"
    failures = []
    if code != 1:
        failures.append(f"{name}: exit code {code}, not 1, on a terminal below 80x50")
    if not err.startswith(f"intro-term: the terminal is {columns}x{rows} characters"):
        failures.append(f"{name}: no word of the size: {err!r}")
    return name + ": refused", failures


def played(player, columns, rows, args=(), pixels=(0, 0)):
    """Starts on a terminal of this size; the picture drawn, then SIGTERM."""
    tty = Pty(columns, rows, *pixels)
    proc = start(player, tty, list(args))
    name = f"{columns}x{rows}" + (f" of {pixels[0]}x{pixels[1]} pixels" if pixels != (0, 0) else "") + \
        (" " + " ".join(args) if args else "")
    time.sleep(PICTURE_S)
    failures = []
    if proc.poll() is not None:
        tty.close()
        return name, [f"{name}: ended early with {proc.returncode}: {proc.stderr.read().decode(errors='replace')!r}"]
    peak = peak_kb(proc)
    _, positions = tty.take()
    took, code = stop(proc)
    err = proc.stderr.read().decode(errors="replace")
    tty.close()
    failures += stop_failures(name, peak, took, code)
    if err:
        failures.append(f"{name}: stderr: {err.strip()[:200]}")
    moved, bounds = in_terminal(positions, columns, rows, name)
    failures += moved
    if bounds is not None and columns > CANVAS[0] and rows > CANVAS[1]:
        # The drawn cells lie in the middle CANVAS of the terminal.
        left, top, right, bottom = bounds
        first = ((columns - CANVAS[0]) // 2 + 1, (rows - CANVAS[1]) // 2 + 1)
        if left < first[0] or top < first[1] or right > first[0] + CANVAS[0] or bottom > first[1] + CANVAS[1]:
            failures.append(f"{name}: drawn from {left},{top} to {right},{bottom}, not within the "
                            f"{CANVAS[0]}x{CANVAS[1]} cells from {first[0]},{first[1]}")
    return f"{name}: peak {peak // 1024} MB, stopped in {took * 1000:.0f} ms", failures


def resized(player):
    """One run through every size by resizes, the biggest last."""
    sizes = [(80, 50), (1, 1), (120, 50), (65535, 65535), (79, 50), (2000, 1000), (80, 49), (3000, 3000),
             (65535, 1), (1, 65535), (10000, 10000), (80, 50), (65535, 65535)]
    tty = Pty(80, 50)
    proc = start(player, tty, [])
    time.sleep(PICTURE_S)
    failures = []
    shown = []
    for columns, rows in sizes:
        tty.take()
        tty.resize(columns, rows)
        proc.send_signal(signal.SIGWINCH)
        time.sleep(0.5)
        if proc.poll() is not None:
            failures.append(f"resized to {columns}x{rows}: ended with {proc.returncode}")
            break
        recent, positions = tty.take()
        # (The notice is cut to a terminal narrower than its line.)
        small = columns < 80 or rows < 50
        if small and columns >= 60 and f"it is {columns}x{rows})".encode() not in recent:
            failures.append(f"resized to {columns}x{rows}: no notice of the size")
        failures += in_terminal(positions, columns, rows, f"resized to {columns}x{rows}")[0]
        shown.append(f"{columns}x{rows}")
    peak = peak_kb(proc) if proc.poll() is None else 0
    took, code = stop(proc)
    tty.close()
    failures += stop_failures("resizes", peak, took, code, "SIGTERM at 65535x65535")
    return f"resized through {', '.join(shown)}: peak {peak // 1024} MB, stopped in {took * 1000:.0f} ms", failures


def main():
    player = sys.argv[1]
    cases = [lambda c=c: refused(player, *c) for c in [(1, 1), (79, 50), (80, 49), (65535, 49), (79, 65535)]]
    for size in [(80, 50), (400, 300), (2000, 1000), (3000, 3000), (10000, 10000), (65535, 65535), (65535, 50),
                 (80, 65535)]:
        cases.append(lambda s=size: played(player, *s))
    for args in (["--graphics=kitty"], ["--graphics=sixel"], ["--graphics=kitty", "--pixels"],
                 ["--graphics=sixel", "--pixels"]):
        cases.append(lambda a=args: played(player, 65535, 65535, a))
        # Cells of 819x1310 pixels each, the most TIOCGWINSZ can say of 80x50.
        cases.append(lambda a=args: played(player, 80, 50, a, (65535, 65500)))
        cases.append(lambda a=args: played(player, 65535, 65535, a, (65535, 65535)))
    cases.append(lambda: resized(player))
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for summary, failed in pool.map(lambda case: case(), cases):
            print(summary)
            failures += failed
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
