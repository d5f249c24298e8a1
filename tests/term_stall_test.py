#!/usr/bin/env python3
"""intro-term on a terminal that stops reading, as a stalled SSH session
does: a pty pair of 120x50 whose master is never read. Once the player's
output has filled the pty, SIGTERM must still end it, soon, with 255; the
pty's settings must be what they were, and what reaches the terminal
after the stall must end with the sequence that gives its screen back.
The player is started with SIGHUP ignored, as nohup does: a SIGHUP must
leave it running. A terminal stalled from the start, with the first frame
an image too large for the pty (kitty, sixel or iTerm2 with --pixels),
gives 255 on SIGTERM too.

Usage: term_stall_test.py INTRO_TERM. Prints how long the stop took."""
import fcntl
import os
import pty
import select
import signal
import struct
import subprocess
import sys
import termios
import time

GIVE_BACK = b"\x1b[?2026l\x1b[0m\x1b[0 q\x1b[?7h\x1b[?25h\x1b[?1049l"
STOP_LIMIT_S = 3.0  # generous: the player waits a quarter second at most


def queued(master):
    # (FIONREAD on the master: what its line discipline holds, at most 4 KB)
    """Bytes the player wrote that the (never reading) terminal holds."""
    return struct.unpack("i", fcntl.ioctl(master, termios.FIONREAD, b"\0\0\0\0"))[0]


def first_frame(player, args):
    """SIGTERM while the first frame waits on a terminal that never read."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 120, 0, 0))
    env = dict(os.environ, TERM="xterm-256color", COLORTERM="truecolor")
    env.pop("TMUX", None)
    proc = subprocess.Popen([player] + args, stdin=slave, stdout=slave, stderr=subprocess.PIPE, env=env,
                            start_new_session=True)
    time.sleep(1)
    name = " ".join(args)
    failures = []
    if proc.poll() is not None:
        failures.append(f"{name}: ended (code {proc.returncode}) before the signal")
    else:
        proc.send_signal(signal.SIGTERM)
        try:
            code = proc.wait(timeout=STOP_LIMIT_S)
            print(f"{name}: SIGTERM during the first frame: exit {code}")
            if code != 255:
                failures.append(f"{name}: exit code {code} after SIGTERM during the first frame, not 255")
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            failures.append(f"{name}: SIGTERM did not end intro-term within {STOP_LIMIT_S} s")
    proc.stderr.close()
    os.close(master)
    os.close(slave)
    return failures


def main():
    player = sys.argv[1]
    first = []
    for kind in ("kitty", "sixel", "iterm"):
        first += first_frame(player, ["--graphics=" + kind, "--pixels"])
    for f in first:
        print("FAIL: " + f)
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 120, 0, 0))
    before = termios.tcgetattr(slave)
    env = dict(os.environ, TERM="xterm-256color", COLORTERM="truecolor")
    proc = subprocess.Popen([player], stdin=slave, stdout=slave, stderr=subprocess.PIPE, env=env,
                            start_new_session=True,
                            preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
    failures = []
    # Stalled: by now the command has been typed at the prompt and the
    # screen fades, far more than a pty holds; the player waits on it.
    time.sleep(3)
    if proc.poll() is not None:
        print(f"FAIL: intro-term ended (code {proc.returncode}) before its terminal stalled")
        return 1
    held = queued(master)
    with open(f"/proc/{proc.pid}/wchan") as f:
        print(f"stalled: {held} bytes queued at the terminal, intro-term waiting in {f.read()}")
    proc.send_signal(signal.SIGHUP)
    time.sleep(0.5)
    if proc.poll() is not None:
        failures.append(f"a SIGHUP ignored at start ended intro-term (code {proc.returncode})")
    start = time.monotonic()
    proc.send_signal(signal.SIGTERM)
    try:
        code = proc.wait(timeout=STOP_LIMIT_S)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        print(f"FAIL: SIGTERM did not end intro-term on a stalled terminal within {STOP_LIMIT_S} s")
        return 1
    took = time.monotonic() - start
    print(f"SIGTERM to exit on a stalled terminal: {took * 1000:.0f} ms")
    if code != 255:
        failures.append(f"exit code {code} after SIGTERM, not 255")
    if took > 1.0:
        failures.append(f"the stop took {took:.2f} s, more than a second")
    if termios.tcgetattr(slave) != before:
        failures.append("the pty's settings were not restored")
    # What the terminal reads now: the frames dropped, the screen given back.
    tail = b""
    while select.select([master], [], [], 0.2)[0]:
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        tail += chunk
    if not tail.endswith(GIVE_BACK):
        failures.append(f"the terminal's output does not end by giving the screen back: {tail[-60:]!r}")
    print(f"{len(tail)} bytes reached the terminal after the stop")
    err = proc.stderr.read().decode(errors="replace")
    if err:
        failures.append(f"stderr: {err.strip()}")
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures or first else 0


if __name__ == "__main__":
    sys.exit(main())
