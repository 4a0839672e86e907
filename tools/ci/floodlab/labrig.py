#!/usr/bin/env python3
"""The flood lab's machinery: the lab's machines and their addresses, the namespaces of a run and
what is started in them, one copy of the game, tcpdump captures and the host's counters."""

import os
import re
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from lancopies import environment, log_lines  # noqa: E402

HOST, PLAYER, NEWCOMER, FOURTH, FLOODER, ROUTER = "10.20.0.1", "10.20.0.2", "10.20.0.3", "10.20.0.4", "10.20.0.9", "10.20.0.254"
ADDRESSES = {"H": HOST, "B": PLAYER, "N": NEWCOMER, "M": FOURTH, "F": FLOODER, "G": ROUTER}
CORES = {"H": "2,3", "B": "4", "N": "5", "M": "5", "F": "6,7", "tools": "0,1"}
SECOND_FLOODER = "10.20.0.10"  # F's second address
PRODUCT_FORGER = "10.20.0.12"  # F's: what a copy sends it arrives
LAB_ADDRESSES = set(ADDRESSES.values()) | {SECOND_FLOODER, PRODUCT_FORGER}
BROADCASTS = {"255.255.255.255", "10.20.255.255"}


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

    def send_from(self, role, address):
        """Gives the machine another address of its network, from which it sends from now on (what its
        programs send by broadcast too), as a machine the host never heard from."""
        self.ip(role, "addr", "add", address + "/16", "dev", "eth0")
        link = ["dev", "eth0", "proto", "kernel", "scope", "link", "src", address]
        self.ip(role, "route", "replace", "10.20.0.0/16", *link)
        self.ip(role, "route", "replace", "broadcast", "10.20.255.255", "table", "local", *link)
        self.ip(role, "route", "replace", "default", "dev", "eth0", "src", address)

    def forget(self, address):
        """H's neighbour entry for the address goes, as for a machine it has not talked to."""
        self.ip("H", "neigh", "flush", "to", address, "dev", "eth0")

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
    """One copy of the game in a namespace with fresh data folders; in H (beside the host) it runs
    on N's core. `address` is the one it sends from."""

    def __init__(self, lab, role, name, program, folder, address=None):
        self.role, self.name, self.folder = role, name, os.path.join(folder, name)
        self.address = address or ADDRESSES[role]
        os.makedirs(os.path.join(self.folder, "data"))
        env = environment(self.folder, {"KZ5_START_GAME": "lan", "KZ5_AUTOPLAY": "1"})
        self.out = open(os.path.join(self.folder, "out.txt"), "wb")
        self.started = time.monotonic()
        cores = CORES["N"] if role == "H" and name != "H" else CORES[role]
        self.process = lab.start(role, [os.path.join(program, "kz5")], cores, env=env, cwd=program,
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

    def port(self):
        """The port its search asks from (its first endpoint)."""
        for line in self.lines():
            found = re.search(r"Bound to address: 0\.0\.0\.0:(\d+)", line)
            if found:
                return int(found.group(1))
        return None


def first_index(lines, pattern, after=0):
    return next((i for i in range(after, len(lines)) if re.search(pattern, lines[i])), None)


def log_seconds(lines, start, end):
    """Seconds between two lines of a log, from the gaps (ms) that open its lines."""
    gaps = (re.match(r"\+(\d+)\t", line) for line in lines[start + 1:end + 1])
    return sum(int(g.group(1)) for g in gaps if g) / 1000.0


class Capture:
    """tcpdump in a namespace, counting its lines by a classifier's keys."""

    def __init__(self, lab, role, expression, classify, direction="out"):
        self.counts = {}
        self.classify = classify
        self.process = lab.start(role, ["tcpdump", "-i", "eth0", "-n", "-l", "-q", "-Q", direction] + expression.split(),
                                 CORES["tools"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.thread = threading.Thread(target=self.count, daemon=True)
        self.thread.start()
        # tcpdump says on its error stream when its device is open; on a loaded machine that takes
        # longer than any fixed wait, and what a copy sends first would go uncounted.
        self.listening = threading.Event()
        threading.Thread(target=self.wait_until_listening, daemon=True).start()
        self.listening.wait(10.0)

    def wait_until_listening(self):
        for line in self.process.stderr:
            if line.startswith("listening on"):
                self.listening.set()
        self.listening.set()

    def count(self):
        for line in self.process.stdout:
            key = self.classify(line)
            if key:
                self.counts[key] = self.counts.get(key, 0) + 1

    def stop(self, lab):
        time.sleep(0.2)
        lab.stop(self.process)
        self.thread.join(2.0)
        return self.counts


def copy_traffic(line):
    """What a copy's machine sent: to H, by broadcast, to the lab's machines, to strangers (UDP), and
    ARP requests for strangers' addresses."""
    arp = re.search(r"Request who-has (\S+)", line)
    if arp:
        return None if arp.group(1) in LAB_ADDRESSES else "arp_strangers"
    udp = re.search(r" > (\d+\.\d+\.\d+\.\d+)\.\d+: UDP", line)
    if not udp:
        return None
    to = udp.group(1)
    return "host" if to == HOST else "broadcast" if to in BROADCASTS else "lab" if to in LAB_ADDRESSES else "strangers"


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
