#!/usr/bin/env bash
# Runs every unit-test executable of a Windows build under wine and reports one
# summary line. The wine prefix is kept between runs; its drive S: is mapped to
# /dev/shm as the Linux tests map it, so the tests see a second file system
# under the same letter on both systems.
set -uo pipefail
build="$1"
source "$(dirname "$0")/setup.sh"

qv_wine_env
wine=$QV_WINE
export TZ=UTC
ln -sfn /dev/shm "$WINEPREFIX/dosdevices/s:"
# A running wineserver keeps the drives it found when it started: restart it,
# or the first programs of a new prefix find no S: (and their tests fail on
# errors that have nothing to do with the program).
"$(dirname "$wine")/wineserver" -k >/dev/null 2>&1 || wineserver -k >/dev/null 2>&1 || true

passed=0
failed=0
skipped=0
failures=()
restarted=()
count() {  # count LABEL FILE: the N of gtest's "[  LABEL  ] N tests" summary line
    sed -n "s/^\[ *$1 *\] \([0-9]*\) tests\{0,1\}[,.].*/\1/p" "$2" | head -n1
}
# The programs run side by side, QV_WINE_JOBS at a time (the cores by
# default): under wine most of a program's time is one thread, and the
# programs share nothing but the prefix, as they share /dev/shm on Linux. The
# largest start first, so that the longest program does not start last; each
# one's output is printed when it ends.
#
# They run in full mode, not brief: a program's output goes to a file, where
# the C library holds it back until it flushes, and only the full mode flushes
# before each test. So a program that dies still shows the test it died in,
# and one that never reached its tests shows no banner. A program that passed
# prints what brief mode would have: skips and the summary.
jobs=${QV_WINE_JOBS:-$(qv_jobs)}
outs=$(mktemp -d)
run_one() {  # run_one EXE OUT: the exit code of the program, 124 when stopped
    timeout 900 "$wine" "$1" >"$2" 2>&1
}
show() {  # show OUT RC: the whole output of a failed program, the gist of one that passed
    if [ "$2" -eq 0 ]; then
        tr -d '\r' <"$1" | grep -v '^\[ RUN      \]\|^\[       OK \]\|^\[----------\]\|^\[==========\] Running\|^\[  SKIPPED \] [^0-9]\|^$'
    else
        cat "$1"
    fi
}
declare -A running=()
reap() {  # waits for one program and counts what it did
    local pid rc=0 name out
    wait -n -p pid "${!running[@]}" || rc=$?
    name=${running[$pid]}
    unset "running[$pid]"
    out="$outs/$name"
    echo "-- $name"
    [ "$rc" -eq 124 ] && echo "$name: stopped after 900 s" >>"$out"
    # A program that ends in failure before its test framework has said a
    # word never reached its tests: wine failed to start it (seen once with
    # every program starting at the same moment after the server restart).
    # It runs once more, and that run counts; a program that cannot start
    # fails the second time as well.
    if [ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] && ! grep -q '^\[==========\]' "$out"; then
        echo "$name: ended with exit code $rc before any test ran, $(wc -c <"$out") bytes of output; once more:"
        cat "$out"
        rc=0
        run_one "$build/tests/$name.exe" "$out" || rc=$?
        restarted+=("$name")
    fi
    show "$out" "$rc"
    p=$(count PASSED "$out"); f=$(count FAILED "$out"); s=$(count SKIPPED "$out")
    passed=$((passed + ${p:-0}))
    skipped=$((skipped + ${s:-0}))
    if [ "$rc" -ne 0 ]; then
        failed=$((failed + ${f:-1}))
        failures+=("$name")
    fi
}
for exe in $(find "$build/tests" -name 'qv_test_*.exe' -printf '%s %p\n' | sort -rn | cut -d' ' -f2-); do
    while [ ${#running[@]} -ge "$jobs" ]; do reap; done
    name=$(basename "$exe" .exe)
    run_one "$exe" "$outs/$name" &
    running[$!]=$name
done
while [ ${#running[@]} -gt 0 ]; do reap; done
rm -rf "$outs"
"$(dirname "$wine")/wineserver" -k >/dev/null 2>&1 || wineserver -k >/dev/null 2>&1 || true
[ ${#restarted[@]} -eq 0 ] || echo "started again after wine failed to start them: ${restarted[*]}"
[ "$failed" -eq 0 ] || echo "failed under wine: ${failures[*]}"
echo "wine: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
