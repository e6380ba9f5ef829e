#!/usr/bin/env python3
"""Times one command as a command-line user's tool is timed: from its start
to its exit, its output going to a file, on the cores this process is bound
to. Prints "<wall ms> <cpu ms>" (CPU: the user and system time of the
command and everything it waited for)."""
import os
import sys
import time


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: qvbench_command.py DIR OUTPUT-FILE COMMAND [ARG...]")
    folder, output, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    fd = os.open(output, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    null = os.open(os.devnull, os.O_RDONLY)
    os.chdir(folder)
    start = time.monotonic()
    pid = os.posix_spawnp(command[0], command, dict(os.environ),
                          file_actions=[(os.POSIX_SPAWN_DUP2, null, 0), (os.POSIX_SPAWN_DUP2, fd, 1),
                                        (os.POSIX_SPAWN_DUP2, fd, 2)])
    _, status, usage = os.wait4(pid, 0)
    wall = (time.monotonic() - start) * 1000.0
    cpu = (usage.ru_utime + usage.ru_stime) * 1000.0
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s exited with %d" % (command[0], os.waitstatus_to_exitcode(status)))
    print("%.2f %.2f" % (wall, cpu))


main()
