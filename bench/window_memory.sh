#!/usr/bin/env bash
# Peak memory of the window on the drawer screen playing a demo channel for $1 s (default 60), with
# every process it starts counted (the web engine's), beside goodvibes playing the same stream under
# the same kind of virtual X server; RUNS (default 5) pairs, interleaved. Prints each side's peak and
# the pair's ratio as min / median / max. Installs goodvibes and xvfb from Debian when missing.
# Each run is a first launch of its own (which sends the attribution ping, and so loads the web engine
# to tell its User-Agent); LATER=1 measures launches after the first instead (the ping was answered
# before). CLIENT=PATH measures another build's skora-radio.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
seconds=${1:-60}
runs=${RUNS:-5}

bench_install goodvibes xvfb xauth dbus

work=$(mktemp -d)
bench_broadcaster "$work"
stream="${host}live/skora-radio.aac?GqiWvlu&iOS"
export HOME="$work/home"
mkdir -p "$HOME"

peak() { # a command run under its own virtual X server and session bus; its tree's peak in MiB
    xvfb-run -a dbus-run-session -- python3 bench/tree_rss.py --peak "$@" | awk '/^peak/ {print $2}'
}

for run in $(seq 1 "$runs"); do
    app="$work/app$run"
    if [ -n "${LATER:-}" ]; then
        mkdir -p "$app/Config"
        echo '{"leadmill_installed": true}' >"$app/Config/defaults.json"
    fi
    ours=$(peak "${CLIENT:-build/app/skora-radio}" --host "$host" --audio-out null --app-dir "$app" --duration "$seconds")
    theirs=$(peak timeout -s INT "$seconds" goodvibes "$stream")
    echo "$ours $theirs" >>"$work/pairs"
    echo "run $run: skora-radio $ours MiB, goodvibes $theirs MiB"
done

summary() { # column name
    sort -g | awk -v name="$1" '{ v[NR] = $1 } END {
        printf "%-22s min %7.2f  median %7.2f  max %7.2f\n", name, v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[NR] }'
}
awk '{print $1}' "$work/pairs" | summary "skora-radio MiB"
awk '{print $2}' "$work/pairs" | summary "goodvibes MiB"
awk '{print $1 / $2}' "$work/pairs" | summary "ratio"
