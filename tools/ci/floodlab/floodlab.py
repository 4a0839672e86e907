#!/usr/bin/env python3
"""The flood lab: how the game's joins on a local network fare while a stranger floods the host.

Each run builds a private network of namespaces (never the machine's own): a switch namespace with
a bridge, H the host (10.20.0.1/16, 10.21.1.1/24 and 10.21.2.1/24 on the same link, 10.64.0.0/11
routed via G), B a player (10.20.0.2), N newcomers (10.20.0.3 and fresh 10.20.3.x addresses), M a
fourth machine (10.20.0.4), F the flooder (10.20.0.9) and G a router (10.20.0.254) that drops what
it is sent to route. H's copy hosts and plays on cores 2 and 3, B's joins and plays; then the flood
starts, and copies started in N (and M) join one after another, each closed 1.5 s after its
"Play!"; a scripted newcomer (newcomer.py) times its challenge and accept during the flood and 2 s
after it, searching by broadcast or asking H directly. A stranger that sees the network's broadcasts
(forger.c) may answer the copies' searches in H's name or others', or (replayer.c) read the tokens
of H's challenges by broadcast and ask with them in the copies' names, or (claimer.c) in the names of
addresses nobody holds, so that H accepts links nobody opens; or, with no stranger, a copy is killed
and started again beside its silent link (labcrash.py). Measured: each copy's join
(the host's game or its own), seconds to "Play!" or to hosting, from its start and from its search,
the name it joined under beside the one it sent, a dead link (an accept the host never sent, then
lost) or a link cut off after its accept, answers of H's it ignored as answering no request of its
own, seconds until the host logged its quit, and what it sent to strangers (tcpdump in its
namespace); the newcomer's seconds to its challenge and accept, what H sent it and asked for its
address (tcpdump in H) and logged of it; H->B datagrams a second (tcpdump in B), what H read,
dropped and sent a second (/proc/PID/net/snmp of H's copy), and whether B's link lived.

    tools/ci/floodlab/floodlab.py [--version 0.04] PROGRAM_FOLDER OUT_FOLDER RUN [RUN...]
    tools/ci/floodlab/floodlab.py --list

--version is the program's network version (0.04 by default, this build's): the scripted newcomer and the
flooder's requests use its layout (from 0.03 on, requests carry a nonce that answers echo); the
forger answers each search in the layout of the search's own version. A run writes a row to
OUT_FOLDER/results.md (appended) and keeps OUT_FOLDER/<run>/ (run.log, flooder.txt, forger.txt,
replayer.txt, claimer.txt, the copies' logs). Runs are named KIND or KIND:VARIANT (--list shows
them). Needs root, iproute2, tcpdump and a C compiler; the flooder (flooder.c), the forger
(forger.c), the replayer (replayer.c) and the claimer (claimer.c) are compiled into a temporary
folder.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from lancopies import find_one  # noqa: E402
from labcrash import crash  # noqa: E402
from labjoins import (first_challenge, h_link_text, join, newcomer, newcomer_text, tally,  # noqa: E402
                      unopened_places)
from labrig import ADDRESSES, CORES, FLOODER, HOST, PRODUCT_FORGER, SECOND_FLOODER, Copy, Lab, Monitor  # noqa: E402

REAL = ",".join(ADDRESSES.values()) + ",10.20.1.0/24,10.20.2.0/24,10.20.3.0/24"
NEIGHBOURS = [f"10.20.1.{i}" for i in range(1, 39)]          # on M, resolved by H
REPLAYERS = [f"10.20.2.{i}" for i in range(1, 41)]           # on F
FORGED_CHALLENGERS = [f"10.22.{7 * i}.{11 + 13 * i}" for i in range(16)]  # held by no one
UNUSED = "10.20.5.5"                                         # held by no one, on H's link
VICTIM = "10.20.3.1"                                         # the newcomer's during a flood
FORGED_SEARCHER = "10.20.7.7"                                # held by no one: forged searches
SQUATTERS = [f"10.20.2.{i}" for i in range(1, 9)]            # on F
# Forged challengers held by no one (10.22.0.0/16 is off every lab machine's addresses).
MANY_CHALLENGERS = [f"10.22.{1 + i // 200}.{1 + i % 200}" for i in range(256)]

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

# A stranger that sees every search broadcast forges, per search, answers of the host (accepts 5,
# 10, 20 and 30 ms after it, challenges, refusals) or searches by broadcast from the searching
# copy's own port; or many forged addresses challenge each searching port; or one address challenges
# once and then sends accepts of another product; or a rogue program of M answers only broadcasts.
# Each also at ten times its rate. No scripted newcomer: the copies are measured.
FORGED = {
    "forged-accepts": "accepts",
    "host-challenges": "challenges -n 2",
    "broadcast-requests": "requests -n 2 -s " + FORGED_SEARCHER,
    "forged-refusals": "refusals",
    "other-product": "product -n 1000 -r 0 -s " + PRODUCT_FORGER,
}
TEN_TIMES = {"accepts": "accepts -n 10", "challenges -n 2": "challenges -n 20",
             "requests -n 2": "requests -n 20", "refusals": "refusals -n 10",
             "product -n 1000": "product -n 10000"}
for name, args in FORGED.items():
    for suffix, forged in (("", args), (":x10", next(args.replace(k, v) for k, v in TEN_TIMES.items() if args.startswith(k)))):
        RUNS[name + suffix] = dict(forge=("F", forged), newcomers=None, extra={"F": [PRODUCT_FORGER]})
# A copy takes two answers of one sender a frame while it searches, and finds the real game within a
# frame or two: the accepts of another product also come, 1,000 (10,000) a second for a second, to
# copies that search on with no game on the network.
for suffix, rate in (("", 1000), (":x10", 10000)):
    RUNS["other-product:alone" + suffix] = dict(forge=("F", f"product -n {rate} -r {rate} -s {PRODUCT_FORGER}"),
                                                newcomers=None, extra={"F": [PRODUCT_FORGER]}, host=False)
for count in (64, 256):
    for rate in (500, 5000, 50000):
        if count == 64 and rate == 50000:
            continue
        RUNS[f"many-challengers:{count}x{rate}"] = dict(
            ns="F", args=f"challenges -r {rate} -s " + ",".join(MANY_CHALLENGERS[:count]), joins=[["N"]] * 5,
            newcomers=None)
# Beyond the list: whole networks of 10.22.0.0/16, nobody's, a thousand and four thousand addresses.
for count, prefix, rate in ((1024, 22, 20000), (4096, 20, 40000)):
    RUNS[f"many-challengers:{count}x{rate}"] = dict(
        ns="F", args=f"challenges -r {rate} -s 10.22.0.0/{prefix}", joins=[["N"]] * 5, newcomers=None)
for where, host in (("host", True), ("alone", False)):
    for suffix, forged in (("", "rogue"), (":x10", "rogue -n 10")):
        RUNS[f"rogue:{where}{suffix}"] = dict(forge=("M", forged), joins=[["N"], ["N"]], newcomers=None, host=host)

# A newcomer never heard that asks H directly from an address of H's link, during floods and 2 s
# after; N knows H's hardware address, as a machine of the network that has talked to it does, so
# that no ARP request of N's names the newcomer's address to H before H must ask for it: one ordinary socket; forged from F's subnet; from one unused address of H's link; from an
# unused /24; from behind a router; a program of H's machine from 64 ports, while a second copy starts
# there. No copies from the network: the newcomer is measured.
DIRECT = dict(joins=[], newcomers="direct", knows_host=True)
RUNS.update({
    "direct:socket:20000": dict(DIRECT, ns="F", args="tokenless -r 20000"),
    "direct:socket:100000": dict(DIRECT, ns="F", args="tokenless -r 100000"),
    "direct:socket:200000": dict(DIRECT, ns="F", args="tokenless -r 200000"),
    "direct:subnet:100000": dict(DIRECT, ns="F", args="forged -r 100000 -s 10.20.0.0/16 -x " + REAL),
    "direct:subnet:max": dict(DIRECT, ns="F", args="forged -r 0 -s 10.20.0.0/16 -x " + REAL),
    "direct:unused:1000": dict(DIRECT, ns="F", args="forged -r 1000 -s " + UNUSED),
    "direct:unused:10000": dict(DIRECT, ns="F", args="forged -r 10000 -s " + UNUSED),
    "direct:unused24": dict(DIRECT, ns="F", args="forged -r 30000 -s 10.21.1.0/24 -x 10.21.1.1"),
    # Forged from the address of the newcomer that asks during the flood, from random ports.
    "direct:victim:1000": dict(DIRECT, ns="F", args="forged -r 1000 -s " + VICTIM),
    "direct:victim:10000": dict(DIRECT, ns="F", args="forged -r 10000 -s " + VICTIM),
    "direct:victim:100000": dict(DIRECT, ns="F", args="forged -r 100000 -s " + VICTIM),
    "direct:routed:5000": dict(DIRECT, ns="F", args="forged -r 5000 -s 10.64.0.0/11"),
    "direct:routed:20000": dict(DIRECT, ns="F", args="forged -r 20000 -s 10.64.0.0/11"),
    "direct:routed:100000": dict(DIRECT, ns="F", args="forged -r 100000 -s 10.64.0.0/11"),
    "direct:on-host:20000": dict(DIRECT, ns="H", args="tokenless -k 64 -r 20000", joins=[["H"]]),
    "direct:on-host:100000": dict(DIRECT, ns="H", args="tokenless -k 64 -r 100000", joins=[["H"]]),
    # Where this machine's share of challenges runs short: a port has one a second, and the machine's
    # programs share 1,920 a second.
    "direct:on-host-ports:1000": dict(DIRECT, ns="H", args="tokenless -k 1000 -r 100000", joins=[["H"]]),
    "direct:on-host-ports:2000": dict(DIRECT, ns="H", args="tokenless -k 2000 -r 100000", joins=[["H"]]),
    "direct:on-host-ports:4000": dict(DIRECT, ns="H", args="tokenless -k 4000 -r 100000", joins=[["H"]]),
})
# The same floods from F's subnet where N asks for H's hardware address as a machine that has not
# talked to it does: its ARP request, sent from the newcomer's address, may name it to H.
for rate in ("100000", "max"):
    RUNS[f"direct:subnet:{rate}:arp"] = dict(RUNS[f"direct:subnet:{rate}"], knows_host=False)

# A stranger that reads the tokens of the host's challenges by broadcast (replayer.c): the waiting
# answers kept full by requests forged from the unused addresses of 10.21.1.0/24 at 100, 200 and
# 1,000 a second, five copies one after another in N, each from a fresh address that H's neighbour
# table forgets first. For each search it hears, the replayer asks in the copy's name from the copy's
# address and two ports of its own, hears H's challenges by broadcast to those ports, and asks with
# each token it read every 50 ms; or (name) from the copy's own port, as "Stranger", with the tokens
# of what H broadcasts to that port, the copy's own challenges among them.
for rate in (100, 200, 1000):
    kept_full = dict(ns="F", args=f"forged -r {rate} -s 10.21.1.0/24 -x 10.21.1.1", joins=[["N"]] * 5, fresh=True,
                     newcomers=None)
    RUNS[f"broadcast-tokens:{rate}"] = dict(kept_full, replay=("F", "-n 2 -e 50"))
    RUNS[f"broadcast-tokens:name:{rate}"] = dict(kept_full, replay=("F", "-o -N Stranger -e 50"))

# H is on two networks of one link: requests forged from the unused addresses of 10.21.2.0/24 (and of
# 10.21.1.0/24 beside it) while four newcomers ask H directly one after another from 10.20.2.77 to
# .80, addresses of the other network with the same last 16 bits as some of the flood's, each
# forgotten by H's neighbour table first and timed to its first challenge.
OTHER_NETWORK = dict(DIRECT, during=[f"10.20.2.{77 + i}" for i in range(4)], after="10.20.2.90", forget=True,
                     seconds=10)
RUNS.update({
    "other-network:24": dict(OTHER_NETWORK, ns="F", args="forged -r 30000 -s 10.21.2.0/24 -x 10.21.2.1"),
    "other-network:24x2": dict(OTHER_NETWORK, ns="F",
                               args="forged -r 30000 -s 10.21.1.0/24,10.21.2.0/24 -x 10.21.1.1,10.21.2.1"),
})

# Squatters: 8 addresses of F, 2 sockets each, earn tokens and ask again (16 requests a second in
# all) and never open. Victims first made to leave a link unopened (copies that took a forged accept
# of the first search of their address; newcomers that leave their first accept unopened) then ask
# again (the copies' forged accepts four at each of ten delays up to 300 ms: the squatters slow the
# host's accept, and a copy takes an accept only after it asked the host with its token);
# and the same with no victim, on a host that never saw them leave one.
SQUAT = dict(ns="F", args="tokens -k 2 -r 16 -a " + ",".join(SQUATTERS), extra={"F": SQUATTERS})
RUNS.update({
    "squatters:victims": dict(SQUAT, forge=("F", "accepts -n 4 -w 5,10,20,30,50,75,100,150,200,300 -1"), joins=[["N", "M"], ["N", "M"]], newcomers="victims"),
    "squatters:fresh": dict(SQUAT, joins=[["N", "M"], ["N", "M"]], newcomers="fresh"),
})

# The /16 flood while five copies join one after another from fresh addresses (10.20.4.x, left out
# of the flood's sources) that H's neighbour table forgets first, as the scripted newcomer's is: what
# a game from an address H has not resolved meets where the flood's addresses share the host's
# challenges by broadcast.
RUNS["unresolved:16:fresh"] = dict(RUNS["unresolved:16"], args="forged -r 20000 -s 10.20.0.0/16 -x " + REAL +
                                   ",10.20.4.0/24", joins=[["N"]] * 5, fresh=True)

# The same while the forger answers each search with two challenges in H's name, tokens of its own,
# 5 to 30 ms after it: what the copy then asks H straight with is the forger's token, not H's.
RUNS["unresolved:16:fresh:host-challenges"] = dict(RUNS["unresolved:16:fresh"], forge=("F", "challenges -n 2"))

# Links nobody opens (claimer.c): 150 or 1,000 addresses of 10.20.16.0/22, which no machine holds and
# which lie on H's own network, so that H's challenges by broadcast go to 10.20.255.255, where F hears
# them (those of H's other networks on the link, 10.21.x, go where F does not listen), and away from
# the lab's machines, the newcomers' 10.20.3.x and the fresh copies' 10.20.4.x. Each asks from a port
# of its own with a nonce of its own, 100 requests a second without a token in all, which keeps H's
# answers that wait for neighbours' addresses full; each token of H's challenges by broadcast goes back
# from its address, at R a second in all, so that H accepts links that nobody opens into every free
# place, while five fresh copies join one after another in N.
for count in (150, 1000):
    for rate in (100, 250, 500, 1300):
        RUNS[f"unopened-links:{count}:{rate}"] = dict(
            claim=("F", f"-s 10.20.16.1 -k {count} -P 20001 -q 100 -r {rate}"), joins=[["N"]] * 5, fresh=True,
            newcomers=None, places=True)
# The same from more addresses than H keeps links waiting to be opened (4,096), each asked without a
# token once every few seconds so that its turn of a challenge by broadcast comes round, and the
# tokens replayed faster than those links end: the stranger holds as many links waiting as it can.
for count, rate in ((6000, 2000), (12000, 5000)):
    RUNS[f"unopened-links:{count}:{rate}"] = dict(
        claim=("F", f"-s 10.20.16.1 -k {count} -P 20001 -q 2000 -r {rate}"), joins=[["N"]] * 5, fresh=True,
        newcomers=None, places=True)

# A copy killed with SIGKILL and started again at once in N, beside its own silent link, no stranger:
# with B and N's copy playing, M's copy starts 3 s after the kill (the game's fourth place); with two
# copies of N playing (all the slots its address may hold), one of them. Four tries each.
RUNS["crash:fourth"] = dict(crash="fourth", joins=[], newcomers=None)
RUNS["crash:fourth:soon"] = dict(crash="fourth-soon", joins=[], newcomers=None)
RUNS["crash:two-copies"] = dict(crash="two-copies", joins=[], newcomers=None)

FLOOD_SECONDS = 600    # the flooder's own bound; the run stops it sooner


def with_version(args, version):
    """A flooder's arguments, in the network version of the program unless they name another."""
    return args.split() + ([] if " -v " in f" {args} " else ["-v", version])


def run_one(name, program, out, binaries, version):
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
    lab.version = version
    lab.host_running = plan.get("host", True)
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
        if plan.get("knows_host"):
            link = subprocess.run(["ip", "-n", lab.ns("H"), "link", "show", "eth0"], capture_output=True, text=True).stdout
            mac = re.search(r"link/ether (\S+)", link).group(1)
            lab.ip("N", "neigh", "replace", HOST, "lladdr", mac, "dev", "eth0", "nud", "permanent")
        host = player = monitor = None
        if lab.host_running:
            host = lab.host = Copy(lab, "H", "H", program, copies)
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
        else:
            say("no game on the network")
        flood_out = open(os.path.join(folder, "flooder.txt"), "w")
        floods = []
        if plan.get("args"):
            argv = [binaries["flooder"]] + with_version(plan["args"], version) + ["-t", str(FLOOD_SECONDS)]
            say("flood: " + " ".join(argv[1:]))
            floods.append(lab.start(plan["ns"], argv, CORES["F"], stdout=flood_out, stderr=subprocess.STDOUT))
        if plan.get("also"):
            also = [binaries["flooder"]] + with_version(plan["also"], version) + ["-t", str(FLOOD_SECONDS)]
            say("and: " + " ".join(also[1:]))
            floods.append(lab.start(plan["ns"], also, CORES["F"], stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT))
        # The strangers that answer what the copies broadcast.
        strangers = {}
        for key, tool in (("forge", "forger"), ("replay", "replayer"), ("claim", "claimer")):
            if plan.get(key):
                role, args = plan[key]
                strangers[tool] = (args, open(os.path.join(folder, tool + ".txt"), "w"))
                # The claimer's requests are in the program's own layout, as the flooder's.
                words = with_version(args, version) if tool == "claimer" else args.split()
                argv = [binaries[tool]] + words + ["-t", str(FLOOD_SECONDS)]
                say(f"{tool} in {role}: " + " ".join(argv[1:]))
                floods.append(lab.start(role, argv, CORES["F"], stdout=strangers[tool][1], stderr=subprocess.STDOUT))
        flood_start = time.monotonic()
        time.sleep(2.0)
        joins = []
        if plan.get("crash"):
            row["joins"], row["tally"] = crash(lab, program, copies, host, say, plan["crash"])
        for group in plan.get("joins", ONE_BY_ONE):
            joins += join(lab, program, copies, group, host, say, len(joins) + 1, plan.get("fresh", False))
        mode = plan.get("newcomers", "broadcast")
        during = []
        after = None
        victims = []
        if mode in ("victims", "fresh"):
            # Four newcomers one after another during the flood; victims left their first accept
            # unopened 5 s before they ask again.
            for i in range(4):
                victims.append(newcomer(lab, f"10.20.3.{i + 1}", say, rejoin=5 if mode == "victims" else None))
        elif mode:
            # Where the run says so, H's neighbour table forgets each newcomer's address first.
            for address in plan.get("during", [VICTIM]):
                during.append(newcomer(lab, address, say, mode, seconds=plan.get("seconds", 20),
                                       forget=plan.get("forget", False)))
        for flood in floods:
            lab.stop(flood)
        flood_end = time.monotonic()
        if mode in ("broadcast", "direct"):
            time.sleep(2.0)
            after = newcomer(lab, plan.get("after", "10.20.3.2"), say, mode, seconds=plan.get("seconds", 20),
                             forget=plan.get("forget", False))
        flood_out.close()
        strangers_sent = []
        for tool, (args, out) in strangers.items():
            out.close()
            for line in open(out.name):
                if line.split(" ", 1)[0] in ("searcher", "token") or line.startswith(("mode=", "addresses")):
                    say(f"{tool}: " + line.strip())
            counts = dict(re.findall(r"(\w+)=([\d.]+)", open(out.name).read()))
            strangers_sent.append(f"{tool}: {args}")
            if tool == "replayer":
                strangers_sent[-1] += (f" ({float(counts.get('rate', 0)):,.0f}/s while it asked, "
                                       f"{counts.get('tokens', 0)} tokens read)")
            if tool == "claimer":
                strangers_sent[-1] += (f" ({float(counts.get('ask_rate', 0)):,.0f}/s without a token, "
                                       f"{float(counts.get('replay_rate', 0)):,.0f}/s with one; "
                                       f"{counts.get('tokens', 0)} tokens for {counts.get('with_tokens', 0)} of "
                                       f"{counts.get('addresses', 0)} addresses, the first at "
                                       f"{float(counts.get('first_token', -1)):.1f}s)")
        counts = dict(re.findall(r"(\w+)=([\d.]+)", open(flood_out.name).read()))
        sent = float(counts.get("rate", 0))
        if not plan.get("crash"):
            row.update(joins="; ".join(r["text"] for r in joins), tally=tally(joins))
        if plan.get("places") and host:
            row["places"] = unopened_places(host.lines())
        if strangers_sent:
            row["flood"] = " + ".join(strangers_sent)
        if plan.get("args"):
            row["flood"] = f"{sent:,.0f}/s" + (" + " + row["flood"] if strangers_sent else "")
        if victims:
            # The scripted newcomer asks on after a refusal (a copy would host its own game).
            full = [v for v in victims if v.get("refusal") == "Server is full."]
            first = sum(1 for v in victims if (v.get("left_unopened") or {}).get("accepted"))
            waits = ", ".join(f"{v['seconds']}s" if v.get("accepted") else "never" for v in full)
            row["newcomer"] = (f"{len(full)} of {len(victims)} told 'Server is full.'" +
                               (f" (accepted after {waits})" if full else "") +
                               f", {sum(1 for v in victims if v.get('accepted') and v not in full)} accepted at once" +
                               (f"; {first} of them had left an accept unopened first" if mode == "victims" else ""))
        elif during or after:
            both = (during, [after] if after else [])
            # Several newcomers during the flood are told apart by their addresses.
            prefix = "{address}: " if len(during) > 1 else ""
            row["newcomer"] = " / ".join(", ".join(prefix.format(**r) + newcomer_text(r) for r in rs) for rs in both)
            if mode == "direct" and lab.host_running:
                row["h_link"] = " / ".join(", ".join(h_link_text(r) for r in rs) for rs in both)
                row["unanswered"] = " / ".join(", ".join(str(r.get("unanswered", 0)) for r in rs) for rs in both)
            if len(during) > 1:
                soon = sum(1 for r in during if first_challenge(r) is not None and first_challenge(r) <= 1.0)
                row["tally"] = (row["tally"] + "; " if row["tally"] else "") + \
                    f"newcomers challenged within 1s during the flood: {soon} of {len(during)}"
        if monitor:
            least, mean, rates = monitor.between(flood_start, flood_end)
            monitor.done.set()
            if plan.get("ns") == "H" and plan.get("args"):
                # The flooder's own socket counts in H's namespace too: what it read, and what it sent
                # through an ordinary socket.
                seconds = float(counts.get("seconds", 1))
                rates["InDatagrams"] = rates.get("InDatagrams", 0) - sum(float(v) for k, v in counts.items() if k.startswith("in_")) / seconds
                if not plan["args"].startswith("forged"):
                    rates["OutDatagrams"] = rates.get("OutDatagrams", 0) - sent
            say(f"H send errors {rates.get('SndbufErrors', 0):,.1f}/s during the flood")
            lost = [line for line in player.lines() if "Connection to the host lost" in line or "ended the game" in line]
            row.update(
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
            else:
                # A copy that wrote no log may have said why on its output.
                shutil.copy(os.path.join(copies, name_, "out.txt"), os.path.join(folder, name_ + ".out"))
        shutil.rmtree(copies, ignore_errors=True)
        row["load"] += "–" + open("/proc/loadavg").read().split()[0]
        log.close()
    return row


COLUMNS = [("run", "run"), ("flood", "flood sent"), ("load", "load avg"),
           ("joins", "copies: join, to Play! or hosting, name, dead link or cut off, host saw quit, "
                     "sent to strangers"),
           ("tally", "copies: joined, hosted own, own name, quit seen, cut off, H's answers ignored; "
                     "newcomers challenged"),
           ("newcomer", "newcomer accept (challenge) during / after"), ("h_link", "H sent newcomer: challenges, ARP"),
           ("unanswered", "H left newcomer unanswered (lines)"),
           ("places", "H's lines: unopened links dropped for a newcomer, requests challenged again, lapsed"),
           ("to_player", "H→B /s least / mean"),
           ("read", "H read /s"), ("dropped", "H dropped /s"), ("answered", "H sent /s"), ("cpu", "H CPU"), ("link", "B's link")]


def main():
    if "--list" in sys.argv:
        print("\n".join(RUNS))
        return
    if len(sys.argv) < 4 or os.geteuid() != 0 or sys.argv[-1] == "--version":
        raise SystemExit(__doc__)
    args = sys.argv[1:]
    version = "0.04"
    if "--version" in args:
        at = args.index("--version")
        version = args[at + 1]
        del args[at:at + 2]
    program, out, names = os.path.abspath(args[0]), os.path.abspath(args[1]), args[2:]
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
        binaries = {}
        for tool in ("flooder", "forger", "replayer", "claimer"):
            binaries[tool] = os.path.join(build, tool)
            subprocess.run(["cc", "-O2", "-o", binaries[tool], os.path.join(HERE, tool + ".c")], check=True)
        table = os.path.join(out, "results.md")
        if not os.path.exists(table):
            with open(table, "w") as f:
                f.write("| " + " | ".join(title for _, title in COLUMNS) + " |\n")
                f.write("|" + "---|" * len(COLUMNS) + "\n")
        for name in names:
            row = run_one(name, program, out, binaries, version)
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
