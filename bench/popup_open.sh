#!/usr/bin/env bash
# From a tap on a top button of the drawer screen to its page on screen, in the real client against the
# demo broadcaster: bench_popup_open (which starts its own private X server, as the journeys do) on a
# phone and a tablet, the machine's load before each.
#
#   bench/popup_open.sh [ROUNDS] [BUILD_DIR]
#
# PAGES narrows the pages ("aktuelt podkast" unless set), DEVICES the sizes ("phone tablet").
set -u
here=$(cd "$(dirname "$0")" && pwd)
rounds=${1:-5}
build=${2:-$here/../build}
bench=$build/bench/bench_popup_open
[ -x "$bench" ] || {
    echo "no $bench: build the target bench_popup_open first" >&2
    exit 2
}
status=0
for device in ${DEVICES:-phone tablet}; do
    for page in ${PAGES:-aktuelt podkast}; do
        echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
        dbus-run-session -- "$bench" "$device" "$rounds" "$page" 2>/dev/null | grep -v '^\[' || status=1
    done
done
exit "$status"
