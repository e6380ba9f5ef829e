#!/usr/bin/env bash
# The copy benchmark. Prints figures and their ratio to cp; asserts none.
#   tests/fileops/bench_copy.sh [BUILD-DIR] [BIG-MB] [SMALL-FILES] [ROUNDS]
# BUILD-DIR is an optimised build (default build/rel, made here as Release
# when missing). The data, on the RAM disk: one file of BIG-MB MiB (default
# 1024; 0 leaves it out) and SMALL-FILES files of 1 to 16 KiB (default
# 10000) in one folder. QV_BENCH_CORES binds everything timed to those cores
# (tests/bench/qvbench.sh).
#
# Each of ROUNDS rounds (default 5) copies each with F5 in the program under
# qvhost in a tmux pane of 200x50, timed as a user meets it (from the Enter
# of the copy dialog to the final screen: the copy window gone and the other
# panel showing the copy), then with `cp` of the big file and `cp -r` of the
# folder typed in a plain tmux pane of the same size (from their Enter to
# the shell's next line). Every copy goes to a fresh folder. Printed: the
# medians of wall and CPU time (the process tree's user + system), MB/s, the
# ratios program / cp, and the program's peak resident memory.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/bench/qvbench.sh"
build=${1:-$here/build/rel}
big_mb=${2:-1024}
small=${3:-10000}
rounds=${4:-5}
case $build in /*) ;; *) build=$PWD/$build ;; esac
qvb_build "$build" quorvane qvhost
qvb_setup copy
source_dir="$QVB_WORK/source"
mkdir -p "$source_dir/many"

folders=many
if [ "$big_mb" -gt 0 ]; then
    head -c $((big_mb * 1024 * 1024)) /dev/urandom > "$source_dir/big.bin"
    folders="many big.bin"
fi
awk -v n="$small" -v dir="$source_dir/many" 'BEGIN {
    srand(7)
    block = "x"
    while (length(block) < 16384) block = block block
    for (i = 1; i <= n; i++) {
        name = dir "/f" i
        printf "%s", substr(block, 1, 1024 + int(rand() * 15 * 1024)) > name
        close(name)
    }
}'
many_bytes=$(du -sb "$source_dir/many" | cut -f1)
big_bytes=0
[ "$big_mb" -gt 0 ] && big_bytes=$(stat -c %s "$source_dir/big.bin")

# The copy of one entry in the program: "<wall ms> <cpu ms> <peak KiB>".
# In the source panel the folder comes first, after "..", then the file.
program_round() {
    local entry=$1 steps=$2 target figures
    target="$QVB_WORK/program"
    rm -rf "$target"
    mkdir -p "$target"
    qvb_program "$build" "$QVB_WORK" -l "$(qvb_windows_path "$source_dir")" -r "$(qvb_windows_path "$target")"
    qvb_keys Home
    local i=0
    while [ "$i" -lt "$steps" ]; do
        qvb_keys Down
        i=$((i + 1))
    done
    qvb_keys F5
    qvb_wait "+Copy \"$entry\" to"
    # Done when the dialog, the size scan's window and the copy window are
    # gone and the other panel, read again, lists the copy (the scan's window
    # names the source, whose last name reaches into the other panel's
    # columns).
    figures=$(qvb_timed Enter -- "-Copy \"$entry\" to" -"Reading Directories" -Copying "+@100-200:$entry")
    echo "$figures $(qvb_peak_kib)"
    qvb_stop
    check "$target/$entry" "$entry"
}
tool_round() {
    local entry=$1 target="$QVB_WORK/cp"
    rm -rf "$target"
    mkdir -p "$target"
    qvb_shell "$QVB_WORK"
    if [ -d "$source_dir/$entry" ]; then
        qvb_tool "cp -r '$source_dir/$entry' '$target/$entry'"
    else
        qvb_tool "cp '$source_dir/$entry' '$target/$entry'"
    fi
    qvb_stop
    check "$target/$entry" "$entry"
}
# A copy that is not whole makes the figures worthless: say so.
check() {
    if [ "$(du -sb "$1" | cut -f1)" != "$(du -sb "$source_dir/$2" | cut -f1)" ]; then
        echo "the copy $1 is not whole" >&2
        exit 1
    fi
}

r=1
while [ "$r" -le "$rounds" ]; do
    steps=1
    for entry in $folders; do
        qvb_record "qv_$entry" "$(program_round "$entry" "$steps")"
        qvb_record "cp_$entry" "$(tool_round "$entry")"
        steps=$((steps + 1))
    done
    echo "round $r of $rounds done"
    r=$((r + 1))
done

rate() {
    awk -v bytes="$1" -v ms="$2" 'BEGIN { printf "%.1f", (ms > 0 ? bytes / 1048576 / (ms / 1000) : 0) }'
}
echo "medians of $rounds rounds, cores $QVB_CORES"
qvb_row "$small files of 1-16 KiB" qv_many "cp -r" cp_many
echo "    MB/s: quorvane $(rate "$many_bytes" "$(qvb_median qv_many)"), cp -r $(rate "$many_bytes" "$(qvb_median cp_many)")"
if [ "$big_mb" -gt 0 ]; then
    qvb_row "one file of $big_mb MiB" qv_big.bin "cp" cp_big.bin
    echo "    MB/s: quorvane $(rate "$big_bytes" "$(qvb_median qv_big.bin)"), cp $(rate "$big_bytes" "$(qvb_median cp_big.bin)")"
fi
echo "peak resident memory of quorvane: $(qvb_median qv_many 3) KiB"
