#!/usr/bin/env bash
# One member out of an archive of 10,000, as a user meets it. Prints figures,
# medians and ratios; asserts none.
#   QV_BENCH_CORES=4,5 tests/archive/bench_archive_member.sh [BUILD-DIR] [ROUNDS]
# BUILD-DIR is a release build with quorvane and qvhost (default build/rel,
# built when missing); ROUNDS the rounds (default 5).
#
# Makes 10,000 files in 100 folders and packs them as a zip, a 7z and a
# tar.gz. Each round, for each archive in turn:
# - the program: quorvane under qvhost in a tmux pane of 200x50, the left
#   panel in the archive's folder dir_0, the cursor on one member, F5 and its
#   dialog open; timed from the dialog's Enter until the dialog is gone and the
#   right panel lists the member;
# - the archiver alone, the one the program runs (unzip, 7z, tar) and, where
#   installed, 7zz and bsdtar: the same member out of the same archive, as a
#   command-line tool is timed, from its start to its exit with its output in
#   a file (no shell, no pane).
# Program and archiver alternate round by round, on the cores QV_BENCH_CORES
# names (see tests/bench/qvbench.sh), with the data on a RAM disk.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build/rel}
rounds=${2:-5}
case $build in /*) ;; *) build=$PWD/$build ;; esac
. "$here/tests/bench/qvbench.sh"
qvb_build "$build" quorvane qvhost
for tool in zip 7z tar; do
    command -v $tool >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
qvb_setup archive-member

echo "== making 10,000 files and three archives of them"
mkdir -p "$QVB_WORK/tree" "$QVB_WORK/archives" "$QVB_WORK/out" "$QVB_WORK/tool"
(cd "$QVB_WORK/tree" && for d in $(seq 0 99); do
    mkdir "dir_$d" && (cd "dir_$d" && seq -f "file_%03g.txt" 0 99 | xargs -n 100 sh -c 'for f; do echo "$f" > "$f"; done' sh)
done)
# Names the panel's quick search tells apart by their first letter.
(cd "$QVB_WORK/tree" && zip -q -r ../archives/zipped.zip . && 7z a -bd ../archives/seven.7z . >/dev/null &&
    tar czf ../archives/tgz.tar.gz .)
rm -rf "$QVB_WORK/tree"
ls -l "$QVB_WORK/archives"

archives=$QVB_WORK/archives
out=$QVB_WORK/out
# archive, quick-search letter, member (each archive its own, so that the
# right panel lists a name it did not list before), the member as the tool
# is given it.
cases="zipped.zip z file_001.txt dir_0/file_001.txt
seven.7z s file_002.txt dir_0/file_002.txt
tgz.tar.gz t file_003.txt ./dir_0/file_003.txt"

# The program: one launch per round, each archive in turn.
program_round() {
    rm -f "$out"/*
    qvb_program "$build" "$QVB_WORK" -l "$(qvb_windows_path "$archives")" -r "$(qvb_windows_path "$out")"
    while read -r archive letter member _ <&3; do
        qvb_keys Home "M-$letter"
        qvb_wait "+@0-100:$archive"
        qvb_keys C-PageDown
        qvb_wait "+@0-100:\\$archive "
        qvb_keys Home Down Enter
        qvb_wait "+@0-100:\\$archive\\dir_0 "
        qvb_keys Home
        for _ in $(seq 0 "${member:7:1}"); do qvb_keys Down; done
        qvb_keys F5
        qvb_wait "+Extract \"$member\" to"
        set -- $(qvb_timed Enter -- "-Extract \"" "+@100-200:$member")
        qvb_record "qv_$archive" "$1" "$2"
        [ -f "$out/$member" ] || { echo "$member did not arrive" >&2; qvb_screen >&2; exit 1; }
        # Back to the archives' folder for the next one.
        qvb_keys Home Enter
        qvb_wait "+@0-100:\\$archive "
        qvb_keys Home Enter
        qvb_wait "-@0-100:\\$archive "
    done 3<<< "$cases"
    qvb_record peak_kib "$(qvb_peak_kib)"
    qvb_stop
}

# The archivers alone, each started on its own.
tool_round() {
    while read -r archive _ _ member <&3; do
        case $archive in
            *.zip) set -- "unzip unzip -o $archives/$archive $member" ;;
            *.7z) set -- "7z 7z x -y $archives/$archive $member" "7zz 7zz x -y $archives/$archive $member" ;;
            *.tar.gz) set -- "tar tar -xzf $archives/$archive $member" "bsdtar bsdtar -xzf $archives/$archive $member" ;;
        esac
        for line in "$@"; do
            command -v "${line%% *}" >/dev/null || continue
            rm -rf "$QVB_WORK/tool/dir_0"
            # A tool that fails ends the benchmark here (set -e), with its
            # message; its figures would time something else.
            figures=$(qvb_command "$QVB_WORK/tool" ${line#* })
            qvb_record "${line%% *}_$archive" $figures
            [ -f "$QVB_WORK/tool/$member" ] || { echo "$member did not arrive from ${line%% *}" >&2; exit 1; }
        done
    done 3<<< "$cases"
}

i=0
while [ $i -lt "$rounds" ]; do
    program_round
    tool_round
    i=$((i + 1))
done

echo
echo "== one member out of an archive of 10,000 (medians; cores $QVB_CORES)"
qvb_row "F5 of a zip member" qv_zipped.zip unzip unzip_zipped.zip
qvb_row "F5 of a 7z member" qv_seven.7z "7z x" 7z_seven.7z
[ "$(qvb_rounds 7zz_seven.7z)" -gt 0 ] && qvb_row "F5 of a 7z member" qv_seven.7z "7zz x" 7zz_seven.7z
qvb_row "F5 of a tar.gz member" qv_tgz.tar.gz "tar -xzf" tar_tgz.tar.gz
[ "$(qvb_rounds bsdtar_tgz.tar.gz)" -gt 0 ] && qvb_row "F5 of a tar.gz member" qv_tgz.tar.gz "bsdtar -xzf" bsdtar_tgz.tar.gz
echo "peak memory of quorvane: $(qvb_median peak_kib) KiB"
