#!/usr/bin/env bash
# The viewer and editor benchmark. Prints figures and their ratios; asserts none.
#   tests/viewedit/bench_viewer_1g.sh [BUILD-DIR] [ROUNDS]
# BUILD-DIR is an optimised build (default build/rel, made here as Release
# when missing; a path to BUILD-DIR/tests/qv_test_viewedit, as the script
# once took, or QV_BINARY_DIR=BUILD-DIR name it too). QV_BENCH_CORES binds
# everything timed to those cores (tests/bench/qvbench.sh); the files lie on
# the RAM disk.
#
# As a user meets it, in ROUNDS rounds (default 5) that take turns with the
# tool, the program under qvhost in a tmux pane of 200x50 and the tool typed
# in a plain tmux pane of the same size:
#  - F3 on a 1 GiB text file in the panel, from the key to the viewer's first
#    screen (its title, the first and the 47th line and its key bar), then
#    End until the file's last line shows; beside `less -n` from the Enter of
#    its command line to its first screen (the first and the 47th line and
#    its prompt), then G until the last line;
#  - `qvhost -v` on the same file typed at a shell, from its Enter to the
#    viewer's first screen (the program's start, its host's and the first
#    draw included), beside `less` on it typed the same way;
#  - F4 on a 50 MiB file, from the key to the editor's first screen, beside
#    `vi -u NONE -i NONE -n` to its first screen (and the line count).
# Printed: the medians of wall and CPU time (the process tree's user +
# system), the ratios program / tool, and the program's peak resident memory.
# QV_BENCH_ONLY=viewer or QV_BENCH_ONLY=editor runs that part alone
# (the viewer's part holds both F3 and the start from a shell),
# QV_BENCH_ONLY=start the start from a shell alone.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/bench/qvbench.sh"
build=${1:-${QV_BINARY_DIR:-$here/build/rel}}
rounds=${2:-5}
case $build in */tests/qv_test_viewedit) build=${build%/tests/qv_test_viewedit} ;; esac
case $build in /*) ;; *) build=$PWD/$build ;; esac
qvb_build "$build" quorvane qvhost
qvb_setup viewer
data="$QVB_WORK/data"
mkdir -p "$data"
only=${QV_BENCH_ONLY:-}

first_lines=("+line 000000001" "+line 000000047")
last_line="the last line of the generated file"

# The viewer started from a shell, then less likewise.
start_round() {
    qvb_program_shell "$build" "$data"
    qvb_text "'$QVB_QVHOST' -v large.txt"
    qvb_record qv_start "$(qvb_timed Enter -- +View: "${first_lines[@]}" +2UnWrap)"
    qvb_stop
    qvb_shell "$data"
    qvb_text "less large.txt"
    qvb_record less_start "$(qvb_timed Enter -- "${first_lines[@]}" '+@0-200,49-50:large.txt')"
    qvb_stop
}

if [ "$only" != editor ]; then
    # 1 GiB of numbered lines of 64 bytes: 16 MiB written once, then repeated;
    # the last line is one of its own.
    awk 'BEGIN { for (i = 1; i <= 262144; i++) printf "line %09d %-48s\n", i, "of the generated text, some words to fill it" }' \
        > "$data/block.txt"
    : > "$data/large.txt"
    for i in $(seq 64); do cat "$data/block.txt" >> "$data/large.txt"; done
    rm "$data/block.txt"
    echo "$last_line" >> "$data/large.txt"

    r=1
    while [ "$only" = start ] && [ "$r" -le "$rounds" ]; do
        start_round
        echo "start round $r of $rounds done"
        r=$((r + 1))
    done
    while [ "$r" -le "$rounds" ]; do
        qvb_program "$build" "$QVB_WORK" -l "$(qvb_windows_path "$data")" -r "$(qvb_windows_path "$data")"
        qvb_keys Home Down
        qvb_record qv_first "$(qvb_timed F3 -- +View: "${first_lines[@]}" +2UnWrap)"
        qvb_record qv_end "$(qvb_timed End -- "+$last_line")"
        qvb_record qv_peak "$(qvb_peak_kib)"
        qvb_stop
        qvb_shell "$data"
        qvb_text "less -n large.txt"
        qvb_record less_first "$(qvb_timed Enter -- "${first_lines[@]}" '+@0-200,49-50:large.txt')"
        qvb_record less_end "$(qvb_timed G -- "+$last_line")"
        qvb_stop
        start_round
        echo "viewer round $r of $rounds done"
        r=$((r + 1))
    done
    rm "$data/large.txt"
fi

if [ "$only" != viewer ] && [ "$only" != start ]; then
    # The editor holds the whole file: 50 MiB of 64-byte lines.
    awk 'BEGIN { for (i = 0; i < 819200; i++) printf "line %09d %-48s\n", i, "of the generated text" }' > "$data/edit50.txt"
    r=1
    while [ "$only" = start ] && [ "$r" -le "$rounds" ]; do
        start_round
        echo "start round $r of $rounds done"
        r=$((r + 1))
    done
    while [ "$r" -le "$rounds" ]; do
        qvb_program "$build" "$QVB_WORK" -l "$(qvb_windows_path "$data")" -r "$(qvb_windows_path "$data")"
        qvb_keys Home Down
        qvb_record qv_edit "$(qvb_timed F4 -- +Edit: '+line 000000000' '+line 000000046' +2Save) $(qvb_peak_kib)"
        qvb_stop
        qvb_shell "$data"
        qvb_text "vi -u NONE -i NONE -n edit50.txt"
        qvb_record vi_edit "$(qvb_timed Enter -- '+line 000000000' '+line 000000046' '+"edit50.txt" 819200')"
        qvb_stop
        echo "editor round $r of $rounds done"
        r=$((r + 1))
    done
fi

echo "medians of $rounds rounds, cores $QVB_CORES"
if [ "$only" != editor ]; then
    qvb_row "quorvane -v 1 GiB: first screen" qv_start "less" less_start
fi
if [ "$only" != editor ] && [ "$only" != start ]; then
    qvb_row "F3 on 1 GiB: first screen" qv_first "less -n" less_first
    qvb_row "then End: the last line" qv_end "less: G" less_end
    echo "peak resident memory of quorvane viewing 1 GiB: $(qvb_median qv_peak) KiB"
fi
if [ "$only" != viewer ] && [ "$only" != start ]; then
    qvb_row "F4 on 50 MiB: first screen" qv_edit "vi" vi_edit
    echo "peak resident memory of quorvane editing 50 MiB: $(qvb_median qv_edit 3) KiB"
fi
