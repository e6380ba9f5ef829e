# The benchmark scripts' shared harness, sourced by tests/**/bench_*.sh.
# It times the program as a user meets it: quorvane under qvhost in a tmux
# pane of 200x50, and the tool it is compared with in a plain tmux pane of
# the same size, both bound to the same cores, with their data on a RAM disk.
#
#   QV_BENCH_CORES  the cores (a taskset list, e.g. 4,5); all cores when unset.
#                   The tmux server, the pane's programs and the poller run
#                   there; nothing else of the benchmark does.
#   QV_BENCH_POLL_MS  the interval of the looks at the pane (default 2).
#   QV_BENCH_SETTLE_MS  how long the screen that ends a timed wait must then
#                   stay unchanged (default 150); the time is that of the
#                   first look at the screen that stood.
#   QV_BENCH_CPU    perf (the kernel's task clock, precise; the default
#                   where perf can count) or proc (/proc clock ticks).
#
# Use:
#   . tests/bench/qvbench.sh
#   qvb_setup NAME                  work dir $QVB_WORK on /dev/shm, removed at exit
#   qvb_build BUILD TARGET...       configures and builds BUILD (Release) when a target is missing
#   qvb_program BUILD DIR ARGS...   quorvane under qvhost in a fresh pane, cwd DIR, fresh data
#                                   folder (settings from $QVB_INI, drives $QVB_DRIVES);
#                                   returns when the key bar is drawn
#   qvb_shell DIR                   a plain sh in a fresh pane, cwd DIR; returns at its prompt
#   qvb_program_shell BUILD DIR     the same with quorvane's environment (as qvb_program sets
#                                   it) exported; $QVB_QVHOST names qvhost, to be typed
#   qvb_keys KEY...                 tmux key names, untimed
#   qvb_text TEXT                   literal text, untimed
#   qvb_wait STATE...               waits (untimed) for a state
#   qvb_timed KEY... -- STATE...    "<wall ms> <cpu ms>" from the keys to the state
#   qvb_tool COMMAND-LINE           types the line in the plain pane and times its Enter
#                                   until the line's last output: "<wall ms> <cpu ms>"
#   qvb_command DIR COMMAND...      runs COMMAND in DIR on the cores, its output to a file, and
#                                   times it from its start to its exit: "<wall ms> <cpu ms>"
#   qvb_peak_kib                    peak resident memory of the program (VmHWM), KiB
#   qvb_stop                        ends the pane (and its tmux server)
#   qvb_record KEY VALUE...         keeps one round's figures under KEY
#   qvb_median KEY [COLUMN]         the median of KEY's figures (column 1 by default)
#   qvb_row LABEL PROGRAM_KEY TOOL TOOL_KEY  prints wall and CPU medians side by side with ratios
# A STATE is conditions on one screen: +TEXT shows, -TEXT does not show,
# +@X0-X1:TEXT within columns X0..X1-1 (and +@X0-X1,Y0-Y1:TEXT within rows);
# "then" separates states waited for in turn (see qvbench_pane.py).

QVB_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
QVB_ROOT=$(cd "$QVB_HERE/../.." && pwd)
QVB_CORES=${QV_BENCH_CORES:-0-$(($(nproc --all) - 1))}
QVB_POLL_MS=${QV_BENCH_POLL_MS:-2}
QVB_SETTLE_MS=${QV_BENCH_SETTLE_MS:-150}
QVB_SOCKET=qvbench-$$

qvb_setup() {
    command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 1; }
    local base=/dev/shm
    [ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
    QVB_WORK=$(mktemp -d "$base/qvbench-$1-XXXXXX")
    : > "$QVB_WORK/figures"
    trap qvb_cleanup EXIT
    trap 'exit 130' INT TERM
    if [ -z "${QV_BENCH_CPU:-}" ]; then
        if perf stat -e task-clock -x , -o /dev/null true >/dev/null 2>&1; then
            QV_BENCH_CPU=perf
        else
            QV_BENCH_CPU=proc
        fi
    fi
    echo "cores $QVB_CORES, data in $QVB_WORK, CPU from $QV_BENCH_CPU, looks every $QVB_POLL_MS ms"
}

qvb_cleanup() {
    tmux -L "$QVB_SOCKET" kill-server 2>/dev/null || true
    [ -n "${QVB_WORK:-}" ] && rm -rf "$QVB_WORK"
}

qvb_build() {
    local build=$1 target missing=
    shift
    for target in "$@"; do
        [ -x "$build/bin/$target" ] || [ -x "$build/tests/$target" ] || missing=1
    done
    [ -z "$missing" ] && return 0
    (
        . "$QVB_ROOT/cmake/setup.sh"
        # Warnings stay warnings here: the optimiser of some compilers sees
        # more of them than the test builds do, and figures need no -Werror.
        cmake -S "$QVB_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=ON -DQV_WERROR=OFF >/dev/null
        cmake --build "$build" -j "$(qv_jobs)" --target "$@"
    )
}

qvb_pane_py() {
    taskset -c "$QVB_CORES" python3 "$QVB_HERE/qvbench_pane.py" "$QVB_SOCKET" "$@"
}

# A fresh tmux server and session of 200x50 running COMMAND (a shell line)
# in DIR; the server and everything in the pane are bound to the cores.
qvb_pane() {
    local dir=$1 command=$2
    tmux -L "$QVB_SOCKET" kill-server 2>/dev/null || true
    printf 'set -g default-size 200x50\nset -g history-limit 2000\n' > "$QVB_WORK/tmux.conf"
    # The size is fixed once the session stands (tmux 3.3 takes no manual
    # window size from the file it starts with).
    (cd "$dir" && taskset -c "$QVB_CORES" tmux -L "$QVB_SOCKET" -f "$QVB_WORK/tmux.conf" \
        new-session -d -x 200 -y 50 "$command" \; set -g window-size manual)
}

qvb_keys() { tmux -L "$QVB_SOCKET" send-keys -t 0 "$@"; }
qvb_text() { tmux -L "$QVB_SOCKET" send-keys -t 0 -l -- "$1"; }
qvb_wait() { qvb_pane_py wait --poll-ms "$QVB_POLL_MS" --timeout "${QVB_TIMEOUT:-600}" "$@"; }
qvb_screen() { tmux -L "$QVB_SOCKET" capture-pane -p -t 0; }
qvb_stop() { tmux -L "$QVB_SOCKET" kill-server 2>/dev/null || true; }

qvb_timed() {
    local keys=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        keys+=(--key "$1")
        shift
    done
    shift
    qvb_pane_py timed --poll-ms "$QVB_POLL_MS" --settle-ms "$QVB_SETTLE_MS" --cpu "$QV_BENCH_CPU" "${keys[@]}" "$@"
}

# A Windows form of a POSIX path on drive C: (C=/).
qvb_windows_path() { printf 'C:%s' "$1" | tr / '\\'; }

# quorvane under qvhost with a data folder of its own (settings from the
# file $QVB_INI when set, copied in), the panels on what ARGS say, the
# drives $QVB_DRIVES (default C=/).
# The environment of the program's pane, as words for env or export, with a
# fresh data folder.
qvb_program_env() {
    local appdata="$QVB_WORK/appdata"
    rm -rf "$appdata"
    mkdir -p "$appdata"
    printf "TERM=xterm-256color TZ=UTC QUORVANE_DRIVES='%s' APPDATA='%s'" "${QVB_DRIVES:-C=/}" "$(qvb_windows_path "$appdata")"
}

qvb_program() {
    local build=$1 dir=$2
    shift 2
    local environment
    environment=$(qvb_program_env)
    local args=() a
    [ -n "${QVB_INI:-}" ] && cp "$QVB_INI" "$QVB_WORK/appdata/bench.ini" && args+=("$(qvb_windows_path "$QVB_WORK/appdata/bench.ini")")
    for a in "$@"; do args+=("$a"); done
    local line="exec env $environment '$build/bin/qvhost'"
    for a in "${args[@]}"; do line+=" '$a'"; done
    qvb_pane "$dir" "$line"
    qvb_wait "+10Quit"
}

# A user starting the program from a shell: the line typed there is timed
# as a tool's is, from its Enter.
qvb_program_shell() {
    QVB_QVHOST="$1/bin/qvhost"
    qvb_pane "$2" "export $(qvb_program_env); PS1='$ ' exec sh"
    qvb_wait '+$'
}

qvb_shell() {
    qvb_pane "$1" "PS1='$ ' exec sh"
    qvb_wait '+$'
}

# The tool: the line is typed, then its Enter is timed until the mark that
# an echo after it prints. The typed line shows the mark unexpanded, and the
# mark differs from call to call, so an earlier one on the screen never
# ends the wait.
qvb_tool() {
    local n=$((RANDOM * 32768 + RANDOM))
    qvb_pane_py timed --poll-ms "$QVB_POLL_MS" --settle-ms "$QVB_SETTLE_MS" --cpu "$QV_BENCH_CPU" --text "$1; echo QVB-\$(($n+1))-DONE" \
        --key Enter "+QVB-$((n + 1))-DONE"
}

# A command-line tool as such a tool is timed on its own: started (no shell,
# no pane), its output into a file, until it exits.
qvb_command() {
    local dir=$1
    shift
    taskset -c "$QVB_CORES" python3 "$QVB_HERE/qvbench_command.py" "$dir" "$QVB_WORK/command.out" "$@"
}

# The peak resident memory of the program in the pane (quorvane, not qvhost).
qvb_peak_kib() {
    local pane pid
    pane=$(tmux -L "$QVB_SOCKET" display -p -t 0 '#{pane_pid}')
    for pid in $(ps -o pid= --ppid "$pane") $pane; do
        if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = quorvane ]; then
            awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status"
            return
        fi
    done
    echo 0
}

qvb_record() { echo "$*" >> "$QVB_WORK/figures"; }

qvb_median() {
    awk -v key="$1" -v c="$((${2:-1} + 1))" '$1 == key { print $c }' "$QVB_WORK/figures" | sort -g |
        awk '{ v[NR] = $1 } END { if (NR == 0) print "?"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

qvb_rounds() { awk -v key="$1" '$1 == key' "$QVB_WORK/figures" | wc -l; }

# "<least>-<most>" of KEY's figures in COLUMN (1 by default).
qvb_spread() {
    awk -v key="$1" -v c="$((${2:-1} + 1))" '$1 == key { print $c }' "$QVB_WORK/figures" | sort -g |
        awk 'NR == 1 { least = $1 } { most = $1 } END { if (NR == 0) print "?"; else printf "%s-%s\n", least, most }'
}

# One line: the program's and the tool's median wall and CPU, and the
# ratios; then the spread of the rounds' wall times, which tells how far a
# busy machine moved them.
qvb_row() {
    local label=$1 pkey=$2 tool=$3 tkey=$4
    awk -v label="$label" -v tool="$tool" -v pw="$(qvb_median "$pkey" 1)" -v pc="$(qvb_median "$pkey" 2)" \
        -v tw="$(qvb_median "$tkey" 1)" -v tc="$(qvb_median "$tkey" 2)" -v n="$(qvb_rounds "$pkey")" 'BEGIN {
        printf "%-34s quorvane %9.1f ms wall %9.1f ms CPU | %-14s %9.1f ms wall %9.1f ms CPU | ratio wall %5.2f CPU %5.2f (%d rounds)\n",
            label, pw, pc, tool, tw, tc, (tw > 0 ? pw / tw : 0), (tc > 0 ? pc / tc : 0), n }'
    echo "    wall of the rounds: quorvane $(qvb_spread "$pkey") ms, $tool $(qvb_spread "$tkey") ms"
}
