#!/usr/bin/env bash
# One key's round trip as a user meets it: the key pressed in a tmux pane of
# 200x50 until its result shows there, for the program under qvhost beside a
# plain shell in a pane of the same size; in rounds that take turns (ROUNDS,
# default 5), KEYS keys a round (default 3). Prints the medians of wall and
# CPU time (the pane's process tree, user + system) and the ratios; asserts
# none.
#  - Down in a panel, until the panel's info line names the file the cursor
#    moved to (Up brings it back, untimed);
#  - a letter typed on the program's command line, until it shows after the
#    prompt, beside a letter typed at the plain shell's prompt (Backspace
#    takes it away again, untimed).
#   tests/console/bench_key_latency.sh [BUILD-DIR] [ROUNDS] [KEYS]
# BUILD-DIR is an optimised build (default build/rel, made here as Release
# when missing). QV_BENCH_CORES binds everything timed to those cores
# (tests/bench/qvbench.sh).
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/bench/qvbench.sh"
build=${1:-$here/build/rel}
rounds=${2:-5}
keys=${3:-3}
case $build in /*) ;; *) build=$PWD/$build ;; esac
qvb_build "$build" quorvane qvhost
qvb_setup keys

# Names longer than the prompt's folder name, so no name ever shows on the
# info line by chance.
data="$QVB_WORK/data"
mkdir -p "$data"
for name in first-entry-of-the-folder.txt second-entry-of-the-folder.txt; do
    echo "$name" > "$data/$name"
done

# The left panel's info line: row 46, inside the panel's frame.
info='@1-99,46-47'
# The command line: the row above the key bar.
command_line='@0-200,48-49'

r=1
while [ "$r" -le "$rounds" ]; do
    qvb_program "$build" "$data" -l "$(qvb_windows_path "$data")" -r "$(qvb_windows_path "$data")"
    qvb_keys Home
    qvb_wait "+$info:.. "
    k=1
    while [ "$k" -le "$keys" ]; do
        qvb_record qv_down "$(qvb_timed Down -- "+$info:first-entry-of-the-folder.txt")"
        qvb_keys Up
        qvb_wait "+$info:.. "
        qvb_record qv_letter "$(qvb_timed q -- "+$command_line:data>q")"
        qvb_keys BSpace
        qvb_wait "-$command_line:data>q"
        k=$((k + 1))
    done
    qvb_stop
    qvb_shell "$data"
    k=1
    while [ "$k" -le "$keys" ]; do
        qvb_record plain_letter "$(qvb_timed q -- '+$ q')"
        qvb_keys BSpace
        qvb_wait '-$ q'
        k=$((k + 1))
    done
    qvb_stop
    echo "round $r of $rounds done"
    r=$((r + 1))
done

echo "medians of $rounds rounds of $keys keys, cores $QVB_CORES"
qvb_row "Down in a panel: the info line" qv_down "plain: letter" plain_letter
qvb_row "a letter on the command line" qv_letter "plain: letter" plain_letter
