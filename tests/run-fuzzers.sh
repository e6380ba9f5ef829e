#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, build/fuzz) and runs each on a fresh copy
# of its seeds. ./test runs every target for a few seconds; run it by hand for
# longer runs:
#   tests/run-fuzzers.sh                  every target, 5 seconds each
#   tests/run-fuzzers.sh -t 600 HostFrames   one target for ten minutes
#   tests/run-fuzzers.sh -t 60 -k            keep what the runs found as corpus
#   tests/run-fuzzers.sh -b build/test       the targets of a tree configured
#                                            with -DQV_FUZZ=ON already (./test's)
# A crash leaves its input in BUILD/artifacts/<Name>/ and fails the run;
# replay it with BUILD/fuzz/fuzz_<Name> <file> (BUILD: build/fuzz unless -b).
set -euo pipefail
cd "$(dirname "$0")/.."
source cmake/setup.sh

seconds=5
keep=0
build=""
while getopts "t:kb:h" opt; do
    case $opt in
        t) seconds=$OPTARG ;;
        k) keep=1 ;;
        b) build=$OPTARG ;;
        *) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

if [ -z "$build" ]; then
    build=build/fuzz
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
          -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_C_FLAGS=-O1 -DQV_FUZZ=ON >/dev/null
elif [ ! -f "$build/fuzz-targets.txt" ]; then
    echo "$build is not configured with -DQV_FUZZ=ON" >&2
    exit 2
fi
cmake --build "$build" -j "${QV_FUZZ_JOBS:-$(qv_jobs)}" --target qv_fuzz_all

# The environment of the tests: a fixed time zone and the drive map.
export TZ=UTC QUORVANE_DRIVES='C=/;S=/dev/shm'
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

# The targets run side by side, one per job (each fuzzer is one process on
# one core); each one's lines are printed when it ends.
jobs=${QV_FUZZ_JOBS:-$(qv_jobs)}
run_one() {  # run_one NAME EXE SEEDS: 0 when the target ran clean
    local name=$1 exe=$2 seeds=$3
    local corpus="$build/corpus/$name" artifacts="$build/artifacts/$name"
    if [ "$keep" = 0 ] || [ ! -d "$corpus" ]; then
        rm -rf "$corpus"
        mkdir -p "$corpus"
        cp -R "$seeds"/. "$corpus"/
    fi
    mkdir -p "$artifacts"
    if "$exe" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$artifacts/" "$corpus" >"$build/$name.log" 2>&1; then
        { echo "== fuzz $name (${seconds}s)"; grep -E '^(stat::number_of_executed_units|Done)' "$build/$name.log" || true; } \
            >"$build/$name.summary"
        return 0
    fi
    { echo "== fuzz $name (${seconds}s): FAILED"; tail -n 60 "$build/$name.log"; } >"$build/$name.summary"
    return 1
}

failed=()
ran=0
declare -A running=()
reap() {  # waits for one target and prints what it did
    local pid rc=0
    wait -n -p pid "${!running[@]}" || rc=$?
    cat "$build/${running[$pid]}.summary"
    [ "$rc" -eq 0 ] || failed+=("${running[$pid]}")
    unset "running[$pid]"
}
while IFS=$'\t' read -r name exe seeds; do
    [ -n "$name" ] || continue
    if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qxF "$name"; then
        continue
    fi
    ran=$((ran + 1))
    while [ ${#running[@]} -ge "$jobs" ]; do reap; done
    run_one "$name" "$exe" "$seeds" &
    running[$!]=$name
done <"$build/fuzz-targets.txt"
while [ ${#running[@]} -gt 0 ]; do reap; done

if [ $# -gt 0 ] && [ "$ran" = 0 ]; then
    echo "no fuzz target named: $*" >&2
    exit 2
fi
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz targets that failed: ${failed[*]} (inputs in $build/artifacts/)" >&2
    exit 1
fi
echo "== $ran fuzz targets ran clean"
