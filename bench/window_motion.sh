#!/usr/bin/env bash
# The drawer screen's motions in the real window, as a listener's machine runs them: each motion of
# bench_window_motion in ROUNDS rounds, the client pinned to one core and its private X server to
# another, with the machine's load before each round.
#
#   bench/window_motion.sh [ROUNDS] [BUILD_DIR]
#   REAL=1 bench/window_motion.sh [ROUNDS] [BUILD_DIR]
#
# CLIENT_CPU and X_CPU choose the cores (2 and 3 unless set); DEVICES, MOTIONS and SCALES narrow the
# runs ("tablet phone", "slide popup sendinn webpage" and "1 2" unless set; a scale is GTK's,
# GDK_SCALE, as a high-density screen sets it). The X server's screen holds the window at its scale
# and the window manager's frame around it. The X server runs a window manager, as a desktop
# does (openbox unless WM names another; WM= for none): without one, GTK asks the server on every
# frame whether the desktop supports a hint and waits for the answer behind the frame's pixels.
#
# REAL=1 times the real client instead (bench_real_window_motion): skora-radio at tablet size against
# the demo broadcaster, tapped as a listener taps, ROUNDS taps each way of each motion ("drawer
# sendinn webpage" unless MOTIONS says otherwise) at each scale, the screen's updates by the X
# server's time stamps; the client on CLIENT_CPU, the X server on X_CPU, the bench itself and the
# broadcaster on HARNESS_CPUS (4,5 unless set); CLIENT=PATH times another build's skora-radio.
set -u
here=$(cd "$(dirname "$0")" && pwd)
rounds=${1:-3}
build=${2:-$here/../build}
bench=$build/bench/bench_window_motion
[ -n "${REAL:-}" ] && bench=$build/bench/bench_real_window_motion
[ -x "$bench" ] || {
    echo "no $bench: build the target $(basename "$bench") first" >&2
    exit 2
}
# The window's size in points, and room for the manager's frame (its title bar and borders, which
# it draws unscaled).
points() { [ "$1" = phone ] && echo "320 568" || echo "768 1024"; }
FrameRoom=64
status=0
if [ -n "${REAL:-}" ]; then
    for scale in ${SCALES:-1 2}; do
        screen="$((768 * scale + FrameRoom))x$((1024 * scale + FrameRoom))x24"
        for motion in ${MOTIONS:-drawer sendinn webpage}; do
            echo "load: $(cut -d' ' -f1-3 /proc/loadavg) scale=$scale screen=$screen"
            GDK_SCALE=$scale X_SCREEN=$screen WM=${WM-openbox} X_CPU=${X_CPU:-3} CLIENT_CPU=${CLIENT_CPU:-2} \
                taskset -c "${HARNESS_CPUS:-4,5}" "$here/private_x.sh" "$bench" "$motion" "$rounds" || status=1
        done
    done
    exit "$status"
fi
for scale in ${SCALES:-1 2}; do
    for device in ${DEVICES:-tablet phone}; do
        read -r width height <<<"$(points "$device")"
        screen="$((width * scale + FrameRoom))x$((height * scale + FrameRoom))x24"
        for motion in ${MOTIONS:-slide popup sendinn webpage}; do
            for round in $(seq 1 "$rounds"); do
                echo "load: $(cut -d' ' -f1-3 /proc/loadavg) round=$round scale=$scale screen=$screen"
                GDK_SCALE=$scale X_SCREEN=$screen WM=${WM-openbox} X_CPU=${X_CPU:-3} \
                    taskset -c "${CLIENT_CPU:-2}" "$here/private_x.sh" "$bench" "$device" "$motion" ||
                    status=1
            done
        done
    done
done
exit "$status"
