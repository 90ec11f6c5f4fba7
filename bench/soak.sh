#!/usr/bin/env bash
# The window on the drawer screen against the demo broadcaster on its fastest schedule (a new
# element every 3 s), for MINUTES minutes (default 60): prints the resident memory of the client,
# and of the client with the processes it started (the web engine's), every minute, then the slope
# of each by least squares over the minutes after the first (start-up is not growth) and over the
# second half, in MB/h. The client plays to the null sink of a private PulseAudio; each minute the
# bench listens to that sink for 2 s (the level of what reached it, 0 for silence) and counts the
# client's connections to the broadcaster: the run fails when the client's stream was not on the sink
# or was silent at a minute's look (its figures would not be those of a listener's client). The
# client's log is kept in SOAK_LOG (default soak-client.log in the current folder), and each minute's
# list of its connections beside it.
# Runs under a virtual X server when no display is set, with a small window manager in it (WM,
# default openbox; WM= runs none); installs PulseAudio, xvfb and the manager from Debian when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
minutes=${1:-60}
log=$(realpath -m "${SOAK_LOG:-soak-client.log}")
WM=${WM-openbox}

work=$(mktemp -d)
bench_broadcaster "$work" --minutes-per-element 0.05
export HOME="$work/home"
mkdir -p "$HOME"

bench_install iproute2 pulseaudio pulseaudio-utils
bench_pulse "$work"
run=()
if [ -z "${DISPLAY:-}" ]; then
    bench_install xvfb xauth dbus x11-utils ${WM:+"$WM"}
    export WM
    run=(bench/private_x.sh dbus-run-session --)
fi
"${run[@]}" build/app/skora-radio --host "$host" --app-dir "$work/app" >"$log" 2>&1 &
client=$!
: >"$log.connections"
EXTRA_CLEANUP="$EXTRA_CLEANUP $client"

# The client itself is the process named skora-radio-window under the wrappers.
pid=""
for _ in $(seq 1 100); do
    pid=$(pgrep -n -f "skora-radio-window --host $host" || true)
    [ -n "$pid" ] && break
    sleep 0.1
done
[ -n "$pid" ] || { echo "soak: the window did not start" >&2; exit 1; }
# Ending the wrappers does not end the window: it is stopped by its own id.
EXTRA_CLEANUP="$EXTRA_CLEANUP $pid"

port=${host##*:}
port=${port%%/*}
# Established connections from the client's own process to the broadcaster; each minute's list (with
# the bytes each received) goes to the log's side file "<log>.connections".
connections() {
    ss -tnpiH state established "( dport = :$port )" 2>/dev/null >"$work/ss"
    { echo "== minute $minute"; cat "$work/ss"; } >>"$log.connections"
    grep -c "pid=$pid," "$work/ss" || true
}

echo "minute  client_MiB  with_children_MiB  connections  sink_level"
: >"$work/samples"
started=$(date +%s)
for minute in $(seq 1 "$minutes"); do
    # Each look at its minute of the clock, whatever the looks themselves took on a busy machine.
    sleep "$(awk -v due="$((started + minute * 60))" -v now="$(date +%s.%N)" 'BEGIN { d = due - now; print (d > 0 ? d : 0) }')"
    kill -0 "$pid" 2>/dev/null || { echo "soak: the client ended early (log: $log)" >&2; exit 1; }
    own=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    all=$("$bench_python" -S bench/tree_rss.py "$pid")
    held=$(connections)
    # Silent unless the client's stream is on the sink and what reached it is above silence.
    level=0
    players=$(bench_sink_players)
    grep -qx skora-radio-window <<<"$players" && level=$(bench_sink_level 2)
    echo "$minute $own $all $held $level" >>"$work/samples"
    awk -v m="$minute" -v o="$own" -v a="$all" -v c="$held" -v l="$level" \
        'BEGIN {printf "%6d  %10.1f  %17.1f  %11d  %10.1f\n", m, o / 1024, a / 1024, c, l}'
done
stopped=$(awk '$5 <= 0' "$work/samples" | wc -l)

# Least squares over the minutes after the first, and over the second half alone (caches that fill
# up to their bounds make the first half rise; a leak keeps rising); KiB per minute to MB per hour.
slope() { # first minute, label
    awk -v from="$1" -v label="$2" '$1 >= from { n++; x += $1; xx += $1 * $1; o += $2; xo += $1 * $2; a += $3; xa += $1 * $3; last = $1 }
         END {
           if (n < 2) { print "slope: too few minutes (give 3 or more)"; exit }
           d = n * xx - x * x
           printf "slope %s: client %+.1f MB/h, with children %+.1f MB/h (minutes %d-%d)\n", label,
                  (n * xo - x * o) / d * 60 * 1024 / 1e6, (n * xa - x * a) / d * 60 * 1024 / 1e6, from, last
         }' "$work/samples"
}
slope 2 "after start-up"
slope $((minutes / 2 + 1)) "second half"
echo "log of the client: $log"
# A stall between two looks shows only in the log: the stream went back to buffering and came back.
echo "times the stream stalled and buffered again: $(grep -a -c '^stream: Buffering' "$log" || true)"
if [ "$stopped" -gt 0 ]; then
    echo "soak: the sink did not hear the client at $stopped of $minutes minutes: the figures are not of playing" >&2
    exit 1
fi
