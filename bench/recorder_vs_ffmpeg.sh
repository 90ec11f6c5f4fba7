#!/usr/bin/env bash
# Records SECONDS (default 10) of a tone five times each with the Speak Up recorder
# (bench_record_clip) and with `ffmpeg -f pulse ... -c:a aac`, in turn, from a private PulseAudio
# server whose default input is the monitor of a null sink that a tone plays into; reports the median
# wall and CPU seconds and peak memory of each with GNU time. Both write AAC, mono, 48 kHz, 64 kbit/s.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
seconds=${1:-10}
runs=5
bench_install time
scripts/setup >/dev/null

work=$(mktemp -d)
server=""
tone=""
trap 'for p in $tone $server; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
cat >"$work/server.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/native
load-module module-null-sink sink_name=bench_null
set-default-source bench_null.monitor
PA
HOME=$work XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work pulseaudio --daemonize=no --exit-idle-time=-1 -n \
    -F "$work/server.pa" --use-pid-file=no --disable-shm=yes 2>/dev/null &
server=$!
for _ in $(seq 1 100); do [ -S "$work/native" ] && break; sleep 0.1; done
export PULSE_SERVER="unix:$work/native"
ffmpeg -loglevel error -re -f lavfi -i "sine=frequency=440:sample_rate=48000" -f pulse -device bench_null tone &
tone=$!
sleep 1

measure() { # name command...
    local name=$1
    shift
    for i in $(seq 1 $runs); do
        /usr/bin/time -f "%e %U %S %M" -o "$work/time-$name.$i" "$@" >/dev/null 2>&1
    done
    median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
    local wall cpu peak
    wall=$(cat "$work/time-$name".* | awk '{ print $1 }' | median)
    cpu=$(cat "$work/time-$name".* | awk '{ print $2 + $3 }' | median)
    peak=$(cat "$work/time-$name".* | awk '{ print $4 }' | median)
    printf "%-8s wall %s s  cpu %s s  peak %s KiB (medians of %d runs)\n" "$name" "$wall" "$cpu" "$peak" "$runs"
}
measure skora build/bench/bench_record_clip "$seconds" "$work/skora.m4a"
measure ffmpeg ffmpeg -loglevel error -f pulse -i default -t "$seconds" -ac 1 -ar 48000 -c:a aac -b:a 64k \
    -y "$work/ffmpeg.m4a"
