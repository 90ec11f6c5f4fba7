#!/usr/bin/env python3
"""The window at rest: starts the client in its window against the broadcaster, waits until it
plays, pauses it through the desktop's media controls (MPRIS), lets it settle, then counts over
SECONDS what the whole process did: CPU seconds, and wake-ups as the voluntary context switches of
all its threads (a thread that wakes and sleeps again switches once). Prints one line:

  screen=drawer seconds=60 cpu_percent=0.02 wakeups_per_s=0.4 involuntary_per_s=0.0 threads=12

and, with --threads, the wake-ups of each thread by name. Run it under xvfb-run and
dbus-run-session (the media controls need a session bus):

  xvfb-run -a dbus-run-session bench/rest_wakeups.py HOST [--screen classic] [--seconds 60]
      [--playing] [--tablet] [--threads]
"""
import argparse, os, signal, subprocess, sys, time


def thread_counts(pid):
    counts = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line)
            counts[tid] = (fields["Name"].strip(), int(fields["voluntary_ctxt_switches"]),
                           int(fields["nonvoluntary_ctxt_switches"]))
        except (OSError, KeyError, ValueError):
            pass
    return counts


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("host")
    parser.add_argument("--screen", default="drawer")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--settle", type=float, default=10)
    parser.add_argument("--playing", action="store_true")
    parser.add_argument("--tablet", action="store_true")
    parser.add_argument("--threads", action="store_true")
    parser.add_argument("--client", default="build/app/skora-radio")
    args = parser.parse_args()
    command = [args.client, "--host", args.host, "--audio-out", "null"]
    if args.screen == "classic":
        command += ["--screen", "classic"]
    if args.tablet:
        command += ["--tablet"]
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                             errors="replace")
    try:
        deadline = time.monotonic() + 120
        for line in child.stdout:
            if line.lstrip().startswith("stream: Playing") or time.monotonic() > deadline:
                break
        # Keep reading so that the client never blocks on a full pipe.
        subprocess.Popen(["cat"], stdin=child.stdout, stdout=subprocess.DEVNULL)
        if not args.playing:
            time.sleep(2)
            subprocess.run(["gdbus", "call", "--session", "--dest", "org.mpris.MediaPlayer2.skora",
                            "--object-path", "/org/mpris/MediaPlayer2",
                            "--method", "org.mpris.MediaPlayer2.Player.Pause"],
                           stdout=subprocess.DEVNULL, check=True)
        time.sleep(args.settle)
        before, cpu_before = thread_counts(child.pid), cpu_seconds(child.pid)
        time.sleep(args.seconds)
        after, cpu_after = thread_counts(child.pid), cpu_seconds(child.pid)
    finally:
        child.send_signal(signal.SIGTERM)
        try:
            child.wait(10)
        except subprocess.TimeoutExpired:
            child.kill()
    voluntary = sum(v[1] - before.get(t, (None, 0, 0))[1] for t, v in after.items())
    involuntary = sum(v[2] - before.get(t, (None, 0, 0))[2] for t, v in after.items())
    print(f"screen={args.screen} seconds={args.seconds:g} playing={int(args.playing)} "
          f"cpu_percent={100 * (cpu_after - cpu_before) / args.seconds:.3f} "
          f"wakeups_per_s={voluntary / args.seconds:.2f} involuntary_per_s={involuntary / args.seconds:.2f} "
          f"threads={len(after)}")
    if args.threads:
        for tid, (name, vol, _) in sorted(after.items()):
            delta = vol - before.get(tid, (None, 0, 0))[1]
            if delta:
                print(f"  {name} ({tid}): {delta / args.seconds:.2f}/s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
