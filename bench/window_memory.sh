#!/usr/bin/env bash
# Peak memory of the window on the drawer screen playing a demo channel for $1 s (default 60), with
# every process it starts counted (the web engine's), beside goodvibes playing the same stream under
# the same kind of virtual X server, with a small window manager in it as on a desktop (WM, default
# openbox; WM= runs none). RUNS (default 5) rounds, interleaved; each round is:
#   1. a first launch of the client, in an application folder of its own (it sends the attribution
#      ping, and so asks the web engine's User-Agent);
#   2. goodvibes;
#   3. a later launch of the client in the same folder (the ping was answered, the caches are filled),
#      the launch a listener makes every day.
# Prints each round's figures, then min / median / max of the later launch against goodvibes (the
# figure of the window's memory) and of the first launch against the later one, by peak and by what
# the tree holds once settled (bench/tree_rss.py: the first launch's short-lived User-Agent helper
# shows in its peak only). CLIENT=PATH measures
# another build's skora-radio. Installs goodvibes, the window manager and xvfb from Debian when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
seconds=${1:-60}
runs=${RUNS:-5}
WM=${WM-openbox}

bench_install goodvibes gstreamer1.0-libav gstreamer1.0-plugins-good xvfb xauth dbus x11-utils ${WM:+"$WM"}

work=$(mktemp -d)
bench_broadcaster "$work"
stream="${host}live/skora-radio.aac?GqiWvlu&iOS"
export HOME="$work/home" WM
mkdir -p "$HOME"

peak() { # a command run under its own virtual X server and session bus: its tree's peak and settled MiB
    bench/private_x.sh dbus-run-session -- python3 bench/tree_rss.py --peak "$@" |
        awk '/^peak/ {p = $2} /^settled/ {s = $2} END {print p, s}'
}
ours() { # application folder
    peak "${CLIENT:-build/app/skora-radio}" --host "$host" --audio-out null --app-dir "$1" --duration "$seconds"
}

for run in $(seq 1 "$runs"); do
    app="$work/app$run"
    read -r first first_settled < <(ours "$app")
    read -r theirs theirs_settled < <(peak timeout -s INT "$seconds" goodvibes "$stream")
    read -r later later_settled < <(ours "$app")
    echo "$later $theirs $first $later_settled $theirs_settled $first_settled" >>"$work/rounds"
    echo "round $run (peak / settled MiB): skora-radio later launch $later / $later_settled," \
        "goodvibes $theirs / $theirs_settled, skora-radio first launch $first / $first_settled"
done

awk '{print $1}' "$work/rounds" | bench_summary "skora-radio later launch peak MiB"
awk '{print $2}' "$work/rounds" | bench_summary "goodvibes peak MiB"
awk '{print $3}' "$work/rounds" | bench_summary "skora-radio first launch peak MiB"
awk '{print $1 / $2}' "$work/rounds" | bench_summary "ratio peak later launch / goodvibes"
awk '{print $3 / $1}' "$work/rounds" | bench_summary "ratio peak first / later launch"
awk '{print $6 / $4}' "$work/rounds" | bench_summary "ratio settled first / later launch"
