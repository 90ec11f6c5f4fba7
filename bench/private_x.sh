#!/usr/bin/env bash
# Runs a command under a virtual X server of its own and waits for the server once the command has
# ended, so that whoever times this script counts the server's CPU time with the command's (a window
# costs what it makes the server draw too). With X_CPU_LOG=FILE it also appends one line to FILE:
#
#   x_server_cpu_s=0.84 command_exit=0 command=<the command>
#
# read from the server's own /proc accounting just before it is stopped.
#
#   bench/private_x.sh COMMAND [ARG ...]
set -u
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/x.log" &
server=$!
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if ! [ -s "$work/display" ]; then
    echo "the private X server did not start: $(cat "$work/x.log")" >&2
    kill "$server" 2>/dev/null
    rm -rf "$work"
    exit 1
fi
DISPLAY=":$(head -n 1 "$work/display")" "$@"
status=$?
if [ -n "${X_CPU_LOG:-}" ]; then
    # utime and stime, the 14th and 15th fields, counted after the command name (which may hold spaces).
    ticks=$(sed 's/.*) //' "/proc/$server/stat" | awk '{print $12 + $13}')
    echo "x_server_cpu_s=$(awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.2f", t / hz}')" \
        "command_exit=$status command=$*" >>"$X_CPU_LOG"
fi
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$work"
exit "$status"
