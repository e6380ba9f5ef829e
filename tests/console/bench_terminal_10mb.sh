#!/usr/bin/env bash
# 10 MB of a child program's output as a user meets it: `cat FILE` typed on
# the command line of the program under qvhost in a tmux pane of 200x50,
# from Enter until the panels and the key bar are back, beside `cat FILE`
# typed in a plain tmux pane of the same size, from Enter until the shell's
# next line; in rounds that take turns (ROUNDS, default 5), with the
# program's resident memory before and after. Prints the medians of wall
# and CPU time (the process tree's user + system, the shell and cat
# included) and the ratios; asserts none.
#   tests/console/bench_terminal_10mb.sh [BUILD-DIR] [ROUNDS]
# BUILD-DIR is an optimised build (default build/rel, made here as Release
# when missing). QV_BENCH_CORES binds everything timed to those cores
# (tests/bench/qvbench.sh); the file lies on the RAM disk.
# QV_BENCH_INPROCESS=1 first plays the output through the terminal emulator
# in-process (the test program's own figures, beside cat through a
# pseudo-terminal), as before.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/bench/qvbench.sh"
build=${1:-$here/build/rel}
rounds=${2:-5}
case $build in /*) ;; *) build=$PWD/$build ;; esac
qvb_build "$build" quorvane qvhost
qvb_setup terminal

if [ "${QV_BENCH_INPROCESS:-}" = 1 ]; then
    qvb_build "$build" qv_test_console
    echo "== in-process: the emulator alone"
    TZ=UTC QUORVANE_DRIVES='C=/' taskset -c "$QVB_CORES" "$build/tests/qv_test_console" --gtest_also_run_disabled_tests \
        --gtest_filter='TerminalBenchmark.DISABLED_TenMegabytesOfOutput' | grep -E '^(output|emulator|cat|ratio)'
fi

# 10 MB of text lines of about 80 characters, as a listing or a log gives.
data="$QVB_WORK/data"
mkdir -p "$data"
awk 'BEGIN { for (i = 1; size < 10000000; ++i) {
        line = sprintf("%07d  some-file-name-%d.txt  %10d  2026-12-11 14:20  rw-r--r--  the rest of a line", i, i % 977, i * 7919)
        print line; size += length(line) + 1 } }' > "$data/out.txt"
printf 'output: %s bytes, %s lines\n' "$(wc -c < "$data/out.txt")" "$(wc -l < "$data/out.txt")"

rss_kib() {
    local pane pid
    pane=$(tmux -L "$QVB_SOCKET" display -p -t 0 '#{pane_pid}')
    for pid in $(ps -o pid= --ppid "$pane"); do
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = quorvane ] && awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"
    done
}

r=1
while [ "$r" -le "$rounds" ]; do
    qvb_program "$build" "$data" -l "$(qvb_windows_path "$data")" -r "$(qvb_windows_path "$data")"
    before=$(rss_kib)
    qvb_text 'cat out.txt'
    qvb_wait '+>cat out.txt'
    # The panels give way to the output, then come back when it has ended.
    figures=$(qvb_timed Enter -- -10Quit then +10Quit)
    qvb_record qv "$figures $before $(rss_kib) $(qvb_peak_kib)"
    qvb_stop
    qvb_shell "$data"
    qvb_record plain "$(qvb_tool 'cat out.txt')"
    qvb_stop
    echo "round $r of $rounds done"
    r=$((r + 1))
done

echo "medians of $rounds rounds, cores $QVB_CORES"
qvb_row "cat of 10 MB on the command line" qv "plain pane" plain
awk -v b="$(qvb_median qv 3)" -v a="$(qvb_median qv 4)" -v p="$(qvb_median qv 5)" 'BEGIN {
    printf "resident memory of quorvane: %.1f MiB before, %.1f MiB after; peak %.1f MiB\n", b / 1024, a / 1024, p / 1024 }'
