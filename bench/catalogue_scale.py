#!/usr/bin/env python3
"""Cold and warm start of skora-radio against a demo broadcaster with catalogues of 4, 100 and 500
channels (or the counts given): seconds from process start to the channel list ("channels:" on its
output), CPU seconds and peak resident memory of the whole process, medians of --runs runs.

Cold: a fresh app folder (catalogue, logos and wallpapers downloaded); warm: the same folder again
(everything read from disk). The broadcaster draws its pictures on first request, so each catalogue's
logos and wallpapers are fetched once before the runs: the figures are the client's, not the demo's.

  bench/catalogue_scale.py [--runs 3] [COUNT ...]      (after scripts/setup)
"""
import argparse, concurrent.futures, os, re, statistics, subprocess, sys, tempfile, time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEMO = os.path.join(ROOT, "build/demo/skora-demo-broadcaster")
CLIENT = os.path.join(ROOT, "build/app/skora-radio")
# The headless client's screen is a phone of 320 x 568 points at scale 2; the last wallpaper that fits
# it in the demo's catalogue is 640 x 1136.
FETCHED = re.compile(r'Type="(?:AppLogo@2x|AppBackground)" Width="(?:230|640)" Height="(?:162|1136)">\s*'
                     r'<Url>([^<]+)</Url>')


def prime(host):
    url = host + "services/MetaContent.asmx/Stations?apiKey=demo-catalogue-key&detailLevel=Extended"
    catalogue = urllib.request.urlopen(url, timeout=60).read().decode()
    images = FETCHED.findall(catalogue)
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        list(pool.map(lambda u: urllib.request.urlopen(u, timeout=60).read(), images))
    return len(images)


def run(host, app_dir, seconds):
    """Seconds to the list (None when it never came), CPU seconds and peak RSS in MiB of one start."""
    start = time.monotonic()
    child = subprocess.Popen([CLIENT, "--host", host, "--audio-out", "null", "--duration", str(seconds),
                              "--app-dir", app_dir], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    listed = None
    for line in child.stdout:
        if listed is None and line.startswith("channels:"):
            listed = time.monotonic() - start
    _, _, usage = os.wait4(child.pid, 0)  # this child's own figures
    child.returncode = 0
    return listed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("counts", nargs="*", type=int, default=[4, 100, 500])
    args = parser.parse_args()
    rows = []
    for count in args.counts:
        demo = subprocess.Popen([DEMO, "--port", "0", "--channels", str(count)], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)
        try:
            host = demo.stdout.readline().strip()
            prime(host)
            with tempfile.TemporaryDirectory() as work:
                cold, warm = [], []
                for i in range(args.runs):
                    folder = os.path.join(work, f"cold{i}")
                    # Long enough for the downloads that outlast the list to end, so that the warm
                    # start finds every image on disk.
                    cold.append(run(host, folder, 8))
                    warm.append(run(host, folder, 4))
        finally:
            demo.terminate()
            demo.wait()
        for name, runs in (("cold", cold), ("warm", warm)):
            listed = [r[0] for r in runs if r[0] is not None]
            rows.append((count, name, statistics.median(listed) if listed else float("nan"),
                         len(runs) - len(listed), statistics.median(r[1] for r in runs),
                         statistics.median(r[2] for r in runs)))
    print(f"{'channels':>8} {'start':>5} {'listed s':>9} {'unlisted':>8} {'CPU s':>6} {'peak MiB':>9}")
    for count, name, listed, missing, cpu, rss in rows:
        print(f"{count:>8} {name:>5} {listed:>9.3f} {missing:>8} {cpu:>6.2f} {rss:>9.1f}")


if __name__ == "__main__":
    sys.exit(main())
