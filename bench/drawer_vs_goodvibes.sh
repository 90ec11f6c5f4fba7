#!/usr/bin/env bash
# The drawer screen in its window against the demo broadcaster, beside goodvibes on the same stream
# under the same virtual X server: time from start to the first timeline shown and to audio playing
# (skora-radio only: goodvibes says neither), then CPU and peak memory over $1 s (default 60) of
# playing with the window open, paired runs. SCREEN=classic measures the classic screen instead.
# Needs farm-bench on the PATH; installs goodvibes, the GStreamer decoder of the AAC stream
# (without it goodvibes connects, cannot decode and plays nothing) and xvfb from Debian when
# missing. While the paired runs go, the stream's connections are sampled every 2 s: the bench
# fails unless each player was seen holding one.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
seconds=${1:-60}
runs=${RUNS:-3}

bench_install goodvibes gstreamer1.0-libav gstreamer1.0-plugins-good xvfb xauth dbus iproute2

work=$(mktemp -d)
sampler=
trap 'kill "$broadcaster" $sampler 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
build/demo/skora-demo-broadcaster --port 0 >"$work/broadcaster.out" 2>/dev/null &
broadcaster=$!
host=$(bench_first_line "$work/broadcaster.out")
stream="${host}live/skora-radio.aac?GqiWvlu&iOS"
export HOME="$work/home"
mkdir -p "$HOME"
port=${host##*:}
port=${port%%/*}
client=(build/app/skora-radio --host "$host" --audio-out null --app-dir "$work/app")
[ "${SCREEN:-drawer}" = classic ] && client+=(--screen classic)

echo "== start to the first timeline shown"
farm-bench -n "$runs" --timeout 300 -- xvfb-run -a python3 bench/until_line.py "--->Timeline update finished" "${client[@]}"
echo "== start to audio playing"
farm-bench -n "$runs" --timeout 300 -- xvfb-run -a python3 bench/until_line.py "stream: Playing" "${client[@]}"
echo "== $seconds s of playing with the window open, beside goodvibes"
# Which process holds an established connection to the broadcaster, every 2 s.
(while :; do ss -tnpH state established "( dport = :$port )" 2>/dev/null; sleep 2; done) >"$work/held" &
sampler=$!
farm-bench -n "$runs" --timeout 3000 --vs "xvfb-run -a dbus-run-session timeout -s INT $seconds goodvibes $stream" \
    -- xvfb-run -a dbus-run-session "${client[@]}" --duration "$seconds"
kill "$sampler" 2>/dev/null || true
sampler=
ours=$(grep -c '"skora-radio"' "$work/held" || true)
theirs=$(grep -c '"goodvibes"' "$work/held" || true)
echo "== samples holding the stream's server: skora-radio $ours, goodvibes $theirs"
if [ "$ours" -eq 0 ] || [ "$theirs" -eq 0 ]; then
    echo "a player never held a connection to the stream: its figures are not of playing" >&2
    exit 1
fi
