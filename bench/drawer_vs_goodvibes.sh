#!/usr/bin/env bash
# The drawer screen in its window against the demo broadcaster, beside goodvibes on the same stream
# under the same virtual X server: time from start to the first timeline shown and to audio playing
# (skora-radio only: goodvibes says neither), then CPU and peak memory over $1 s (default 60) of
# playing with the window open, paired runs. Needs farm-bench on the PATH; installs goodvibes and
# xvfb from Debian when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
runs=${RUNS:-3}

for p in goodvibes xvfb xauth dbus; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="${missing:-} $p"
done
if [ -n "${missing:-}" ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi

work=$(mktemp -d)
trap 'kill "$broadcaster" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
build/demo/skora-demo-broadcaster --port 0 >"$work/broadcaster.out" 2>/dev/null &
broadcaster=$!
for _ in $(seq 1 100); do
    host=$(head -n 1 "$work/broadcaster.out" 2>/dev/null || true)
    [ -n "$host" ] && break
    sleep 0.1
done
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
