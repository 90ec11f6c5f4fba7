#!/usr/bin/env bash
# Starts the window client N times and counts how each start ended: the window shown (its first
# screenshot saved), the client running without a window (it says so), a hang (neither within the
# time-out), or other (the client ended without either, a crash among them). Bounded in count and in
# time; every server it starts listens on 127.0.0.1 or a local socket only.
#
#   bench/window_starts.sh N [shared|fresh]
#
#   shared  every start against one virtual X server started once (default)
#   fresh   every start against a virtual X server started a moment before it
#
# LOAD=K runs K busy loops beside the starts (default 4), ended with the run and bounded by its
# time-outs. POLL=1 has other X clients open, query and close the display in a loop while each client
# starts, as a window test's checks do: a server without -noreset resets whenever its last client
# leaves, and refuses a client that comes meanwhile. XVFB_ARGS adds options to the X servers
# (-noreset, as the tests' servers run). PARALLEL=P starts P clients at once (default 1). TIMEOUT=S
# is each start's time-out in seconds (default 25). GDB=1 saves every thread's stack of a hung client
# before it is killed. KEEP=DIR keeps the logs of the starts that went wrong or opened late in DIR.
# CLIENT=PATH starts another build's skora-radio. Prints one line for each such start and, at the
# end:
#
#   starts=100 shown=100 reopened=0 headless=0 hangs=0 other=0
#
# where reopened counts the starts whose display did not open at the first try.
set -u
cd "$(dirname "$0")/.."
count=${1:?usage: bench/window_starts.sh N [shared|fresh]}
mode=${2:-shared}
load=${LOAD:-4}
parallel=${PARALLEL:-1}
timeout=${TIMEOUT:-25}
client=${CLIENT:-build/app/skora-radio}
keep=${KEEP:-}

if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    # The client's desktop media controls want a session bus; a private one, never the user's.
    exec dbus-run-session -- "$0" "$@" 2> >(grep -v -e dbus-daemon -e SpiRegistry >&2)
fi

source bench/common.sh
work=$(mktemp -d)
bench_broadcaster "$work"
[ -n "$keep" ] && mkdir -p "$keep"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY
export GDK_BACKEND=x11

# Starts Xvfb; prints its process and display number, nothing when it did not come up in 10 s.
start_x() {
    local dir=$1
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp ${XVFB_ARGS:-} 3>"$dir/display" >/dev/null 2>"$dir/x.log" &
    local pid=$!
    for _ in $(seq 1 100); do
        [ -s "$dir/display" ] && break
        sleep 0.1
    done
    [ -s "$dir/display" ] && echo "$pid $(head -n 1 "$dir/display")" || kill "$pid" 2>/dev/null
}

shared_x=
if [ "$mode" = shared ]; then
    mkdir -p "$work/x"
    read -r shared_x display < <(start_x "$work/x")
    [ -n "$shared_x" ] || { echo "the virtual X server did not start" >&2; exit 1; }
    export DISPLAY=":$display"
fi

# Busy loops as long as the run (at most the time every start could take).
loads=()
for _ in $(seq 1 "$load"); do
    timeout $((count * (timeout + 5) + 60)) sh -c 'while :; do :; done' &
    loads+=($!)
done
EXTRA_CLEANUP="${loads[*]} $shared_x"

# One start; writes its outcome (shown, headless, hang, other) and whether it reopened to $dir/result.
one_start() {
    local i=$1 dir="$work/start-$1" x= outcome=hang
    mkdir -p "$dir"
    : >"$dir/log"
    if [ "$mode" = fresh ]; then
        read -r x display < <(start_x "$dir")
        [ -n "$x" ] || { echo "other 0" >"$dir/result"; return; }
        export DISPLAY=":$display"
    fi
    local poller=
    if [ -n "${POLL:-}" ]; then
        (while :; do xwininfo -root -children >/dev/null 2>&1 & xwininfo -root >/dev/null 2>&1; wait; done) &
        poller=$!
    fi
    "$client" --host "$host" --app-dir "$dir/app" --audio-out null --screenshot "$dir/shot.png" --after 0 \
        >"$dir/out" 2>"$dir/log" &
    local pid=$!
    local end=$((SECONDS + timeout))
    while [ $SECONDS -lt $end ]; do
        if grep -q "^Screenshot: wrote" "$dir/log"; then
            outcome=shown
            break
        fi
        if grep -q "the client runs without a window" "$dir/log"; then
            outcome=headless
            break
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            outcome=other
            break
        fi
        sleep 0.1
    done
    [ -n "$poller" ] && kill "$poller" 2>/dev/null && wait "$poller" 2>/dev/null
    if [ "$outcome" = hang ] && [ -n "${GDB:-}" ]; then
        timeout 60 gdb -p "$pid" -batch -ex 'thread apply all bt' >"$dir/stacks.txt" 2>&1
    fi
    # A shown window closes as an interrupt asks it to; one that does not within 10 s is killed.
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ -n "$x" ] && kill "$x" 2>/dev/null && wait "$x" 2>/dev/null
    local reopened=0
    grep -q "the display did not open (attempt" "$dir/log" && reopened=1
    echo "$outcome $reopened" >"$dir/result"
    if [ "$outcome" != shown ] || [ "$reopened" = 1 ]; then
        echo "start $i: $outcome$([ "$reopened" = 1 ] && echo ", reopened"): $(head -c 300 "$dir/log" | tr '\n' '|')"
        [ -n "$keep" ] && cp -r "$dir" "$keep/start-$i"
    fi
    [ "$outcome" = shown ] && [ "$reopened" = 0 ] && rm -rf "$dir"
    return 0
}

i=0
while [ $i -lt "$count" ]; do
    batch=()
    for _ in $(seq 1 "$parallel"); do
        [ $i -lt "$count" ] || break
        i=$((i + 1))
        one_start $i &
        batch+=($!)
    done
    wait "${batch[@]}"
done

shown=0 reopened=0 headless=0 hangs=0 other=0
for result in "$work"/start-*/result; do
    [ -e "$result" ] || continue
    read -r outcome again <"$result"
    case $outcome in
    shown) ;;
    headless) headless=$((headless + 1)) ;;
    hang) hangs=$((hangs + 1)) ;;
    *) other=$((other + 1)) ;;
    esac
    reopened=$((reopened + again))
done
# Removed results are starts that showed at the first try.
shown=$((count - headless - hangs - other))
echo "starts=$count shown=$shown reopened=$reopened headless=$headless hangs=$hangs other=$other" \
    "(mode=$mode load=$load parallel=$parallel timeout=${timeout}s)"
