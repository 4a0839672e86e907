#!/usr/bin/env python3
"""The flood lab: how the game's joins on a local network fare while a stranger floods the host.

Each run builds a private network of namespaces (never the machine's own): a switch namespace with
a bridge, H the host (10.20.0.1/16, 10.21.1.1/24 and 10.21.2.1/24 on the same link, 10.64.0.0/11
routed via G), B a player (10.20.0.2), N newcomers (10.20.0.3 and fresh 10.20.3.x addresses), M a
fourth machine (10.20.0.4), F the flooder (10.20.0.9) and G a router (10.20.0.254) that drops what
it is sent to route. H's copy hosts and plays on cores 2 and 3, B's joins and plays; then the flood
starts, and copies started in N (and M) join one after another, each closed 1.5 s after its
"Play!"; a scripted newcomer (newcomer.py) times its accept during the flood and 2 s after it.
Measured: each copy's join (the host's game or its own) and seconds to "Play!", seconds until the
host logged its quit, the newcomer's seconds to the accept, H->B datagrams a second (tcpdump in B),
what H read, dropped and sent a second (/proc/PID/net/snmp of H's copy), and whether B's link lived.

    tools/ci/floodlab/floodlab.py PROGRAM_FOLDER OUT_FOLDER RUN [RUN...]
    tools/ci/floodlab/floodlab.py --list

writes OUT_FOLDER/results.md (a row per run, appended) and OUT_FOLDER/<run>/ (run.log, the
copies' logs). Runs are named KIND or KIND:VARIANT (--list shows them). Needs root, iproute2,
tcpdump and a C compiler; the flooder (flooder.c) is compiled into a temporary folder.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from lancopies import environment, find_one, log_lines  # noqa: E402

HOST, PLAYER, NEWCOMER, FOURTH, FLOODER, ROUTER = "10.20.0.1", "10.20.0.2", "10.20.0.3", "10.20.0.4", "10.20.0.9", "10.20.0.254"
ADDRESSES = {"H": HOST, "B": PLAYER, "N": NEWCOMER, "M": FOURTH, "F": FLOODER, "G": ROUTER}
CORES = {"H": "2,3", "B": "4", "N": "5", "M": "5", "F": "6,7", "tools": "0,1"}
REAL = ",".join(ADDRESSES.values()) + ",10.20.1.0/24,10.20.2.0/24,10.20.3.0/24"
NEIGHBOURS = [f"10.20.1.{i}" for i in range(1, 39)]          # on M, resolved by H
REPLAYERS = [f"10.20.2.{i}" for i in range(1, 41)]           # on F
FORGED_CHALLENGERS = [f"10.22.{7 * i}.{11 + 13 * i}" for i in range(16)]  # held by no one
SECOND_FLOODER = "10.20.0.10"                                # F's second address

# Each run: the flooder's namespace and arguments, the addresses it needs, and the copies that
# join (groups started together, one group after another).
ONE_BY_ONE = [["N"], ["M"]]
RUNS = {
    "tokens-slow:1": dict(ns="F", args="tokens -k 2 -r 2 -a " + FLOODER, joins=[["N", "M"]]),
    "tokens-slow:2": dict(ns="F", args=f"tokens -k 2 -r 4 -a {FLOODER},{SECOND_FLOODER}", joins=[["N", "M"]],
                          extra={"F": [SECOND_FLOODER]}),
    "one-socket:100000": dict(ns="F", args="tokenless -r 100000"),
    "one-socket:200000": dict(ns="F", args="tokenless -r 200000"),
    "forged-neighbours": dict(ns="F", args="forged -r 100000 -s " + ",".join(NEIGHBOURS),
                              extra={"M": NEIGHBOURS}, resolve=NEIGHBOURS),
    "on-host": dict(ns="H", args="tokenless -r 100000"),
    "on-host:loopback": dict(ns="H", args="forged -r 100000 -s 127.0.0.0/24"),
    "routed": dict(ns="F", args="forged -r 200000 -s 10.64.0.0/11"),
    "replay-many": dict(ns="F", args="tokens -k 8 -r 40000 -a " + ",".join(REPLAYERS), extra={"F": REPLAYERS}),
    "replay-many:old": dict(ns="F", args="tokens -k 32 -r 160000 -v 0.01 -a " + ",".join(REPLAYERS),
                            extra={"F": REPLAYERS}),
    "unresolved:24": dict(ns="F", args="forged -r 30000 -s 10.21.1.0/24 -x 10.21.1.1"),
    "unresolved:24x2": dict(ns="F", args="forged -r 30000 -s 10.21.1.0/24,10.21.2.0/24 -x 10.21.1.1,10.21.2.1"),
    "unresolved:16": dict(ns="F", args="forged -r 20000 -s 10.20.0.0/16 -x " + REAL),
    "forged-challenges": dict(ns="F", args="challenges -r 20000 -s " + ",".join(FORGED_CHALLENGERS),
                              joins=[["N"]] * 5),
    # Trickles that spend an allowance without a flood: the answers that may wait for neighbours'
    # addresses; those and the challenges by broadcast, with searches forged by broadcast beside a
    # flood; a search's answers to senders that challenge at a game's pace.
    "unresolved:trickle": dict(ns="F", args="forged -r 40 -s 10.21.1.0/24 -x 10.21.1.1"),
    "unresolved:broadcasts": dict(ns="F", args="forged -r 30000 -s 10.21.1.0/24 -x 10.21.1.1",
                                  also="forged -r 240 -d 10.20.255.255 -s 10.21.1.0/24 -x 10.21.1.1"),
    "forged-challenges:trickle": dict(ns="F", args="challenges -r 64 -s " + ",".join(FORGED_CHALLENGERS),
                                      joins=[["N"]] * 5),
}

JOIN_SECONDS = 40      # a copy refused hosts its own after 25 s of asking; loading comes on top
QUIT_SECONDS = 15      # the host's time-out is 10 s
FLOOD_SECONDS = 600    # the flooder's own bound; the run stops it sooner


class Lab:
    """The namespaces of one run and every process started in them; `close` undoes all of it."""

    def __init__(self):
        self.prefix = f"fl{os.getpid() % 100000}"
        self.made = []
        self.processes = []

    def ns(self, role):
        return self.prefix + role

    def ip(self, role, *args):
        subprocess.run(["ip", "-n", self.ns(role)] + list(args), check=True)

    def sysctl(self, role, *settings):
        subprocess.run(["ip", "netns", "exec", self.ns(role), "sysctl", "-qw"] + list(settings), check=True)

    def build(self, extra):
        for role in ["sw"] + list(ADDRESSES):
            subprocess.run(["ip", "netns", "add", self.ns(role)], check=True)
            self.made.append(self.ns(role))
            self.ip(role, "link", "set", "lo", "up")
        self.ip("sw", "link", "add", "br0", "type", "bridge")
        self.ip("sw", "link", "set", "br0", "up")
        for role, address in ADDRESSES.items():
            self.ip("sw", "link", "add", "p" + role, "type", "veth", "peer", "name", "eth0", "netns", self.ns(role))
            self.ip("sw", "link", "set", "p" + role, "master", "br0", "up")
            self.ip(role, "link", "set", "eth0", "up")
            self.ip(role, "addr", "add", address + "/16", "dev", "eth0")
            for other in extra.get(role, []):
                self.ip(role, "addr", "add", other + "/16", "dev", "eth0")
            # The game searches at 255.255.255.255, which needs a route out.
            self.ip(role, "route", "add", "default", "dev", "eth0")
            # Forged sources must reach the programs as they would on a switch.
            self.sysctl(role, "net.ipv4.conf.all.rp_filter=0", "net.ipv4.conf.eth0.rp_filter=0",
                        "net.ipv4.conf.default.rp_filter=0")
        self.ip("H", "addr", "add", "10.21.1.1/24", "dev", "eth0")
        self.ip("H", "addr", "add", "10.21.2.1/24", "dev", "eth0")
        self.ip("H", "route", "add", "10.64.0.0/11", "via", ROUTER)
        self.sysctl("G", "net.ipv4.ip_forward=0")

    def start(self, role, argv, cores, **popen):
        command = ["ip", "netns", "exec", self.ns(role), "taskset", "-c", cores] + argv
        process = subprocess.Popen(command, **popen)
        self.processes.append(process)
        return process

    def stop(self, process, seconds=5.0):
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(seconds)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def close(self):
        for process in self.processes:
            self.stop(process, 3.0)
        for name in self.made:
            # Anything left in a namespace was started by this run (a child of one of ours).
            left = subprocess.run(["ip", "netns", "pids", name], capture_output=True, text=True).stdout.split()
            for pid in left:
                try:
                    os.kill(int(pid), signal.SIGKILL)
                except (ProcessLookupError, ValueError):
                    pass
            subprocess.run(["ip", "netns", "del", name])
        self.made = []


class Copy:
    """One copy of the game in a namespace with fresh data folders."""

    def __init__(self, lab, role, name, program, folder):
        self.role, self.name, self.folder = role, name, os.path.join(folder, name)
        os.makedirs(os.path.join(self.folder, "data"))
        env = environment(self.folder, {"KZ5_START_GAME": "lan", "KZ5_AUTOPLAY": "1"})
        self.out = open(os.path.join(self.folder, "out.txt"), "wb")
        self.started = time.monotonic()
        self.process = lab.start(role, [os.path.join(program, "kz5")], CORES[role], env=env, cwd=program,
                                 stdout=self.out, stderr=subprocess.STDOUT)

    def lines(self):
        return log_lines(self.folder)

    def wait_for(self, pattern, seconds, after=0):
        """The moment (time.monotonic) a line past `after` was seen to match, or None."""
        start = time.monotonic()
        while time.monotonic() - start < seconds:
            if any(re.search(pattern, line) for line in self.lines()[after:]):
                return time.monotonic()
            if self.process.poll() is not None:
                return None
            time.sleep(0.1)
        return None


class Monitor(threading.Thread):
    """Samples H's UDP counters once a second and counts H->B datagrams by second (tcpdump in B)."""

    FIELDS = ("InDatagrams", "RcvbufErrors", "OutDatagrams", "SndbufErrors", "cpu")

    def __init__(self, lab, host_pid):
        super().__init__(daemon=True)
        self.snmp = f"/proc/{host_pid}/net/snmp"
        self.samples = []  # (time, {field: count})
        self.to_player = {}  # whole second of the monotonic clock -> datagrams
        self.done = threading.Event()
        self.tcpdump = lab.start("B", ["tcpdump", "-i", "eth0", "-n", "-l", "-q", "-Q", "in",
                                       f"udp and src host {HOST} and dst host {PLAYER}"],
                                 CORES["tools"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        threading.Thread(target=self.count_packets, daemon=True).start()

    def count_packets(self):
        for _ in self.tcpdump.stdout:
            second = int(time.monotonic())
            self.to_player[second] = self.to_player.get(second, 0) + 1

    def cpu(self):
        with open(self.snmp.replace("net/snmp", "stat")) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime + stime, in clock ticks

    def udp(self):
        with open(self.snmp) as f:
            rows = [line.split() for line in f if line.startswith("Udp:")]
        values = dict(zip(rows[0][1:], map(int, rows[1][1:])), cpu=self.cpu())
        return {k: values.get(k, 0) for k in self.FIELDS}

    def run(self):
        while not self.done.wait(1.0 - time.monotonic() % 1.0):
            try:
                self.samples.append((time.monotonic(), self.udp()))
            except (OSError, IndexError):
                return

    def between(self, start, end):
        """Per second in [start, end): H->B least and mean, and each UDP counter's mean."""
        seconds = range(int(start) + 1, int(end))
        counts = [self.to_player.get(s, 0) for s in seconds] or [0]
        inside = [(t, v) for t, v in self.samples if start <= t <= end]
        rates = {}
        if len(inside) >= 2:
            (t0, v0), (t1, v1) = inside[0], inside[-1]
            rates = {k: (v1[k] - v0[k]) / (t1 - t0) for k in self.FIELDS}
        return min(counts), sum(counts) / len(counts), rates


def newcomer(lab, address, say, seconds=20):
    lab.ip("N", "addr", "add", address + "/16", "dev", "eth0")
    process = lab.start("N", [sys.executable, os.path.join(HERE, "newcomer.py"), "--bind", address,
                              "--timeout", str(seconds)], CORES["tools"], stdout=subprocess.PIPE, text=True)
    out, _ = process.communicate(seconds + 10)
    say(f"newcomer {address}: {out.strip()}")
    try:
        return json.loads(out)
    except ValueError:
        return {"accepted": False}


def join(lab, program, folder, group, host, say, number):
    """Starts a group of copies together; returns one text per copy for the table."""
    before = len(host.lines())
    copies = [Copy(lab, role, f"{role}{number + i}", program, folder) for i, role in enumerate(group)]
    results = []
    for copy in copies:
        # A copy that hosts its own game says so and waits there for a player, with no "Play!".
        played = copy.wait_for(r"> Play!|hosting a new one|Creating server",
                               JOIN_SECONDS - (time.monotonic() - copy.started))
        lines = copy.lines()
        joined = any(f"Connected to {HOST}" in line for line in lines)
        hosted = not joined and any("Creating server" in line or "hosting a new one" in line for line in lines)
        results.append([copy, played, joined, hosted])
    # Each copy is closed 1.5 s after its own "Play!", in the order they played.
    seen = len(host.lines())
    closed = []
    for copy, played, joined, hosted in sorted(results, key=lambda r: r[1] or 1e18):
        if played is None:
            continue
        time.sleep(max(0.0, played + 1.5 - time.monotonic()))
        copy.process.send_signal(signal.SIGTERM)
        closed.append((copy, time.monotonic()))
    quits = {}
    deadline = time.monotonic() + QUIT_SECONDS
    expected = sum(1 for r in results if r[1] is not None and r[2])
    while len(quits) < expected and time.monotonic() < deadline:
        left = [line for line in host.lines()[seen:] if re.search(r"Player '.*' left\.", line)]
        for k in range(len(quits), min(len(left), expected)):
            quits[k] = time.monotonic()
        time.sleep(0.1)
    notifies = sum("DISCONNECT notify from" in line for line in host.lines()[seen:])
    # "> Player 'x' joined." is the same join shown on screen.
    host_joins = sum(bool(re.search(r"\): Player '.*' joined\.", line)) for line in host.lines()[before:])
    order = [copy for copy, _ in closed if any(r[0] is copy and r[2] for r in results)]
    texts = []
    for copy, played, joined, hosted in results:
        if played is None:
            texts.append(f"{copy.name}: neither joined nor hosted in {JOIN_SECONDS}s")
        else:
            what = "joined" if joined else "hosted its own" if hosted else "?"
            texts.append(f"{copy.name} {what} after {played - copy.started:.1f}s")
            if joined:
                k, quit_at = order.index(copy), dict(closed)[copy]
                texts[-1] += f", quit seen {quits[k] - quit_at:.1f}s" if k in quits else ", quit not seen"
        say(texts[-1])
    say(f"host: {host_joins} joins and {notifies} disconnect notifies for {expected} joined copies")
    if host_joins < expected:
        # An accepted copy whose first datagram never reached the host holds a half-open link only.
        texts = [t + " (the host logged no join)" if "quit not seen" in t else t for t in texts]
    for copy, *_ in results:
        lab.stop(copy.process)
    return texts


def run_one(name, program, out, flooder_binary):
    plan = RUNS[name]
    folder = os.path.join(out, name.replace(":", "-"))
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    log = open(os.path.join(folder, "run.log"), "w")
    t0 = time.monotonic()

    def say(text):
        log.write(f"{time.monotonic() - t0:7.2f} {text}\n")
        log.flush()

    lab = Lab()
    row = {"run": name, "load": open("/proc/loadavg").read().split()[0]}
    copies = tempfile.mkdtemp(prefix="floodlab-")
    try:
        lab.build(plan.get("extra", {}))
        if plan.get("resolve"):
            # H talks to them first, so that its neighbour table holds them resolved.
            code = "import socket,sys\ns=socket.socket(socket.AF_INET,socket.SOCK_DGRAM)\n" \
                   "for a in sys.argv[1:]: s.sendto(b'x',(a,9))"
            lab.start("H", [sys.executable, "-c", code] + plan["resolve"], CORES["tools"]).wait()
            time.sleep(1.0)
            neigh = subprocess.run(["ip", "-n", lab.ns("H"), "neigh"], capture_output=True, text=True).stdout
            say(f"H resolved {neigh.count('REACHABLE')} neighbours")
        host = Copy(lab, "H", "H", program, copies)
        if not host.wait_for(r"Waiting for remote client|hosting a new one", 30):
            raise RuntimeError("the host's copy did not host")
        monitor = Monitor(lab, host.process.pid)
        monitor.start()
        player = Copy(lab, "B", "B", program, copies)
        if not player.wait_for(r"> Play!", 30):
            raise RuntimeError("B did not join")
        say("H hosts, B plays")
        time.sleep(3.0)
        calm = monitor.between(time.monotonic() - 3.0, time.monotonic())
        flood_out = open(os.path.join(folder, "flooder.txt"), "w")
        argv = [flooder_binary] + plan["args"].split() + ["-t", str(FLOOD_SECONDS)]
        say("flood: " + " ".join(argv[1:]))
        floods = [lab.start(plan["ns"], argv, CORES["F"], stdout=flood_out, stderr=subprocess.STDOUT)]
        if plan.get("also"):
            also = [flooder_binary] + plan["also"].split() + ["-t", str(FLOOD_SECONDS)]
            say("and: " + " ".join(also[1:]))
            floods.append(lab.start(plan["ns"], also, CORES["F"], stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT))
        flood_start = time.monotonic()
        time.sleep(2.0)
        joins = []
        for group in plan.get("joins", ONE_BY_ONE):
            joins += join(lab, program, copies, group, host, say, len(joins) + 1)
        during = newcomer(lab, "10.20.3.1", say)
        for flood in floods:
            lab.stop(flood)
        flood_end = time.monotonic()
        time.sleep(2.0)
        after = newcomer(lab, "10.20.3.2", say)
        least, mean, rates = monitor.between(flood_start, flood_end)
        monitor.done.set()
        flood_out.close()
        counts = dict(re.findall(r"(\w+)=([\d.]+)", open(flood_out.name).read()))
        sent = float(counts.get("rate", 0))
        if plan["ns"] == "H":
            # The flooder's own socket counts in H's namespace too: what it read, and what it sent
            # through an ordinary socket.
            seconds = float(counts.get("seconds", 1))
            rates["InDatagrams"] = rates.get("InDatagrams", 0) - sum(float(v) for k, v in counts.items() if k.startswith("in_")) / seconds
            if not plan["args"].startswith("forged"):
                rates["OutDatagrams"] = rates.get("OutDatagrams", 0) - sent
        lost = [line for line in player.lines() if "Connection to the host lost" in line or "ended the game" in line]
        row.update(
            flood=f"{sent:,.0f}/s",
            joins="; ".join(joins),
            newcomer=" / ".join(f"{r['seconds']}s" if r.get("accepted") else "no" for r in (during, after)),
            to_player=f"{least} / {mean:.0f} (calm {calm[1]:.0f})",
            read=f"{rates.get('InDatagrams', 0):,.0f}",
            dropped=f"{rates.get('RcvbufErrors', 0):,.0f}",
            answered=f"{rates.get('OutDatagrams', 0):,.0f}",
            cpu=f"{rates.get('cpu', 0) * 100 / os.sysconf('SC_CLK_TCK'):.0f}%",
            link="lived" if player.process.poll() is None and not lost and least > 0 else "LOST" if lost else "gaps")
        say("row: " + json.dumps(row))
    except Exception as error:  # the row says what failed; the namespaces go all the same
        say(f"error: {error!r}")
        row["joins"] = f"error: {error}"
    finally:
        lab.close()
        for name_ in os.listdir(copies):
            found = find_one(os.path.join(copies, name_), "KZ5.log")
            if found:
                shutil.copy(found, os.path.join(folder, name_ + ".log"))
        shutil.rmtree(copies, ignore_errors=True)
        row["load"] += "–" + open("/proc/loadavg").read().split()[0]
        log.close()
    return row


COLUMNS = [("run", "run"), ("flood", "flood sent"), ("load", "load avg"), ("joins", "copies: join, to Play!, host saw quit"),
           ("newcomer", "newcomer accept during / after"), ("to_player", "H→B /s least / mean"),
           ("read", "H read /s"), ("dropped", "H dropped /s"), ("answered", "H sent /s"), ("cpu", "H CPU"), ("link", "B's link")]


def main():
    if "--list" in sys.argv:
        print("\n".join(RUNS))
        return
    if len(sys.argv) < 4 or os.geteuid() != 0:
        raise SystemExit(__doc__)
    program, out, names = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3:]
    unknown = [n for n in names if n not in RUNS]
    if unknown:
        raise SystemExit(f"unknown runs: {unknown}; --list shows them")
    os.makedirs(out, exist_ok=True)
    def interrupted(*_):
        raise KeyboardInterrupt

    # A SIGTERM tears the run down as Ctrl+C does.
    signal.signal(signal.SIGTERM, interrupted)
    build = tempfile.mkdtemp(prefix="floodlab-cc-")
    try:
        binary = os.path.join(build, "flooder")
        subprocess.run(["cc", "-O2", "-o", binary, os.path.join(HERE, "flooder.c")], check=True)
        table = os.path.join(out, "results.md")
        if not os.path.exists(table):
            with open(table, "w") as f:
                f.write("| " + " | ".join(title for _, title in COLUMNS) + " |\n")
                f.write("|" + "---|" * len(COLUMNS) + "\n")
        for name in names:
            row = run_one(name, program, out, binary)
            line = "| " + " | ".join(str(row.get(key, "")) for key, _ in COLUMNS) + " |"
            print(line, flush=True)
            with open(table, "a") as f:
                f.write(line + "\n")
    except KeyboardInterrupt:
        raise SystemExit("interrupted; the run's namespaces and processes are gone")
    finally:
        shutil.rmtree(build, ignore_errors=True)


if __name__ == "__main__":
    main()
