#!/usr/bin/env bash
# 200 cold artwork loads through the image queue (bench_artwork load) beside curl fetching the same
# 200 addresses from the same loopback server with --parallel --parallel-max 6 (the queue's bound),
# each into files of its own; alternately, $1 runs each (default 5); prints the median wall seconds
# and their ratio. Installs curl from Debian when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
runs=${1:-5}
bench_install curl
scripts/setup >/dev/null

work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
build/bench/bench_artwork serve "$work/urls.txt" 200 >"$work/server.out" 2>/dev/null &
server=$!
for _ in $(seq 1 100); do
    [ -s "$work/server.out" ] && break
    sleep 0.1
done
i=0
while read -r url; do
    printf 'url = "%s"\noutput = "%s/curl/%d.png"\n' "$url" "$work" "$i"
    i=$((i + 1))
done <"$work/urls.txt" >"$work/urls.curl"

ours=()
theirs=()
for _ in $(seq 1 "$runs"); do
    start=$(date +%s.%N)
    build/bench/bench_artwork load "$work/urls.txt"
    ours+=("$(echo "$(date +%s.%N) - $start" | bc -l)")
    rm -rf "$work/curl"
    start=$(date +%s.%N)
    curl --parallel --parallel-max 6 --create-dirs -s -K "$work/urls.curl"
    theirs+=("$(echo "$(date +%s.%N) - $start" | bc -l)")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
o=$(median "${ours[@]}")
t=$(median "${theirs[@]}")
printf 'image queue  %.3f s\ncurl         %.3f s\nratio        %.2f\n' "$o" "$t" "$(echo "$o / $t" | bc -l)"
