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
