#!/usr/bin/env bash
# Time from start to audio of skora-radio beside a peer player on the same demo stream, measured
# the same way for both: each run times the player itself, from its own exec, until a playback
# stream of it plays audio on a private PulseAudio server, where a watcher started before the runs
# ends it (bench/until_sink_input.py, which alone loads libpulse for the look); paired runs under one
# virtual X server and session bus, with a small window manager in the server as on a desktop (WM,
# default openbox; WM= runs none). Pin the whole call for figures
# (taskset -c CPUS bench/start_to_audio.sh ...): the X server, the sound server, the watcher and the
# broadcaster then share the players' processors.
#   bench/start_to_audio.sh window     the window (drawer screen) beside goodvibes
#   bench/start_to_audio.sh headless   the headless client beside mpv
# RUNS pairs (default 5); CLIENT=PATH measures another build's skora-radio. Prints, after the
# figures, what each player's exit added to its time (the kernel freeing its memory once ended), and
# fails unless every run of both reached audio. Needs farm-bench on the PATH; installs the players,
# the GStreamer decoder of the AAC stream, PulseAudio and xvfb from Debian when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
mode=${1:-window}
runs=${RUNS:-5}
WM=${WM-openbox}

if [ -z "${SKORA_BENCH_INSIDE:-}" ]; then
    bench_install goodvibes mpv gstreamer1.0-libav gstreamer1.0-plugins-good pulseaudio pulseaudio-utils \
        xvfb xauth dbus x11-utils ${WM:+"$WM"}
    export SKORA_BENCH_INSIDE=1 WM
    exec bench/private_x.sh dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
bench_broadcaster "$work"
stream="${host}live/skora-radio.aac?GqiWvlu&iOS"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
bench_pulse "$work"

"$bench_python" -S bench/until_sink_input.py >"$work/heard" &
EXTRA_CLEANUP="$EXTRA_CLEANUP $!"
[ "$(bench_first_line "$work/heard")" = watching ] || { echo "the sound server's watcher did not start" >&2; exit 1; }

if [ "$mode" = headless ]; then
    ours="${CLIENT:-build/app/skora-radio} --headless --host $host --app-dir $work/app"
    theirs="mpv --no-config --no-video --ao=pulse $stream"
    peer=mpv
else
    ours="${CLIENT:-build/app/skora-radio} --host $host --app-dir $work/app"
    theirs="goodvibes $stream"
    peer=goodvibes
fi
# The first run of each fills the caches (catalogue, images, the players' own); warm starts are measured.
farm-bench -n "$runs" --warmup 1 --timeout 900 --vs "$theirs" -- $ours
# Each run, the warm-up's too, is heard once; a run that never played was ended by the time bound.
echo "== what ending each player added to its time once its audio played (ms)"
for player in skora-radio "$peer"; do
    heard=$(grep -c "^heard ${player}[ -]" "$work/heard" || true)
    [ "$heard" -gt 0 ] && grep "^heard ${player}[ -]" "$work/heard" | sed 's/.*exit_ms=//' | bench_summary "$player exit"
    if [ "$heard" -ne $((runs + 1)) ]; then
        echo "$player played audio in $heard of $((runs + 1)) runs: the figures are not of start to audio" >&2
        exit 1
    fi
done
