#!/usr/bin/env bash
# The drawer screen in its window against the demo broadcaster, beside goodvibes on the same stream:
# time from start to the first timeline shown and to audio playing (skora-radio only: goodvibes says
# neither), then CPU and peak memory over $1 s (default 60) of playing with the window open, paired
# runs, each under a private X server whose CPU time counts with the player's (bench/private_x.sh);
# the X servers' own share is printed after the pairs. Both players play to the same null sink of a
# private PulseAudio started for the bench (whose own CPU time counts for neither). SCREEN=classic
# measures the classic screen instead, CLIENT=PATH another build's skora-radio, PIN=CPUS pins both
# players to those processors, and PAIRED_ONLY=1 skips the start-up timings. Each private X server
# runs a small window manager, as on a desktop (WM, default openbox; WM= runs none;
# bench/private_x.sh). START_AT="YYYY-MM-DD HH:MM:SS" (GMT, later than now: the client takes an
# element whose end has passed for played) starts the broadcaster's clock there and holds each
# on-air element 600 minutes, so that every run shows the same titles.
#
# The start-up runs share one private X server started before them, so that what they time is the
# client alone from its exec: to its first timeline shown (its own log line), and to audio playing,
# which is sound on the sink: a watcher started before the runs ends the client as soon as its stream
# plays samples there (bench/until_sink_input.py, as bench/start_to_audio.sh times it). Peak memory
# is the whole process tree's (the web engine's processes count as the player's; bench/tree_rss.py),
# one run of each player beside the paired runs, whose own peak is their largest single process.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
seconds=${1:-60}
runs=${RUNS:-3}
export WM=${WM-openbox}

bench_install goodvibes gstreamer1.0-libav gstreamer1.0-plugins-good pulseaudio pulseaudio-utils xvfb xauth dbus \
    x11-utils
[ -n "${WM:-}" ] && bench_install "$WM"

work=$(mktemp -d)
schedule=()
[ -n "${START_AT:-}" ] && schedule=(--start-at "$START_AT" --minutes-per-element 600)
bench_broadcaster "$work" "${schedule[@]}"
bench_pulse "$work"
stream="${host}live/skora-radio.aac?GqiWvlu&iOS"
export HOME="$work/home"
mkdir -p "$HOME"
client=("${CLIENT:-build/app/skora-radio}" --host "$host" --app-dir "$work/app")
[ "${SCREEN:-drawer}" = classic ] && client+=(--screen classic)

if [ -z "${PAIRED_ONLY:-}" ]; then
    # One X server for the start-up runs, started before and stopped after them; the sound server's
    # watcher ends each run at its first audio on the sink.
    cat >"$work/startup.sh" <<'STARTUP'
#!/usr/bin/env bash
set -euo pipefail
work=$1 runs=$2
shift 2
echo "== start to the first timeline shown"
farm-bench -n "$runs" --timeout 300 -- "$bench_python" bench/until_line.py "--->Timeline update finished" "$@"
echo "== start to audio playing (sound on the sink)"
"$bench_python" -S bench/until_sink_input.py >"$work/sink-heard" &
watcher=$!
trap 'kill $watcher 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
    [ "$(head -n 1 "$work/sink-heard" 2>/dev/null)" = watching ] && break
    sleep 0.1
done
[ "$(head -n 1 "$work/sink-heard")" = watching ] || { echo "the sound server's watcher did not start" >&2; exit 1; }
# A run that never plays ends with its bound, heard by no one.
farm-bench -n "$runs" --timeout 300 -- "$@" --duration 20
heard=$(grep -c "^heard skora-radio" "$work/sink-heard" || true)
if [ "$heard" -ne $((runs + 1)) ]; then
    echo "skora-radio played audio in $heard of $((runs + 1)) runs: the figures are not of start to audio" >&2
    exit 1
fi
STARTUP
    chmod +x "$work/startup.sh"
    bench_python=$bench_python bench/private_x.sh dbus-run-session -- "$work/startup.sh" "$work" "$runs" "${client[@]}"
fi
echo "== $seconds s of playing with the window open, beside goodvibes"
# Which players' streams the sink holds, and the level of the second between the two looks.
(while :; do
    before=$(bench_sink_players | sort -u | paste -sd, -)
    level=$(bench_sink_level 1)
    after=$(bench_sink_players | sort -u | paste -sd, -)
    echo "${before:--} $level ${after:--}"
    sleep 1
done) >"$work/heard" &
EXTRA_CLEANUP="$EXTRA_CLEANUP $!"
pin=()
[ -n "${PIN:-}" ] && pin=(--pin "$PIN")
export X_CPU_LOG="$work/x_cpu"
farm-bench -n "$runs" "${pin[@]}" --timeout 3000 \
    --vs "bench/private_x.sh dbus-run-session timeout -s INT $seconds goodvibes $stream" \
    -- bench/private_x.sh dbus-run-session "${client[@]}" --duration "$seconds"
echo "== peak memory of the whole process tree over $seconds s of playing (web engine's processes included), one run each"
for player in skora-radio goodvibes; do
    if [ "$player" = goodvibes ]; then
        command=(dbus-run-session timeout -s INT "$seconds" goodvibes "$stream")
    else
        command=(dbus-run-session "${client[@]}" --duration "$seconds")
    fi
    printf '%s: ' "$player"
    X_CPU_LOG= bench/private_x.sh "$bench_python" bench/tree_rss.py --peak "${command[@]}" | paste -sd' ' -
done
echo "== the X servers' own CPU seconds, run by run (the warm-up first)"
awk '{ print $1, ($0 ~ /goodvibes/ ? "goodvibes" : "skora-radio") }' "$X_CPU_LOG"
# A look counts for a player when its stream was alone on the sink at both ends of the second.
heard() { awk -v p="$1" '$1 == p && $3 == p { n++; if ($2 > 0) h++ } END { printf "%d of %d", h, n }' "$work/heard"; }
ours=$(heard skora-radio-window)
theirs=$(heard goodvibes)
echo "== looks at the sink that heard the player (of those with its stream alone there): skora-radio $ours, goodvibes $theirs"
if [ "${ours%% *}" -eq 0 ] || [ "${theirs%% *}" -eq 0 ]; then
    echo "a player never sent sound to the sink: its figures are not of playing" >&2
    exit 1
fi
