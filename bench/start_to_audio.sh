#!/usr/bin/env bash
# Time from start to audio of skora-radio beside a peer player on the same demo stream, measured
# the same way for both: until a playback stream of the player plays audio on a private PulseAudio
# server (bench/until_sink_input.py), paired runs under one virtual X server and session bus, with a
# small window manager in the server as on a desktop (WM, default openbox; WM= runs none). Pin
# the whole call for figures (taskset -c CPUS bench/start_to_audio.sh ...): the X server, the sound
# server and the broadcaster then share the players' processors.
#   bench/start_to_audio.sh window     the window (drawer screen) beside goodvibes
#   bench/start_to_audio.sh headless   the headless client beside mpv
# RUNS pairs (default 5); CLIENT=PATH measures another build's skora-radio. Needs farm-bench on the
# PATH; installs the players, the GStreamer decoder of the AAC stream, PulseAudio and xvfb from Debian
# when missing.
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

# A private sound server with one silent sink: nothing reaches a real device, no other stream.
export PULSE_SERVER="unix:$work/pulse.sock"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
    -L "module-native-protocol-unix socket=$work/pulse.sock auth-anonymous=1" \
    -L "module-null-sink sink_name=bench" >"$work/pulse.out" 2>&1 &
EXTRA_CLEANUP=$!
for _ in $(seq 1 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null || { echo "the private PulseAudio did not start" >&2; exit 1; }

# The interpreter itself, not a version manager's shim in front of it (one took a second to start,
# the same second added to both players), and without site packages (the wrapper needs none).
python=$(python3 -c 'import sys; print(sys.executable)')
until_audio="$python -S bench/until_sink_input.py"
if [ "$mode" = headless ]; then
    ours="$until_audio ${CLIENT:-build/app/skora-radio} --headless --host $host --app-dir $work/app"
    theirs="$until_audio mpv --no-config --no-video --ao=pulse $stream"
else
    ours="$until_audio ${CLIENT:-build/app/skora-radio} --host $host --app-dir $work/app"
    theirs="$until_audio goodvibes $stream"
fi
# The first run of each fills the caches (catalogue, images, the players' own); warm starts are measured.
farm-bench -n "$runs" --warmup 1 --timeout 900 --vs "$theirs" -- $ours
