#!/usr/bin/env bash
# The deep-tree benchmark: whether a level costs the same at any depth.
# Prints figures and their ratios; asserts none.
#   tests/fileops/bench_deep_copy.sh [BUILD-DIR] [FOLDERS] [ROUNDS]
# BUILD-DIR is an optimised build (default build/rel, made here as Release
# when missing). The data, on the RAM disk: "deep", a chain of FOLDERS
# folders (default 3000) one inside the other, and "flat", FOLDERS folders
# side by side in one; every folder holds one small file, the same in both.
# QV_BENCH_CORES binds everything timed to those cores (tests/bench/qvbench.sh).
#
# Each of ROUNDS rounds (default 3) times, in the program under qvhost in a
# tmux pane of 200x50, for each of the two trees: F3 on it (the size scan
# alone, until the panel shows the total) and F5 of it tagged (the size scan
# and the copy, until the copy window is gone and the other panel lists the
# copy). Printed: the medians of wall and CPU time of "deep" and "flat" and
# their ratio deep / flat.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/bench/qvbench.sh"
build=${1:-$here/build/rel}
count=${2:-3000}
rounds=${3:-3}
case $build in /*) ;; *) build=$PWD/$build ;; esac
qvb_build "$build" quorvane qvhost
qvb_setup deepcopy
source_dir="$QVB_WORK/source"
mkdir -p "$source_dir/deep" "$source_dir/flat"

# A chain deeper than any path, made one step at a time from the folder
# above (a shell's cd would resolve the whole path at every step), and the
# same folders side by side.
python3 - "$source_dir" "$count" <<'PY'
import os, sys
top, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    os.mkdir(os.path.join(top, "flat", "d%d" % i))
    with open(os.path.join(top, "flat", "d%d" % i, "f.txt"), "w") as f:
        f.write(str(i))
os.chdir(os.path.join(top, "deep"))
for i in range(count):
    with open("f.txt", "w") as f:
        f.write(str(i))
    if i + 1 < count:
        os.mkdir("d")
        os.chdir("d")
PY
# Every file's bytes: what the panel shows for either tree once it is read.
total=$(find "$source_dir/flat" -type f -printf '%s\n' | awk '{ t += $1 } END { print t }')

# The cursor onto the entry: "deep" is the panel's first entry after "..",
# "flat" the second.
to_entry() {
    qvb_keys Home
    qvb_keys Down
    [ "$1" = flat ] && qvb_keys Down
    return 0
}

# F3 on the entry: "<wall ms> <cpu ms>" until the panel shows its total.
scan_round() {
    local entry=$1 figures
    qvb_program "$build" "$QVB_WORK" -l "$(qvb_windows_path "$source_dir")" -r "$(qvb_windows_path "$QVB_WORK")"
    to_entry "$entry"
    figures=$(qvb_timed F3 -- "+@0-100:$total" -"Reading Directories")
    echo "$figures"
    qvb_stop
}

# F5 of the entry tagged: "<wall ms> <cpu ms>" until the copy is listed.
copy_round() {
    local entry=$1 target figures
    target="$QVB_WORK/target"
    rm -rf "$target"
    mkdir -p "$target"
    qvb_program "$build" "$QVB_WORK" -l "$(qvb_windows_path "$source_dir")" -r "$(qvb_windows_path "$target")"
    to_entry "$entry"
    qvb_keys Insert
    qvb_keys F5
    qvb_wait "+Copy 1 file"
    figures=$(qvb_timed Enter -- "-Copy 1 file" -"Reading Directories" -Copying "+@100-200:$entry")
    echo "$figures"
    qvb_stop
    if [ "$(find "$target/$entry" -type f | wc -l)" != "$count" ]; then
        echo "the copy of $entry is not whole" >&2
        exit 1
    fi
}

r=1
while [ "$r" -le "$rounds" ]; do
    for entry in deep flat; do
        qvb_record "scan_$entry" "$(scan_round "$entry")"
        qvb_record "copy_$entry" "$(copy_round "$entry")"
    done
    echo "round $r of $rounds done"
    r=$((r + 1))
done

echo "medians of $rounds rounds, cores $QVB_CORES, $count folders of one file each ($total bytes)"
qvb_row "F3 (size scan) of the deep chain" scan_deep "flat" scan_flat
qvb_row "F5 (scan and copy) of the chain" copy_deep "flat" copy_flat
