#!/usr/bin/env bash
# Uploads a 20 MB file (or $1 MB) to a local FTP server (pyftpdlib on 127.0.0.1) five times each with
# the client's FTP layer (bench_ftp_upload), with a whole Speak Up contribution of the headless client
# (skora-radio --speak-up: start-up, settings document, copy, media file and side file) and with
# `curl -T`, in turn; reports the median wall and CPU seconds of each and the ratios to curl.
# Installs GNU time and bc from Debian when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
megabytes=${1:-20}
runs=5
bench_install time bc
scripts/setup >/dev/null

work=$(mktemp -d)
ftp=""
broadcaster=""
trap 'for p in $broadcaster $ftp; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
FTP_HOME="$work/home" FTP_PASSWORD="$password" /usr/bin/python3 -c \
    'import json, os; print(json.dumps({"users": [{"name": "bench", "password": os.environ["FTP_PASSWORD"], "home": os.environ["FTP_HOME"]}]}))' |
    scripts/ftp-server >"$work/ftp.out" 2>/dev/null &
ftp=$!
url=$(bench_first_line "$work/ftp.out" 300)
SKORA_DEMO_FTP_PASSWORD="$password" build/demo/skora-demo-broadcaster --port 0 --ftp-port "${url##*:}" \
    --ftp-user bench >"$work/broadcaster.out" 2>/dev/null &
broadcaster=$!
host=$(bench_first_line "$work/broadcaster.out")
head -c "$((megabytes * 1000 * 1000))" /dev/urandom >"$work/upload.bin"
printf 'user = "bench:%s"\n' "$password" >"$work/curl.conf"

measure() { # name, command...: one line "name wall cpu"
    local name=$1
    shift
    /usr/bin/time -q -f "%e %U %S" -o "$work/time" "$@" >/dev/null 2>&1 || echo "$name failed" >&2
    read -r wall user sys <"$work/time"
    echo "$name $wall $(echo "$user + $sys" | bc -l)"
}
for _ in $(seq 1 "$runs"); do
    FTP_USER=bench FTP_PASSWORD="$password" measure layer build/bench/bench_ftp_upload "$work/upload.bin" "$url" layer.bin
    measure client build/app/skora-radio --host "$host" --app-dir "$work/app" --speak-up "$work/upload.bin"
    measure curl curl -sS -K "$work/curl.conf" -T "$work/upload.bin" "$url/curl.bin"
    rm -f "$work/home/"*
done >"$work/rows"

median() { # name, column
    awk -v n="$1" -v c="$2" '$1 == n { print $c }' "$work/rows" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
printf '%-8s %8s %8s %12s %12s\n' "" "wall s" "cpu s" "wall/curl" "cpu/curl"
for name in layer client curl; do
    wall=$(median "$name" 2)
    cpu=$(median "$name" 3)
    printf '%-8s %8.3f %8.3f %12.2f %12.2f\n' "$name" "$wall" "$cpu" \
        "$(echo "$wall / $(median curl 2)" | bc -l)" "$(echo "$cpu / $(median curl 3)" | bc -l)"
done
