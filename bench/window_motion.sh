#!/usr/bin/env bash
# The drawer screen's motions in the real window, as a listener's machine runs them: each motion of
# bench_window_motion in ROUNDS rounds, the client pinned to one core and its private X server to
# another, with the machine's load before each round.
#
#   bench/window_motion.sh [ROUNDS] [BUILD_DIR]
#
# CLIENT_CPU and X_CPU choose the cores (2 and 3 unless set); DEVICES and MOTIONS narrow the runs
# ("tablet phone" and "slide popup" unless set). The X server runs a window manager, as a desktop
# does (openbox unless WM names another; WM= for none): without one, GTK asks the server on every
# frame whether the desktop supports a hint and waits for the answer behind the frame's pixels.
set -u
here=$(cd "$(dirname "$0")" && pwd)
rounds=${1:-3}
build=${2:-$here/../build}
bench=$build/bench/bench_window_motion
[ -x "$bench" ] || {
    echo "no $bench: build the target bench_window_motion first" >&2
    exit 2
}
status=0
for device in ${DEVICES:-tablet phone}; do
    for motion in ${MOTIONS:-slide popup}; do
        for round in $(seq 1 "$rounds"); do
            echo "load: $(cut -d' ' -f1-3 /proc/loadavg) round=$round"
            WM=${WM-openbox} X_CPU=${X_CPU:-3} taskset -c "${CLIENT_CPU:-2}" "$here/private_x.sh" "$bench" "$device" "$motion" ||
                status=1
        done
    done
done
exit "$status"
