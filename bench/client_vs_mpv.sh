#!/usr/bin/env bash
# Plays 60 s (or $1 s) of a demo channel with skora-radio through the paced null sink, and the same
# stream address with mpv's null audio output, one after the other; reports CPU seconds and peak
# resident memory of each and their ratio. Installs mpv and GNU time from Debian when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
seconds=${1:-60}

bench_install mpv time
scripts/setup >/dev/null

work=$(mktemp -d)
trap 'kill "$broadcaster" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
build/demo/skora-demo-broadcaster --port 0 >"$work/broadcaster.out" 2>/dev/null &
broadcaster=$!
host=$(bench_first_line "$work/broadcaster.out")
stream="${host}live/skora-radio.aac?GqiWvlu&iOS"

measure() { # name, command...
    local name=$1
    shift
    /usr/bin/time -q -f "%U %S %M" -o "$work/$name.time" "$@" >/dev/null 2>&1 || true
    read -r user sys rss <"$work/$name.time"
    cpu=$(echo "$user + $sys" | bc -l)
    echo "$name $cpu $rss"
}

skora=$(measure skora-radio build/app/skora-radio --host "$host" --audio-out null --duration "$seconds" \
    --app-dir "$work/app")
mpv=$(measure mpv timeout --signal=INT "$((seconds + 30))" mpv --no-config --no-video --ao=null --really-quiet --length="$seconds" "$stream")

read -r _ s_cpu s_rss <<<"$skora"
read -r _ m_cpu m_rss <<<"$mpv"
printf '%-12s %10s %14s\n' "" "CPU s" "peak RSS KiB"
printf '%-12s %10.2f %14d\n' skora-radio "$s_cpu" "$s_rss" mpv "$m_cpu" "$m_rss"
printf '%-12s %10.2f %14.2f\n' "ratio" "$(echo "$s_cpu / $m_cpu" | bc -l)" "$(echo "$s_rss / $m_rss" | bc -l)"
