#!/usr/bin/env bash
# The file find benchmark. Prints figures and their ratios; asserts none.
#   tests/fileops/find/bench_find_100k.sh [BUILD-DIR] [FILES] [ROUNDS]
# BUILD-DIR is an optimised build (default build/rel, made here as Release
# when missing). FILES (default 100000) small text files lie in folders of
# 100 on the RAM disk; one in ten is named *.log and one in a hundred holds
# the word "needle". QV_BENCH_CORES binds everything timed to those cores
# (tests/bench/qvbench.sh).
#
# As a user meets it: the program under qvhost in a tmux pane of 200x50,
# Alt+F7 over the tree, by name ("*.log") and by content (every file,
# "needle", case-sensitive), timed from the Enter that starts the search to
# the "Search Complete:" summary; beside `find -name '*.log'`, `grep -rl
# needle` and, when installed, `rg -l needle`, timed as a command-line tool
# is timed on its own: from its start to its exit, its output in a file
# (qvb_command; no pane, no terminal to print to). The program
# and the tools take turns round by round (ROUNDS, default 5). Printed: the
# medians of wall and CPU time (the whole process tree's user + system),
# the ratios program / tool, the counts found and the program's peak
# resident memory.
#
# QV_BENCH_ENGINE=1 first times the find engine without a window
# (qv_find_bench, in-process) beside the same tools, as before.
set -eu
here=$(cd "$(dirname "$0")/../../.." && pwd)
. "$here/tests/bench/qvbench.sh"
build=${1:-$here/build/rel}
files=${2:-100000}
rounds=${3:-5}
case $build in /*) ;; *) build=$PWD/$build ;; esac
qvb_build "$build" quorvane qvhost
qvb_setup find
tree="$QVB_WORK/tree"
mkdir -p "$tree"

awk -v n="$files" -v root="$tree" 'BEGIN {
    for (i = 0; i < n; i++) {
        dir = root "/d" int(i / 100)
        if (i % 100 == 0) system("mkdir -p " dir)
        name = dir "/f" i (i % 10 == 0 ? ".log" : ".txt")
        printf "line one of file %d\nsome words to read through\n%s\nthe end\n", i,
               (i % 100 == 7 ? "a needle in the hay" : "only hay here") > name
        close(name)
    }
}'

if [ "${QV_BENCH_ENGINE:-}" = 1 ]; then
    qvb_build "$build" qv_find_bench
    echo "== the engine without a window (in-process)"
    engine_ms() { QUORVANE_DRIVES='C=/' TZ=UTC taskset -c "$QVB_CORES" "$build/bin/qv_find_bench" "$tree" "$@" | awk '{ print $2, $4 }'; }
    tool_ms() { qvb_command "$tree" "$@" | awk '{ print $1 }'; }
    r=1
    while [ "$r" -le "$rounds" ]; do
        qvb_record engine_name "$(engine_ms '*.log')"
        qvb_record engine_find "$(tool_ms find "$tree" -name '*.log')"
        qvb_record engine_content "$(engine_ms '*' needle)"
        qvb_record engine_grep "$(tool_ms grep -rl needle "$tree")"
        r=$((r + 1))
    done
    for pair in "name find -name" "content grep -rl"; do
        set -- $pair
        awk -v what="$1" -v tool="$2 $3" -v e="$(qvb_median "engine_$1")" -v n="$(qvb_median "engine_$1" 2)" \
            -v t="$(qvb_median "engine_$2")" 'BEGIN {
            printf "engine by %-8s %9.1f ms (%d found)   %-10s %9.1f ms   ratio %.2f\n", what, e, n, tool, t, (t > 0 ? e / t : 0) }'
    done
fi

# The search starts at the root of drive T: (the tree), goes into every
# folder and tells case, as grep does.
export QVB_INI="$QVB_WORK/find.ini" QVB_DRIVES="C=/;T=$tree"
printf '[General Options]\r\nFFRootSearch=on\r\nFFRecurse=on\r\nFFCase=on\r\nFFMultiDrive=off\r\n' > "$QVB_INI"

# One search in the program: "<wall ms> <cpu ms> <found> <peak KiB>".
program_round() {
    local masks=$1 text=$2 figures found
    qvb_program "$build" "$tree" -l 'T:\' -r 'T:\'
    qvb_keys M-F7
    qvb_wait '+File(s) to find:'
    # A fresh data folder: the first character typed replaces the default masks.
    qvb_text "$masks"
    if [ -n "$text" ]; then
        qvb_keys Tab
        qvb_text "$text"
        qvb_wait "+$text"
    fi
    figures=$(qvb_timed Enter -- '+Search Complete:')
    found=$(qvb_screen | sed -n 's/.*Search Complete: *\([0-9,]*\).*/\1/p' | tr -d , | head -n 1)
    echo "$figures ${found:-0} $(qvb_peak_kib)"
    qvb_stop
}

have_rg=
command -v rg > /dev/null && have_rg=1
r=1
while [ "$r" -le "$rounds" ]; do
    qvb_record name "$(program_round '*.log' '')"
    qvb_record find "$(qvb_command "$tree" find "$tree" -name '*.log')"
    qvb_record content "$(program_round '*' needle)"
    qvb_record grep "$(qvb_command "$tree" grep -rl needle "$tree")"
    [ -n "$have_rg" ] && qvb_record rg "$(qvb_command "$tree" rg -l needle "$tree")"
    echo "round $r of $rounds done"
    r=$((r + 1))
done

echo "$files files in $((files / 100)) folders, medians of $rounds rounds, cores $QVB_CORES"
echo "found: by name $(qvb_median name 3) (find: $(find "$tree" -name '*.log' | wc -l)), by content $(qvb_median content 3) (grep: $(grep -rl needle "$tree" | wc -l))"
qvb_row "Alt+F7 by name (*.log)" name "find -name" find
qvb_row "Alt+F7 by content (needle)" content "grep -rl" grep
[ -n "$have_rg" ] && qvb_row "Alt+F7 by content (needle)" content "rg -l" rg
echo "peak resident memory of quorvane: by name $(qvb_median name 4) KiB, by content $(qvb_median content 4) KiB"
