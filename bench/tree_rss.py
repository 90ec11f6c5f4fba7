#!/usr/bin/env python3
"""Memory of a process together with every process it started (a web engine's network and page
processes count as the client's).

  bench/tree_rss.py PID                 prints the resident set of PID and its descendants, in KiB
  bench/tree_rss.py --peak COMMAND ...  runs COMMAND, samples the sum every 0.1 s, and prints its
                                        largest resident set, in MiB, once it ends
                                        (whatever the command's exit status: a player
                                        stopped by timeout ends with 124), and the median
                                        of the second half's samples: what the program
                                        holds once settled, past any short-lived helper
"""
import os, subprocess, sys, time


def children():
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # pid (name) state ppid ...: the name may hold spaces and brackets.
        fields = stat[stat.rfind(")") + 2:].split()
        parents.setdefault(int(fields[1]), []).append(int(entry))
    return parents


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def tree_rss_kib(root):
    parents, total, todo = children(), 0, [root]
    while todo:
        pid = todo.pop()
        total += rss_kib(pid)
        todo.extend(parents.get(pid, []))
    return total


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "--peak":
        child = subprocess.Popen(sys.argv[2:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        samples = []
        while child.poll() is None:
            samples.append(tree_rss_kib(child.pid))
            time.sleep(0.1)
        late = sorted(samples[len(samples) // 2:]) or [0]
        print(f"peak {max(samples, default=0) / 1024:.1f} MiB")
        print(f"settled {late[len(late) // 2] / 1024:.1f} MiB")
        return 0
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    print(tree_rss_kib(int(sys.argv[1])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
