#!/usr/bin/env bash
# The drawer screen in its window against the demo broadcaster, beside goodvibes on the same stream
# under the same virtual X server: time from start to the first timeline shown and to audio playing
# (skora-radio only: goodvibes says neither), then CPU and peak memory over $1 s (default 60) of
# playing with the window open, paired runs. Needs farm-bench on the PATH; installs goodvibes and
# xvfb from Debian when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
seconds=${1:-60}
runs=${RUNS:-3}

bench_install goodvibes xvfb xauth dbus

work=$(mktemp -d)
trap 'kill "$broadcaster" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
build/demo/skora-demo-broadcaster --port 0 >"$work/broadcaster.out" 2>/dev/null &
broadcaster=$!
host=$(bench_first_line "$work/broadcaster.out")
stream="${host}live/skora-radio.aac?GqiWvlu&iOS"
export HOME="$work/home"
mkdir -p "$HOME"
client=(build/app/skora-radio --host "$host" --audio-out null --app-dir "$work/app")

echo "== start to the first timeline shown"
farm-bench -n "$runs" --timeout 300 -- xvfb-run -a python3 bench/until_line.py "--->Timeline update finished" "${client[@]}"
echo "== start to audio playing"
farm-bench -n "$runs" --timeout 300 -- xvfb-run -a python3 bench/until_line.py "stream: Playing" "${client[@]}"
echo "== $seconds s of playing with the window open, beside goodvibes"
farm-bench -n "$runs" --timeout 3000 --vs "xvfb-run -a dbus-run-session timeout -s INT $seconds goodvibes $stream" \
    -- xvfb-run -a dbus-run-session "${client[@]}" --duration "$seconds"
