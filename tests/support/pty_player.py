"""A player run on a pty as a terminal would hold it: the pty given its
size (in cells and, where the terminal knows it, pixels), and the player
ended the way a terminal ends it, by SIGTERM, killed only when it does not
go."""
import fcntl
import pty
import signal
import struct
import subprocess
import termios
import time


def set_size(fd, columns, rows, xpixel=0, ypixel=0):
    """The window size TIOCGWINSZ reports on the pty of `fd`."""
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, xpixel, ypixel))


def open_pty(columns, rows, xpixel=0, ypixel=0):
    """A new pty of this size: (master, slave)."""
    master, slave = pty.openpty()
    set_size(slave, columns, rows, xpixel, ypixel)
    return master, slave


def wait_or_kill(proc, timeout):
    """Its exit code once it ends, or None when it had to be killed after
    `timeout` seconds."""
    try:
        return proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return None


def stop(proc, timeout=10):
    """SIGTERM: the seconds it took to end it, and its code (None: killed)."""
    begin = time.monotonic()
    proc.send_signal(signal.SIGTERM)
    code = wait_or_kill(proc, timeout)
    return time.monotonic() - begin, code
