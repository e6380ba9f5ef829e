#!/usr/bin/env bash
# The tree delete benchmark. Prints figures and their ratio to rm; asserts none.
#   QV_BENCH_CORES=4,5 tests/fileops/bench_delete.sh [BUILD-DIR] [FOLDERS] [FILES-PER-FOLDER] [ROUNDS]
# BUILD-DIR is a Release build (default build/rel, made when quorvane or
# qvhost is missing). The tree (FOLDERS folders, default 100, of
# FILES-PER-FOLDER files of 1 to 16 KiB each, default 100) is made once on
# the RAM disk and copied afresh before every delete, untimed.
#
# Each of ROUNDS rounds (default 5) deletes one copy with F8 in the program
# (quorvane under qvhost in a tmux pane, the tree question switched off),
# timed from the Enter of "Do you wish to delete" to the panel drawn again
# without the tree, then another copy with `rm -rf` in a plain pane, timed
# from its Enter to its end. Printed: the medians of wall and CPU time (of
# each pane's whole process tree) and the ratios program / rm.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build/rel}
mkdir -p "$build"
build=$(cd "$build" && pwd)  # the panes start elsewhere
folders=${2:-100}
per_folder=${3:-100}
rounds=${4:-5}
. "$here/tests/bench/qvbench.sh"
qvb_setup delete
qvb_build "$build" quorvane qvhost

# The tree, once: file sizes from a fixed seed, so every run deletes the same.
mkdir -p "$QVB_WORK/template/bulk" "$QVB_WORK/data"
awk -v f="$folders" -v n="$per_folder" 'BEGIN { srand(7); for (d = 1; d <= f; d++) for (i = 1; i <= n; i++)
        print d, i, 1024 + int(rand() * 15 * 1024) }' |
    while read -r d i size; do
        [ "$i" = 1 ] && mkdir "$QVB_WORK/template/bulk/d$d"
        head -c "$size" /dev/zero > "$QVB_WORK/template/bulk/d$d/f$i"
    done
fresh_tree() {
    rm -rf "$QVB_WORK/data/bulk"
    cp -a "$QVB_WORK/template/bulk" "$QVB_WORK/data/bulk"
    sync
}
printf '[General Options]\r\nStickyAlt=off\r\nConfirmations=4\r\n' > "$QVB_WORK/bench.ini"
export QVB_INI=$QVB_WORK/bench.ini
data=$(qvb_windows_path "$QVB_WORK/data")

round=1
while [ "$round" -le "$rounds" ]; do
    fresh_tree
    qvb_program "$build" "$QVB_WORK/data" -l "$data" -r "$data"
    # The cursor from ".." onto the only folder, then F8.
    qvb_keys Home Down
    qvb_wait "+bulk"
    qvb_keys F8
    qvb_wait "+Do you wish to delete"
    qvb_record quorvane $(qvb_timed Enter -- "-Do you wish to delete" "-Deleting" "-bulk")
    qvb_stop
    [ ! -e "$QVB_WORK/data/bulk" ] || { echo "the program left the tree" >&2; exit 1; }

    fresh_tree
    qvb_shell "$QVB_WORK/data"
    qvb_record rm $(qvb_tool "rm -rf bulk")
    qvb_stop
    [ ! -e "$QVB_WORK/data/bulk" ] || { echo "rm left the tree" >&2; exit 1; }
    round=$((round + 1))
done

echo "F8 of $folders folders of $per_folder files of 1-16 KiB (medians of $rounds rounds, program and rm alternating)"
qvb_row "tree of $((folders * per_folder)) files" quorvane "rm -rf" rm
