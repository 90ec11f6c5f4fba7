#!/usr/bin/env bash
# Runs a command under a virtual X server of its own and waits for the server once the command has
# ended, so that whoever times this script counts the server's CPU time with the command's (a window
# costs what it makes the server draw too). With X_CPU_LOG=FILE it also appends one line to FILE:
#
#   x_server_cpu_s=0.84 command_exit=0 command=<the command>
#
# read from the server's own /proc accounting just before it is stopped. With WM=PROGRAM (say
# openbox) that window manager runs in the server first, as on a listener's desktop: with none, GTK
# asks the server on every frame whether the desktop supports a hint, a round trip a window manager's
# answer (which GTK keeps) saves. The line then also holds wm_cpu_s, the manager's CPU seconds.
#
#   bench/private_x.sh COMMAND [ARG ...]
#
# X_SCREEN=WxHxDEPTH sizes the server's screen (a tablet window at scale 2 needs 1600x2100x24).
# X_CPU=N runs the server on core N alone (the command keeps the cores it was given).
set -u
work=$(mktemp -d)
pin=()
[ -n "${X_CPU:-}" ] && pin=(taskset -c "$X_CPU")
"${pin[@]}" Xvfb -displayfd 3 -screen 0 "${X_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$work/display" 2>"$work/x.log" &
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
export DISPLAY=":$(head -n 1 "$work/display")"
wm=
if [ -n "${WM:-}" ]; then
    "$WM" >/dev/null 2>&1 &
    wm=$!
    # Managed from here on: the manager names itself on the root window.
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
fi
"$@"
status=$?
wm_cpu=
if [ -n "$wm" ]; then
    wm_ticks=$(sed 's/.*) //' "/proc/$wm/stat" | awk '{print $12 + $13}')
    wm_cpu=" wm_cpu_s=$(awk -v t="$wm_ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.2f", t / hz}')"
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
fi
if [ -n "${X_CPU_LOG:-}" ]; then
    # utime and stime, the 14th and 15th fields, counted after the command name (which may hold spaces).
    ticks=$(sed 's/.*) //' "/proc/$server/stat" | awk '{print $12 + $13}')
    echo "x_server_cpu_s=$(awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.2f", t / hz}')" \
        "command_exit=$status${wm_cpu} command=$*" >>"$X_CPU_LOG"
fi
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$work"
exit "$status"
