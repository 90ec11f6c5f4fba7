#!/usr/bin/env python3
"""Runs a player until the sound server has a new playback stream, and ends there: the whole
process time of this wrapper is the player's time from start to audio, measured the same way for
any player (it needs no line of the player's own). Polls `pactl list short sink-inputs` on the
server PULSE_SERVER names every 10 ms. The player is left running in the wrapper's process group
for whoever started the wrapper to end (a timing harness ends the group), so that the player's
own shutdown stays out of the time. Exit status 0 when a stream came, 1 when the player ended
first, 2 when none came within the time-out (seconds, default 30; the player is then ended).

  bench/until_sink_input.py [--timeout S] COMMAND [ARG ...]
"""
import subprocess, sys, time


def stream_ids():
    out = subprocess.run(["pactl", "list", "short", "sink-inputs"], capture_output=True, text=True).stdout
    return {line.split()[0] for line in out.splitlines() if line.strip()}


def main():
    args = sys.argv[1:]
    limit = 30.0
    if args[:1] == ["--timeout"]:
        limit, args = float(args[1]), args[2:]
    before = stream_ids()  # a stream left by an earlier run does not count
    child = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if stream_ids() - before:
            return 0
        if child.poll() is not None:
            return 1
        time.sleep(0.01)
    child.kill()
    return 2


if __name__ == "__main__":
    sys.exit(main())
