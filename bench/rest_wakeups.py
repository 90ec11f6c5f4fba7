#!/usr/bin/env python3
"""The window at rest: starts the client in its window against the broadcaster (its own demo
broadcaster when no HOST is given), waits until it plays, pauses it through the desktop's media
controls (MPRIS) or, with --pause space, by the Space key sent to its window as a listener presses it
(XTest, through xdotool), lets it settle, then counts over SECONDS what the window cost: CPU seconds,
and wake-ups as the voluntary context switches of all threads (a thread that wakes and sleeps again
switches once), of the window process, every process under it (the web engine's page and network
processes) and the X server (the one DISPLAY names: what the window makes it draw is the window's
cost too), counting those of threads and processes that ended during the count too. The client plays
to a private PulseAudio server, as a listener's talks to the desktop's sound server (--null-output:
to its own paced null output); the summary names which. Prints one line, summed over them all:

  screen=drawer size=phone pause=mpris output=pulse seconds=60 playing=0 cpu_percent=0.02 wakeups_per_s=0.4 involuntary_per_s=0.0 processes=2 threads=14 threads_started=0 threads_ended=0

then the same figures for each process:

  skora-radio-window (1234, the window): cpu_percent=0.01 wakeups_per_s=0.3 involuntary_per_s=0.0 threads=12
  Xvfb (1200, the X server): cpu_percent=0.01 wakeups_per_s=0.1 involuntary_per_s=0.0 threads=2

and, with --threads, the wake-ups of each thread by process and name. With --strace SECONDS it then
follows the window process's threads with strace for that long and says, per thread, which calls it
woke from (the trace is kept in --trace-file). Run it under xvfb-run and dbus-run-session (the media controls
need a session bus), with a small window manager in the X server as on a desktop:

  WM=openbox bench/private_x.sh dbus-run-session bench/rest_wakeups.py [HOST] [--screen classic] [--seconds 60]
      [--playing] [--pause mpris|space] [--tablet] [--threads] [--strace 20] [--pin 6,7] [--null-output]

The client runs with an application folder of its own, so that no channel list kept by an earlier
run (whose streams may point at a broadcaster long gone) takes the place of HOST's. The run gives up
after --timeout seconds without the stream playing, says so with the client's last lines, and ends
the client.
"""
import argparse, collections, os, queue, re, shutil, signal, subprocess, sys, tempfile, threading, time

WINDOW_PROGRAM = "skora-radio-window"
# A paused live stream is stopped: its reader ends and the player goes back to its first state.
AT_REST = ("stream: Paused", "stream: Stopped", "stream: Initialised")


def process_counts(pid):
    """(program, CPU seconds, {tid: (thread name, voluntary, involuntary switches)}) of pid; None
    once it is gone."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            program = os.path.basename(f.read().split(b"\0", 1)[0].decode(errors="replace"))
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        cpu = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        tids = os.listdir(f"/proc/{pid}/task")
    except (OSError, ValueError, IndexError):
        return None
    threads = {}
    for tid in tids:
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                status = dict(line.split(":", 1) for line in f if ":" in line)
            threads[tid] = (status["Name"].strip(), int(status["voluntary_ctxt_switches"]),
                            int(status["nonvoluntary_ctxt_switches"]))
        except (OSError, KeyError, ValueError):
            pass
    return program or "?", cpu, threads


class TreeWatch:
    """Samples every 0.2 s the window process with every process under it (the web engine's) and
    the X server, so that a thread or a process that ends during the count still counts with what
    it had done by its last sample, and one started during the count counts from its start (one that
    lived less than a sample goes unseen, and so does what one did after its last sample)."""

    def __init__(self, root, others):
        self.root, self.others = root, others
        self.seen = {}  # pid: (program, CPU seconds, {tid: counts}), ended threads kept
        self.before = self.sample()
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def sample(self):
        current = {}
        for pid in descendants(self.root) + self.others:
            counts = process_counts(pid)
            if counts:
                current[pid] = counts
                kept = self.seen.get(pid, (None, 0, {}))[2]
                self.seen[pid] = (counts[0], counts[1], {**kept, **counts[2]})
        return current

    def _run(self):
        while not self.stop.wait(0.2):
            self.sample()

    def finish(self):
        self.stop.set()
        self.thread.join()
        return self.sample()


# One process's share of the count.
Row = collections.namedtuple("Row", "label cpu voluntary involuntary threads started process deltas")


def x_server():
    """The process of the X server DISPLAY names: the one holding the socket it listens on (a server
    that chose its display itself, -displayfd, keeps no lock file naming it); None when none does."""
    display = re.match(r"^[^:]*:(\d+)", os.environ.get("DISPLAY", ""))
    if not display:
        return None
    paths = {f"/tmp/.X11-unix/X{display.group(1)}", f"@/tmp/.X11-unix/X{display.group(1)}"}
    listening = 0x10000  # __SO_ACCEPTCON
    with open("/proc/net/unix") as f:  # Num RefCount Protocol Flags Type St Inode Path
        sockets = {f"socket:[{fields[6]}]" for fields in (line.split() for line in f.readlines()[1:])
                   if len(fields) == 8 and fields[7] in paths and int(fields[3], 16) & listening}
    for entry in os.listdir("/proc"):
        try:
            if entry.isdigit() and any(os.readlink(f"/proc/{entry}/fd/{fd}") in sockets
                                       for fd in os.listdir(f"/proc/{entry}/fd")):
                return int(entry)
        except OSError:
            pass
    return None


def descendants(pid):
    """pid and every process under it."""
    children = collections.defaultdict(list)
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
            children[parent].append(int(entry))
        except (OSError, ValueError, IndexError):
            pass
    found, todo = [], [pid]
    while todo:
        current = todo.pop()
        found.append(current)
        todo += children.get(current, [])
    return found


def window_process(pid):
    """The process that runs the window program: the launcher replaces itself with it, and a
    wrapper (taskset, a debugger) may stand above it."""
    for candidate in descendants(pid):
        try:
            if os.path.basename(os.readlink(f"/proc/{candidate}/exe")) == WINDOW_PROGRAM:
                return candidate
        except OSError:
            pass
    return None


class Lines:
    """The client's standard output, read on a thread of its own so that waiting for a line has a
    real deadline and the client never blocks on a full pipe."""

    def __init__(self, stream):
        self.queue = queue.Queue()
        self.last = collections.deque(maxlen=12)
        self.state = ""  # the last "stream: " line
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            self.queue.put(line.rstrip("\n"))
        self.queue.put(None)

    def wait_for(self, prefix, seconds):
        """True when a line starting with prefix (a string or a tuple of them) came within seconds;
        False on timeout or end."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            try:
                line = self.queue.get(timeout=left)
            except queue.Empty:
                return False
            if line is None:
                return False
            self._keep(line)
            if line.lstrip().startswith(prefix):
                return True

    def drain(self):
        while True:
            try:
                line = self.queue.get_nowait()
            except queue.Empty:
                return
            if line is not None:
                self._keep(line)

    def _keep(self, line):
        self.last.append(line)
        if line.lstrip().startswith("stream: "):
            self.state = line.strip()


def start_broadcaster(work):
    out = open(os.path.join(work, "broadcaster.out"), "w")
    broadcaster = subprocess.Popen(["build/demo/skora-demo-broadcaster", "--port", "0"], stdout=out,
                                   stderr=subprocess.DEVNULL)
    for _ in range(100):
        with open(os.path.join(work, "broadcaster.out")) as f:
            line = f.readline().strip()
        if line:
            return broadcaster, line
        if broadcaster.poll() is not None:
            break
        time.sleep(0.1)
    broadcaster.kill()
    sys.exit("rest_wakeups: the demo broadcaster did not start")


def start_pulse(work):
    """A private sound server with one silent sink: nothing reaches a real device."""
    socket = os.path.join(work, "pulse.sock")
    home = os.path.join(work, "pulse-home")
    os.makedirs(os.path.join(home, "run"), mode=0o700)
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=os.path.join(home, "run"), PULSE_SERVER=f"unix:{socket}")
    server = subprocess.Popen(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                               "-L", f"module-native-protocol-unix socket={socket} auth-anonymous=1",
                               "-L", "module-null-sink sink_name=bench"],
                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode == 0:
            return server, env["PULSE_SERVER"]
        time.sleep(0.1)
    server.kill()
    sys.exit("rest_wakeups: the private PulseAudio did not start")


def press_space(pid):
    """Space, pressed and released on the window of pid through XTest, as a keyboard would: the
    window is given the input focus first (with no window manager nothing else gives it)."""
    if not shutil.which("xdotool"):
        sys.exit("rest_wakeups: --pause space needs xdotool (apt-get install xdotool)")
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)], text=True,
                           capture_output=True, timeout=20).stdout.split()
    if not found:
        sys.exit(f"rest_wakeups: no window of process {pid} to press Space in")
    subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], check=True, timeout=10)
    subprocess.run(["xdotool", "key", "--clearmodifiers", "space"], check=True, timeout=10)


SYSCALL = re.compile(r"^(\d+)\s+\S+\s+(?:<\.\.\. (\w+) resumed>|(\w+)\()")


def strace_summary(pid, seconds, trace_file, names):
    """Follows every thread of pid for seconds; prints, per thread, its calls by count (a call that
    slept and was resumed counts once)."""
    tracer = subprocess.Popen(["strace", "-f", "-tt", "-qq", "-o", trace_file, "-p", str(pid)],
                              stderr=subprocess.DEVNULL)
    time.sleep(seconds)
    tracer.send_signal(signal.SIGINT)
    tracer.wait(10)
    calls = collections.defaultdict(collections.Counter)
    attached = set()
    with open(trace_file, errors="replace") as f:
        for line in f:
            match = SYSCALL.match(line)
            if not match:
                continue
            # Each thread's first line is the call it was in when strace came: no wake-up.
            if match.group(1) not in attached:
                attached.add(match.group(1))
                continue
            if match.group(3):
                calls[match.group(1)][match.group(3)] += 1
    print(f"strace {seconds:g} s (trace in {trace_file}):")
    for tid, counter in sorted(calls.items(), key=lambda item: -sum(item[1].values())):
        described = ", ".join(f"{call} {count}" for call, count in counter.most_common(8))
        print(f"  {names.get(tid, '?')} ({tid}): {described}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("host", nargs="?")
    parser.add_argument("--screen", default="drawer")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--settle", type=float, default=10)
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--playing", action="store_true")
    parser.add_argument("--pause", choices=("mpris", "space"), default="mpris",
                        help="how the listener pauses: the desktop's media controls, or the Space key")
    parser.add_argument("--tablet", action="store_true")
    parser.add_argument("--threads", action="store_true")
    parser.add_argument("--strace", type=float, default=0)
    parser.add_argument("--trace-file", default="rest_wakeups.strace")
    parser.add_argument("--pin", help="CPUs for the client (taskset -c)")
    output = parser.add_mutually_exclusive_group()
    # A listener's client talks to the sound server: the count is of that unless --null-output.
    output.add_argument("--pulse", action="store_true", default=True,
                        help="play to a private PulseAudio server (one silent sink), and say which streams "
                             "the client holds there at rest (the default)")
    output.add_argument("--null-output", dest="pulse", action="store_false",
                        help="play to the client's paced null output instead of a sound server")
    parser.add_argument("--client", default="build/app/skora-radio")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="rest_wakeups.")
    broadcaster = None
    host = args.host
    if not host:
        broadcaster, host = start_broadcaster(work)
    env = dict(os.environ)
    pulse = None
    if args.pulse:
        pulse, env["PULSE_SERVER"] = start_pulse(work)
    command = [args.client, "--host", host, "--app-dir", os.path.join(work, "app")]
    if not args.pulse:
        command += ["--audio-out", "null"]
    if args.screen == "classic":
        command += ["--screen", "classic"]
    if args.tablet:
        command += ["--tablet"]
    if args.pin:
        command = ["taskset", "-c", args.pin] + command
    log_path = os.path.join(work, "client.log")
    log = open(log_path, "w")
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=log, text=True, errors="replace",
                             start_new_session=True, env=env)
    lines = Lines(child.stdout)

    def give_up(why):
        lines.drain()
        print(f"rest_wakeups: {why}", file=sys.stderr)
        for line in lines.last:
            print(f"  | {line}", file=sys.stderr)
        with open(log_path, errors="replace") as f:
            tail = f.readlines()[-8:]
        for line in tail:
            print(f"  log| {line.rstrip()}", file=sys.stderr)
        return 1

    try:
        if not lines.wait_for("stream: Playing", args.timeout):
            return give_up(f"the stream did not play within {args.timeout:g} s")
        pid = window_process(child.pid)
        if pid is None:
            return give_up(f"no {WINDOW_PROGRAM} process runs (no display?)")
        if not args.playing:
            time.sleep(2)
            if args.pause == "space":
                press_space(pid)
            else:
                subprocess.run(["gdbus", "call", "--session", "--dest", "org.mpris.MediaPlayer2.skora",
                                "--object-path", "/org/mpris/MediaPlayer2",
                                "--method", "org.mpris.MediaPlayer2.Player.Pause"],
                               stdout=subprocess.DEVNULL, check=True, timeout=10)
            if not lines.wait_for(AT_REST, 10):
                return give_up(f"the stream did not pause (by {args.pause})")
        time.sleep(args.settle)
        server = x_server()
        watch = TreeWatch(pid, [server] if server else [])
        time.sleep(args.seconds)
        alive = watch.finish()
        lines.drain()
        if not args.playing and not lines.state.startswith(AT_REST):
            return give_up(f"the stream left its pause during the count ({lines.state})")

        # Each process's share of the count: what its threads did since the first sample (all of it
        # for one started during the count).
        rows, ended = [], []
        for process, (program, cpu, threads) in sorted(watch.seen.items()):
            _, cpu_was, threads_were = watch.before.get(process, (program, 0, {}))
            live = alive[process][2] if process in alive else {}
            deltas = {t: (v[1] - threads_were.get(t, (None, 0, 0))[1], v[2] - threads_were.get(t, (None, 0, 0))[2])
                      for t, v in threads.items()}
            ended += [(process, t) for t in threads if t not in live]
            role = {pid: ", the window", server: ", the X server"}.get(process, "")
            if process not in watch.before:
                role += ", started during the count"
            if process not in alive:
                role += ", ended during the count"
            rows.append(Row(f"{program} ({process}{role})", cpu - cpu_was, sum(d[0] for d in deltas.values()),
                            sum(d[1] for d in deltas.values()), len(live), sum(t not in threads_were for t in threads),
                            process, deltas))

        def figures(cpu, voluntary, involuntary):
            return (f"cpu_percent={100 * cpu / args.seconds:.3f} wakeups_per_s={voluntary / args.seconds:.2f} "
                    f"involuntary_per_s={involuntary / args.seconds:.2f}")

        print(f"screen={args.screen} size={'tablet' if args.tablet else 'phone'} "
              f"pause={'none' if args.playing else args.pause} output={'pulse' if args.pulse else 'null'} "
              f"seconds={args.seconds:g} "
              f"playing={int(args.playing)} {figures(*(sum(getattr(r, f) for r in rows) for f in Row._fields[1:4]))} "
              f"processes={len(rows)} threads={sum(r.threads for r in rows)} "
              f"threads_started={sum(r.started for r in rows)} threads_ended={len(ended)}", flush=True)
        for row in rows:
            print(f"  {row.label}: {figures(row.cpu, row.voluntary, row.involuntary)} threads={row.threads}")
        if server is None:
            print(f"  (the X server of DISPLAY={os.environ.get('DISPLAY', '')} is not counted: no process listens on its socket)")
        for process, tid in ended:
            print(f"  thread ended during the count: {watch.seen[process][0]}/{watch.seen[process][2][tid][0]} ({tid})")
        if pulse:
            streams = subprocess.run(["pactl", "list", "short", "sink-inputs"], env=env, text=True,
                                     capture_output=True, timeout=10).stdout.strip()
            print(f"  sound server streams at rest: {streams or 'none'}")
        if args.threads:
            for row in rows:
                program, _, threads = watch.seen[row.process]
                process = row.process
                for tid, (voluntary, _) in sorted(row.deltas.items()):
                    if voluntary:
                        name = "main" if tid == str(process) else threads[tid][0]
                        gone = ", ended" if (process, tid) in ended else ""
                        print(f"  {program}/{name} ({tid}): {voluntary / args.seconds:.2f}/s "
                              f"({voluntary} in {args.seconds:g} s{gone})")
        if args.strace:
            names = {t: v[0] for t, v in watch.seen[pid][2].items()}
            names[str(pid)] = "main"
            strace_summary(pid, args.strace, args.trace_file, names)
        return 0
    finally:
        try:
            os.killpg(child.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            child.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
        for server in (broadcaster, pulse):
            if server:
                server.terminate()
                server.wait(10)
        log.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
