#!/usr/bin/env python3
# The panel benchmark's stopwatch for a terminal program beside the program:
# starts COMMAND in a pseudo-terminal of 200x50 and prints
# "launch_ms <ms>" once its output has shown WANTED names starting with
# PREFIX, then ends it. Asserts nothing.
#   pty_launch.py PREFIX WANTED COMMAND [ARGUMENTS...]
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time


def main():
    if len(sys.argv) < 4:
        sys.stderr.write("usage: pty_launch.py PREFIX WANTED COMMAND [ARGUMENTS...]\n")
        return 2
    prefix = sys.argv[1].encode()
    wanted = int(sys.argv[2])
    command = sys.argv[3:]
    start = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 200, 0, 0))
        os.environ["TERM"] = "xterm-256color"
        os.execvp(command[0], command)
    seen = b""
    names = set()
    shown = False
    deadline = start + 60
    while time.perf_counter() < deadline:
        ready, _, _ = select.select([fd], [], [], 1.0)
        if not ready:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
        # The names drawn so far: the prefix and what follows up to a byte
        # that cannot be part of a name on the screen.
        at = seen.find(prefix)
        while at >= 0:
            end = at + len(prefix)
            while end < len(seen) and 0x20 < seen[end] < 0x7F:
                end += 1
            names.add(seen[at:end])
            at = seen.find(prefix, end)
        if len(names) >= wanted:
            shown = True
            break
    spent = time.perf_counter() - start
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    if not shown:
        sys.stderr.write("%s showed %d of %d names\n" % (command[0], len(names), wanted))
        return 1
    print("launch_ms %.2f" % (spent * 1000))
    return 0


if __name__ == "__main__":
    sys.exit(main())
