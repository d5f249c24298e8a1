#!/usr/bin/env python3
"""intro-term on a pty whose terminal (this script) answers its queries
late, at length and unasked: nothing it sends is typed as keys.
- the device attributes' answer cut at the end of the detection wait, its
  tail 2.5 s later ("ESC[?62;" then "4;22c"), then a colour answer (OSC
  11), a version (DCS >|), a kitty error of 300 bytes, all unasked: the
  title picture still waits for its key 8 s in (with --exit, a key typed
  at each wait would have ended the run), and ends on SIGTERM with 255;
- a device attributes answer whose feature number overflows
  ("ESC[?1;4294967300c") does not make it draw sixel.

Usage: term_reports_test.py INTRO_TERM"""
import os
import select
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from pty_player import open_pty, stop  # noqa: E402

QUERY_END = b"\x1b[c"  # the device attributes query, sent last
SIXEL = b"\x1bP0;1;0q"
UNASKED = [b"\x1b]11;rgb:0000/0000/0000\x1b\\", b"\x1bP>|xterm(390)\x1b\\",
           b"\x1b_Gi=31;EINVAL:" + b"x" * 284 + b"\x1b\\", b"\x1b]10;rgb:ffff/ffff/ffff\x07"]


def play(player, answers, seconds):
    """Runs the player on a 120x50 pty; `answers` is a list of (delay after
    the query, bytes) to send. The output read, whether it ended by itself
    (and its code), and its code after SIGTERM."""
    master, slave = open_pty(120, 50)
    env = dict(os.environ, TERM="xterm-256color")
    for name in ("COLORTERM", "TMUX", "STY", "KITTY_WINDOW_ID", "TERM_PROGRAM", "VTE_VERSION", "KONSOLE_VERSION"):
        env.pop(name, None)
    proc = subprocess.Popen([player, "--exit"], stdin=slave, stdout=slave, stderr=subprocess.PIPE, env=env,
                            start_new_session=True)
    output = b""
    asked = None
    start = time.monotonic()
    pending = list(answers)
    while time.monotonic() - start < seconds and proc.poll() is None:
        if select.select([master], [], [], 0.05)[0]:
            try:
                output += os.read(master, 1 << 16)
            except OSError:
                break
        if asked is None and QUERY_END in output:
            asked = time.monotonic()
        while asked is not None and pending and time.monotonic() - asked >= pending[0][0]:
            os.write(master, pending.pop(0)[1])
    ended = proc.poll()
    code = None
    if ended is None:
        _, code = stop(proc, timeout=3)
    err = proc.stderr.read().decode(errors="replace")
    os.close(master)
    os.close(slave)
    return output, asked is not None, ended, code, err


def main():
    player = sys.argv[1]
    failures = []

    late = [(0, b"\x1b[?62;"), (2.5, b"4;22c")] + [(3 + i * 0.2, r) for i, r in enumerate(UNASKED)]
    _, asked, ended, code, err = play(player, late, 8)
    if not asked:
        failures.append("late answers: the terminal was not asked")
    if ended is not None:
        failures.append(f"late answers: the run ended by itself with {ended}: the answers were typed as keys")
    elif code != 255:
        failures.append(f"late answers: exit code {code} after SIGTERM, not 255")
    if err:
        failures.append(f"late answers: stderr: {err.strip()}")
    print("late and unasked answers: " + ("typed nothing" if ended is None else "typed keys"))

    output, asked, ended, code, err = play(player, [(0, b"\x1b[?1;4294967300c")], 4)
    if not asked:
        failures.append("overflow: the terminal was not asked")
    if SIXEL in output:
        failures.append("overflow: ESC[?1;4294967300c was taken as sixel")
    if ended is not None or code != 255:
        failures.append(f"overflow: ended by itself ({ended}) or exit code {code} after SIGTERM, not 255")
    print("an overflowing feature number: " + ("sixel" if SIXEL in output else "no sixel"))

    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
