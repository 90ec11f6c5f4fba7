# Sourced by the peer benches: what each of them needs before it measures.

# Installs those of the named Debian packages that are missing (the peers compared with, their tools).
bench_install() {
    local missing="" p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    if [ -n "$missing" ]; then
        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
    fi
}

# Prints the first line that a server started in the background writes to FILE (the address it
# listens on), waiting up to TENTHS tenths of a second (default 100); empty when none came.
bench_first_line() {
    local file=$1 tenths=${2:-100} line=""
    for _ in $(seq 1 "$tenths"); do
        line=$(head -n 1 "$file" 2>/dev/null || true)
        [ -n "$line" ] && break
        sleep 0.1
    done
    printf '%s' "$line"
}

# Starts the demo broadcaster in the background with the given options, its output in the folder
# WORK; sets broadcaster (its process) and host (its address), and stops it when the shell exits
# (together with whatever EXTRA_CLEANUP names). Exits when it does not start.
bench_broadcaster() {
    local work=$1
    shift
    build/demo/skora-demo-broadcaster --port 0 "$@" >"$work/broadcaster.out" 2>/dev/null &
    broadcaster=$!
    trap 'kill $broadcaster ${EXTRA_CLEANUP:-} 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "'"$work"'"' EXIT
    host=$(bench_first_line "$work/broadcaster.out")
    [ -n "$host" ] || { echo "the demo broadcaster did not start" >&2; exit 1; }
}

# Reads one number a line and prints LABEL with their min / median / max.
bench_summary() {
    sort -g | awk -v name="$1" '{ v[NR] = $1 } END {
        printf "%-34s min %9.3f  median %9.3f  max %9.3f\n", name, v[1],
               (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[NR] }'
}

# The interpreter itself, not a version manager's shim in front of it (a shim starts processes of its
# own on every call, and took a second to start on a busy machine).
bench_python=$(python3 -c 'import sys; print(sys.executable)')

# Starts a private PulseAudio in the background, its files in WORK, with one null sink named bench:
# nothing reaches a real device and no other program's stream plays there. Exports PULSE_SERVER for
# the players, sets pulse (its process) and adds it to EXTRA_CLEANUP. Exits when it does not answer.
bench_pulse() {
    local work=$1
    mkdir -p "$work/pulse-home/run"
    chmod 700 "$work/pulse-home/run"
    HOME="$work/pulse-home" XDG_RUNTIME_DIR="$work/pulse-home/run" \
        pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
        -L "module-native-protocol-unix socket=$work/pulse.sock auth-anonymous=1" \
        -L "module-null-sink sink_name=bench" >"$work/pulse.out" 2>&1 &
    pulse=$!
    EXTRA_CLEANUP="${EXTRA_CLEANUP:-} $pulse"
    export PULSE_SERVER="unix:$work/pulse.sock"
    for _ in $(seq 1 100); do
        pactl info >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "the private PulseAudio did not start: $(tail -n 3 "$work/pulse.out")" >&2
    exit 1
}

# The programs whose streams play on the private sound server now, one name a line.
bench_sink_players() {
    { pactl list sink-inputs 2>/dev/null || true; } | sed -n 's/^[[:space:]]*application.process.binary = "\(.*\)"$/\1/p'
}

# The level of what reached the bench sink over the next SECONDS (default 1): the root mean square
# of its monitor's 16-bit samples, 0 for silence (a stream that is open but writes nothing, or
# writes zeros, plays no sound). Quiet when whoever reads the level has ended.
bench_sink_level() {
    # The recording ends by the time-out: its status says nothing about the sound.
    { timeout "${1:-1}" parec -d bench.monitor --raw --format=s16le --rate=44100 --channels=2 2>/dev/null || true; } |
        "$bench_python" -S -c 'import array, math, sys
data = sys.stdin.buffer.read()
samples = array.array("h", data[:len(data) // 2 * 2])
print(f"{math.sqrt(sum(s * s for s in samples) / len(samples)) if samples else 0:.1f}")' 2>/dev/null
}
