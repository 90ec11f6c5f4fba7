#!/usr/bin/env bash
# Plays $1 s (default 60) of a demo channel with the headless skora-radio through the paced null sink,
# and the same stream address with mpv's null audio output, in RUNS (default 5) interleaved pairs
# (ours, mpv, ours, mpv, ...), each player pinned to the processors PIN (default 6,7; PIN= pins none)
# and stopped by the wall clock after the same time (SIGINT from timeout: mpv's --length would count
# media time, which runs ahead of the clock while its cache fills). Prints each pair's CPU seconds and
# peak resident memory, then min / median / max of each side and of the pair's ratio. Installs mpv
# and GNU time from Debian when missing; CLIENT=PATH measures another build's skora-radio.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
seconds=${1:-60}
runs=${RUNS:-5}
PIN=${PIN-6,7}

bench_install mpv time

work=$(mktemp -d)
bench_broadcaster "$work"
stream="${host}live/skora-radio.aac?GqiWvlu&iOS"
pin=()
[ -n "$PIN" ] && pin=(taskset -c "$PIN")

measure() { # name, command...: prints "CPU-seconds peak-KiB"
    local name=$1
    shift
    /usr/bin/time -q -f "%U %S %M" -o "$work/$name.time" "${pin[@]}" timeout -s INT "$seconds" "$@" \
        >"$work/$name.out" 2>&1 || true
    read -r user sys rss <"$work/$name.time"
    echo "$(echo "$user + $sys" | bc -l) $rss"
}

printf '%-5s %12s %14s %12s %14s\n' pair "ours CPU s" "ours peak KiB" "mpv CPU s" "mpv peak KiB"
for run in $(seq 1 "$runs"); do
    read -r s_cpu s_rss < <(measure skora "${CLIENT:-build/app/skora-radio}" --headless --host "$host" \
        --audio-out null --app-dir "$work/app")
    # The client must have played, not only connected.
    grep -q "stream: Playing" "$work/skora.out" || { echo "pair $run: skora-radio did not play" >&2; exit 1; }
    read -r m_cpu m_rss < <(measure mpv mpv --no-config --no-video --ao=null --really-quiet "$stream")
    echo "$s_cpu $s_rss $m_cpu $m_rss" >>"$work/pairs"
    printf '%-5d %12.2f %14d %12.2f %14d\n' "$run" "$s_cpu" "$s_rss" "$m_cpu" "$m_rss"
done

awk '{print $1}' "$work/pairs" | bench_summary "skora-radio CPU s"
awk '{print $3}' "$work/pairs" | bench_summary "mpv CPU s"
awk '{print $1 / $3}' "$work/pairs" | bench_summary "ratio CPU"
awk '{print $2 / 1024}' "$work/pairs" | bench_summary "skora-radio peak MiB"
awk '{print $4 / 1024}' "$work/pairs" | bench_summary "mpv peak MiB"
awk '{print $2 / $4}' "$work/pairs" | bench_summary "ratio peak memory"
