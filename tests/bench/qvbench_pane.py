#!/usr/bin/env python3
"""Looks at a tmux pane as a user does, for the benchmark scripts.

    qvbench_pane.py SOCKET wait  [--poll-ms N] [--timeout S] STATE
    qvbench_pane.py SOCKET timed [--poll-ms N] [--timeout S] [--cpu perf|proc]
                                 [--settle-ms N] [--text T] [--key K]... STATE

STATE is one or more conditions that must hold on one screen at once:
  +TEXT            the pane shows TEXT
  -TEXT            the pane does not show TEXT
  +@X0-X1:TEXT     TEXT within columns X0 (from 0) to X1 (not included)
  +@X0-X1,Y0-Y1:T  the same within rows Y0 to Y1
A lone "then" starts the next state, waited for after the one before it
held (a screen that must go away before the one that ends the wait).

"wait" waits untimed. "timed" types --text (untimed: a line typed before
the key that is timed), then takes the clock, sends the keys (tmux key
names) and polls the pane every --poll-ms (default 2) until the last state
holds (less often in a long wait: see wait_states), and prints
"<wall ms> <cpu ms>": the wall time from the keys to the first look at the
screen that shows the state and then stays unchanged for --settle-ms
(default 0: the first screen that shows it), and the CPU time (user + system) that the
pane's process and every process and thread under it spent meanwhile
(the settling included), including children that ended. The CPU comes from the kernel's task clock
(perf stat attached to the pane's tree before the keys, counting inherited
by every thread and child started later), or, with --cpu proc, from the
tree's /proc times in clock ticks.

Only one tmux client stays connected, in control mode, for all commands and
looks, so a look costs a round trip to the tmux server and no new process;
the client ignores the pane's output and takes no part in the window's size.
"""
import io
import os
import signal
import subprocess
import sys
import tempfile
import time


class Control:
    """A control-mode client of the tmux server on SOCKET."""

    def __init__(self, socket):
        self.proc = subprocess.Popen(
            ["tmux", "-L", socket, "-C", "attach-session", "-f", "ignore-size,no-output", "-t", "0"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
        # The commands go out unbuffered, but the answers are read through a
        # buffer: a raw pipe's readline takes one system call per byte, and a
        # look at a full screen of line drawing (30 KB) then cost 20-70 ms of
        # the poller's CPU, on the cores the program runs on, and held every
        # timed state back until the look in progress had ended.
        self.out = io.BufferedReader(self.proc.stdout, 1 << 16)

    def run(self, command):
        """Runs one command and returns its output lines (bytes)."""
        self.proc.stdin.write(command.encode() + b"\n")
        lines = []
        inside = False
        while True:
            line = self.out.readline()
            if not line:
                raise RuntimeError("tmux ended the control client")
            if not inside:
                # Only a block whose flag is 1 answers a command of ours; the
                # attach itself answers with a block of its own.
                if line.startswith(b"%begin") and line.split()[-1] == b"1":
                    inside = True
                continue
            if line.startswith(b"%end") or line.startswith(b"%error"):
                if line.startswith(b"%error"):
                    raise RuntimeError("tmux: " + command + ": " + b"".join(lines).decode(errors="replace"))
                return lines
            lines.append(line)

    def screen(self):
        return [l.rstrip(b"\n").decode("utf-8", "replace") for l in self.run("capture-pane -p -t 0")]

    def close(self):
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        self.proc.wait()


def parse_condition(word):
    if word[:1] not in "+-":
        raise SystemExit("a condition starts with + or -: " + word)
    shows = word[0] == "+"
    rest = word[1:]
    cols = rows = None
    if rest.startswith("@") and ":" in rest:
        where, rest = rest[1:].split(":", 1)
        parts = where.split(",")
        x0, x1 = parts[0].split("-")
        cols = (int(x0), int(x1))
        if len(parts) > 1:
            y0, y1 = parts[1].split("-")
            rows = (int(y0), int(y1))
    return shows, cols, rows, rest


def holds(state, screen):
    for shows, cols, rows, text in state:
        lines = screen if rows is None else screen[rows[0]:rows[1]]
        if cols is not None:
            lines = [l[cols[0]:cols[1]] for l in lines]
        found = any(text in l for l in lines)
        if found != shows:
            return False
    return True


def parse_states(words):
    states = [[]]
    for w in words:
        if w == "then":
            states.append([])
        else:
            states[-1].append(parse_condition(w))
    if not all(states):
        raise SystemExit("an empty state")
    return states


def wait_states(control, states, poll, begin, timeout, settle=0.0):
    """Polls until each state has held in turn; returns the time of the look
    that first showed the last state.

    With SETTLE, the screen that shows the last state must then stay as it
    is for SETTLE seconds: a screen that changes meanwhile and still shows
    the state moves the time to the look that showed the change (the user
    waits until the screen stands), and one that no longer shows it sends
    the wait back to that state.

    A look costs the tmux server a moment it would spend on the pane: in a
    long wait the looks thin out to one per 2% of the time waited so far,
    which bounds both their cost and the error they add to that share."""
    index = 0
    deadline = begin + timeout
    shown = None
    shown_at = None
    while True:
        screen = control.screen()
        looked = time.monotonic()
        if shown is not None and screen != shown:
            if holds(states[-1], screen):
                shown, shown_at = screen, looked
            else:
                shown = shown_at = None
                index = len(states) - 1
        while index < len(states) and holds(states[index], screen):
            index += 1
        if index == len(states):
            if shown is None:
                shown, shown_at = screen, looked
            if looked - shown_at >= settle:
                return shown_at
        now = time.monotonic()
        if now > deadline:
            sys.stderr.write("the pane never showed the state; it shows:\n" + "\n".join(screen) + "\n")
            raise SystemExit(3)
        time.sleep(max(poll, (now - begin) / 50) if shown is None else poll)


def tree(root):
    """The pids of ROOT and every process under it."""
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name, "rb") as f:
                stat = f.read()
        except OSError:
            continue
        ppid = int(stat[stat.rindex(b")") + 2:].split()[1])
        children.setdefault(ppid, []).append(int(name))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def ticks(pids):
    """utime + stime + cutime + cstime of the processes, in clock ticks."""
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid, "rb") as f:
                fields = f.read().rsplit(b")", 1)[1].split()
        except OSError:
            continue
        total += sum(int(fields[i]) for i in (11, 12, 13, 14))
    return total


class PerfClock:
    """perf stat on the tree's processes, started disabled and switched on
    and off through its control fifo, so its own start-up is not timed."""

    def __init__(self, pids):
        self.dir = tempfile.mkdtemp(prefix="qvbench-perf-")
        ctl, ack = os.path.join(self.dir, "ctl"), os.path.join(self.dir, "ack")
        os.mkfifo(ctl)
        os.mkfifo(ack)
        self.output = os.path.join(self.dir, "out")
        self.proc = subprocess.Popen(
            ["perf", "stat", "-e", "task-clock", "-x", ",", "-D", "-1", "--control",
             "fifo:%s,%s" % (ctl, ack), "-o", self.output, "-p", ",".join(map(str, pids))],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.ctl = open(ctl, "wb", buffering=0)
        self.ack = open(ack, "rb", buffering=0)

    def command(self, word):
        self.ctl.write(word.encode() + b"\n")
        got = self.ack.readline()
        # perf ends each answer with a NUL as well.
        if got.strip(b"\0\n") != b"ack":
            raise RuntimeError("perf did not take " + word + ": " + repr(got))

    def start(self):
        self.command("enable")

    def stop_ms(self):
        self.command("disable")
        self.proc.send_signal(signal.SIGINT)
        self.proc.wait()
        ms = None
        with open(self.output) as f:
            text = f.read()
        for line in text.splitlines():
            parts = line.strip().split(",")
            if len(parts) > 2 and parts[2].startswith("task-clock"):
                # A tree that never ran while counting is "<not counted>".
                ms = float(parts[0]) if parts[0][:1].isdigit() else 0.0 if "not counted" in parts[0] else None
        self.ctl.close()
        self.ack.close()
        subprocess.run(["rm", "-rf", self.dir])
        if ms is None:
            raise RuntimeError("perf counted nothing:\n" + text)
        return ms


class ProcClock:
    def __init__(self, root):
        self.root = root

    def start(self):
        self.before = ticks(tree(self.root))

    def stop_ms(self):
        return (ticks(tree(self.root)) - self.before) * 1000.0 / os.sysconf("SC_CLK_TCK")


def main():
    args = sys.argv[1:]
    if len(args) < 2:
        raise SystemExit(__doc__)
    socket, verb = args[0], args[1]
    args = args[2:]
    poll, timeout, cpu, text, keys, settle = 0.002, 3600.0, "perf", None, [], 0.0
    while args and args[0].startswith("--"):
        opt, value = args[0], args[1]
        args = args[2:]
        if opt == "--poll-ms":
            poll = float(value) / 1000
        elif opt == "--timeout":
            timeout = float(value)
        elif opt == "--cpu":
            cpu = value
        elif opt == "--settle-ms":
            settle = float(value) / 1000
        elif opt == "--text":
            text = value
        elif opt == "--key":
            keys.append(value)
        else:
            raise SystemExit("unknown option " + opt)
    states = parse_states(args)
    control = Control(socket)
    try:
        if verb == "wait":
            wait_states(control, states, poll, time.monotonic(), timeout)
            return
        if verb != "timed":
            raise SystemExit("wait or timed, not " + verb)
        if text is not None:
            control.run("send-keys -t 0 -l " + quote(text))
        root = int(control.run("display -p -t 0 '#{pane_pid}'")[0])
        clock = PerfClock(tree(root)) if cpu == "perf" else ProcClock(root)
        send = "send-keys -t 0 " + " ".join(quote(k) for k in keys)
        clock.start()
        begin = time.monotonic()
        control.run(send)
        shown_at = wait_states(control, states, poll, begin, timeout, settle)
        wall = (shown_at - begin) * 1000
        print("%.2f %.1f" % (wall, clock.stop_ms()))
    finally:
        control.close()


def quote(word):
    """A word for tmux's command parser, in single quotes."""
    return "'" + word.replace("'", "'\\''") + "'"


if __name__ == "__main__":
    main()
