#!/usr/bin/env bash
# One file added to an archive and one member deleted from it, as a user
# meets it, beside the archiver doing the same on its own. Prints figures,
# medians and ratios; asserts none.
#   QV_BENCH_CORES=4,5 tests/archive/bench_archive_change.sh [BUILD-DIR] [ROUNDS] [SIZES-MB] [PLACES]
# BUILD-DIR is a release build with quorvane and qvhost (default build/rel,
# built when missing); ROUNDS the rounds (default 3); SIZES-MB the archive
# sizes in MB (default "20 300 1024"); PLACES where the archives lie:
# "shm" (the RAM disk, /dev/shm) and "disk" (QV_BENCH_DISK, default
# /var/tmp), both by default. The compressed tar is measured up to 300 MB
# unless QV_BENCH_BIG_TGZ=1 (its archiver unpacks and packs the whole
# archive each time: minutes per round at 1 GB). QV_BENCH_KINDS names the
# kinds measured (default "zip tar 7z tgz").
#
# Each archive holds files of incompressible bytes (stored, not packed, so
# that making it costs little), in a folder of the user's own. Each round,
# for each archive:
# - the program: quorvane under qvhost in a tmux pane of 200x50, the left
#   panel on a folder holding one 4-byte file, the right panel inside the
#   archive; F5 and its dialog open, timed from the dialog's Enter until
#   the right panel lists the new member; then F8 on that member in the
#   right panel and its question, timed from the Enter until the panel is
#   back without the member;
# - the archiver alone, as the program runs it (zip, tar, 7z, zevoz for
#   the tar.gz): the same file added to an identical copy of the archive in
#   place and the same member deleted again, each from its start to its
#   exit.
# The archive is put back from a pristine copy before each (untimed).
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build/rel}
rounds=${2:-3}
sizes=${3:-20 300 1024}
places=${4:-shm disk}
case $build in /*) ;; *) build=$PWD/$build ;; esac
. "$here/tests/bench/qvbench.sh"
qvb_build "$build" quorvane qvhost
for tool in zip 7z tar gzip; do
    command -v $tool >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
zevoz=$build/bin/zevoz
[ -x "$zevoz" ] || { echo "needs $zevoz (built with quorvane)" >&2; exit 1; }
qvb_setup archive-change
disk_base=${QV_BENCH_DISK:-/var/tmp}
disk_work=
cleanup_disk() { [ -n "$disk_work" ] && rm -rf "$disk_work"; qvb_cleanup; }
trap cleanup_disk EXIT

# archive kind, its extension, how it is made of the folder "data" (run in
# the folder above it), the archiver's add and delete as the program runs
# them (the archive, then the name follow).
kinds="zip zip|zip -q -0 -r %a data|zip -q %a %f|zip -q -d %a %f
tar tar|tar cf %a data|tar -rf %a %f|tar --delete -f %a %f
7z 7z|7z a -bd -mx0 %a data|7z a -bd -y %a %f|7z d -bd -y %a %f
tgz tar.gz|tar czf %a data|$zevoz -u %a -- %f|$zevoz -d %a -- %f"

# Runs a definition: %a the archive, %f the name.
expand() { local line=${1//%a/$2}; echo "${line//%f/$3}"; }

# The data of SIZE MB: files of at most 64 MB of random bytes.
make_data() {
    local into=$1 size=$2 left n=0
    rm -rf "$into" && mkdir -p "$into"
    left=$size
    while [ "$left" -gt 0 ]; do
        local piece=$((left < 64 ? left : 64))
        head -c $((piece * 1024 * 1024)) /dev/urandom > "$into/part_$n.bin"
        left=$((left - piece))
        n=$((n + 1))
    done
}

run_place() {
    local place=$1 root
    if [ "$place" = shm ]; then
        root=$QVB_WORK/shm
    else
        disk_work=$(mktemp -d "$disk_base/qvbench-archive-change-XXXXXX")
        root=$disk_work
    fi
    mkdir -p "$root/src" "$root/tool"
    printf 'new\n' > "$root/src/n.txt"
    for size in $sizes; do
        echo "== $place, $size MB: making the archives"
        make_data "$root/data" "$size"
        while IFS='|' read -r kind make add delete <&3; do
            set -- $kind
            local name=$1 ext=$2
            case " ${QV_BENCH_KINDS:-zip tar 7z tgz} " in *" $name "*) ;; *) continue ;; esac
            [ "$name" = tgz ] && [ "$size" -gt 300 ] && [ "${QV_BENCH_BIG_TGZ:-0}" != 1 ] && continue
            (cd "$root" && eval "$(expand "$make" "pristine.$ext" "")") >/dev/null
            local key="${place}_${size}_$name" i=0
            while [ $i -lt "$rounds" ]; do
                program_round "$root" "$ext" "$key"
                tool_round "$root" "$ext" "$key" "$add" "$delete"
                i=$((i + 1))
            done
            rm -f "$root/pristine.$ext" "$root/a.$ext" "$root/tool/a.$ext"
        done 3<<< "$kinds"
        rm -rf "$root/data"
    done
    [ "$place" = disk ] && rm -rf "$disk_work" && disk_work=
    return 0
}

# The program: the left panel on src (n.txt), the right inside a.EXT.
program_round() {
    local root=$1 ext=$2 key=$3
    cp "$root/pristine.$ext" "$root/a.$ext"
    qvb_program "$build" "$root" -l "$(qvb_windows_path "$root/src")" -r "$(qvb_windows_path "$root")"
    qvb_keys Tab
    qvb_keys M-a
    qvb_wait "+@100-200:a.$ext"
    qvb_keys C-PageDown
    qvb_wait "+@100-200:\\a.$ext "
    qvb_keys Tab
    qvb_keys Home
    qvb_keys Down
    qvb_keys F5
    qvb_wait "+Compress \"n.txt\" to"
    set -- $(qvb_timed Enter -- "-Compress \"" "+@100-200:n.txt")
    qvb_record "qv_add_$key" "$1" "$2"
    qvb_keys Tab
    qvb_keys M-n
    qvb_wait "+@100-200:n.txt"
    qvb_keys F8
    qvb_wait "+Do you wish to delete"
    # The panel back (its folder "data" listed again) without the member.
    set -- $(qvb_timed Enter -- "-Do you wish to delete" "+@100-200:data" "-@100-200:n.txt")
    qvb_record "qv_delete_$key" "$1" "$2"
    qvb_stop
}

# The archiver alone on an identical copy, where it stands.
tool_round() {
    local root=$1 ext=$2 key=$3 add=$4 delete=$5
    cp "$root/pristine.$ext" "$root/tool/a.$ext"
    cp "$root/src/n.txt" "$root/tool/n.txt"
    local figures
    figures=$(qvb_command "$root/tool" $(expand "$add" "a.$ext" "n.txt"))
    qvb_record "tool_add_$key" $figures
    figures=$(qvb_command "$root/tool" $(expand "$delete" "a.$ext" "n.txt"))
    qvb_record "tool_delete_$key" $figures
}

for place in $places; do
    run_place "$place"
done

echo
echo "== one file added and one member deleted (medians; cores $QVB_CORES)"
for place in $places; do
    for size in $sizes; do
        while IFS='|' read -r kind _ add delete <&3; do
            set -- $kind
            key="${place}_${size}_$1"
            [ "$(qvb_rounds "qv_add_$key")" -gt 0 ] || continue
            qvb_row "$place $size MB: add to $2" "qv_add_$key" "${add%% *}" "tool_add_$key"
            qvb_row "$place $size MB: delete from $2" "qv_delete_$key" "${delete%% *}" "tool_delete_$key"
        done 3<<< "$kinds"
    done
done
