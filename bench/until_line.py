#!/usr/bin/env python3
"""Runs a command until a line starting with PREFIX appears on its output, then ends it: the whole
process time of this wrapper is the command's time to that moment (start-up to audio, for a player
that reports when it plays). Exit status 0 when the line came, 1 when the command ended without it.

  bench/until_line.py PREFIX COMMAND [ARG ...]
"""
import signal, subprocess, sys


def main():
    prefix, command = sys.argv[1], sys.argv[2:]
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                             errors="replace")
    for line in child.stdout:
        if line.lstrip().startswith(prefix):
            child.send_signal(signal.SIGTERM)
            child.wait()
            return 0
    child.wait()
    return 1


if __name__ == "__main__":
    sys.exit(main())
