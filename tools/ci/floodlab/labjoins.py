#!/usr/bin/env python3
"""The flood lab's measures of joins: copies of the game started in a run's machines, each timed from
its start (and its search's first broadcast) to "Play!" or to hosting its own game, and to the
host's line that it left after it was closed; and the scripted newcomer (newcomer.py), with what the
host sent it and logged of it."""

import json
import os
import re
import signal
import subprocess
import sys
import time

from labrig import ADDRESSES, CORES, HOST, Capture, Copy, copy_traffic, first_index, log_seconds

HERE = os.path.dirname(os.path.abspath(__file__))
JOIN_SECONDS = 40      # a copy refused hosts its own after 25 s of asking; loading comes on top
QUIT_SECONDS = 15      # the host's time-out is 10 s


def newcomer(lab, address, say, mode="broadcast", rejoin=None, seconds=20):
    """Runs a scripted newcomer from a fresh address of N; with H's link captured where it asks H
    directly (what H sent it, and whether H asked for its address). Returns its result."""
    lab.ip("N", "addr", "add", address + "/16", "dev", "eth0")
    argv = [sys.executable, os.path.join(HERE, "newcomer.py"), "--bind", address, "--timeout", str(seconds),
            "--version", lab.version]
    if mode == "direct":
        argv += ["--direct", HOST]
    if rejoin is not None:
        argv += ["--rejoin", str(rejoin)]

    def on_h_link(line):
        if re.search(rf"Request who-has {re.escape(address)} ", line):
            return "arp"
        found = re.search(r"IP 10\.20\.0\.1\.23016 > (\S+)\.(\d+): UDP, length (\d+)", line)
        if not found:
            return None
        kind = "challenge" if found.group(3) in ("16", "24") else "other"
        # By broadcast, the port tells the newcomer's from those to the flood's sources.
        return kind if found.group(1) == address else f"broadcast {kind} {found.group(2)}"

    capture = None
    if lab.host_running and mode == "direct":
        capture = Capture(lab, "H", f"(udp and src host {HOST} and (dst host {address} or dst host 10.20.255.255))"
                          f" or (arp and host {address})", on_h_link)
    host_before = len(lab.host.lines()) if lab.host_running else 0
    process = lab.start("N", argv, CORES["tools"], stdout=subprocess.PIPE, text=True)
    out, _ = process.communicate(seconds * 2 + (rejoin or 0) + 10)
    say(f"newcomer {address} ({mode}{', rejoins' if rejoin is not None else ''}): {out.strip()}")
    try:
        result = json.loads(out)
    except ValueError:
        result = {"accepted": False}
    result["direct"] = mode == "direct"
    if capture:
        counts = capture.stop(lab)
        link = {k: v for k, v in counts.items() if not k.startswith("broadcast ")}
        for key, count in counts.items():
            if key.startswith("broadcast "):
                kind, port = key.rsplit(" ", 1)
                if int(port) != result.get("port"):
                    kind += " to others"
                link[kind] = link.get(kind, 0) + count
        result["h_link"] = link
        say(f"  H's link to it: {result['h_link']}")
    if lab.host_running:
        about = [line.strip() for line in lab.host.lines()[host_before:] if address + ":" in line]
        unanswered = [line for line in about if "unanswered" in line]
        result["unanswered"] = len(unanswered)
        for line in (unanswered[:2] + unanswered[-1:]) if unanswered else []:
            say(f"  H: {line}")
        say(f"  H logged {len(about)} lines of it, {len(unanswered)} left its request unanswered")
    return result


def newcomer_text(r):
    if not r:
        return ""
    first = r.get("challenge")
    if not r.get("direct") and r.get("named") is not None:
        # A search's first challenge answers its broadcast, without its nonce.
        first = r["named"] if first is None else min(first, r["named"])
    challenge = f"{first}s" if first is not None else "none"
    text = (f"{r['seconds']}s" if r.get("accepted") else "no") + f" (challenge {challenge}"
    # A direct newcomer named only by a challenge without its nonce: the host's by broadcast.
    text += f", by broadcast {r['named']}s)" if r.get("named") is not None and r.get("direct") else ")"
    if r.get("refusal"):
        text += f" refused '{r['refusal']}'"
    return text


def h_link_text(r):
    link = r.get("h_link")
    if link is None:
        return ""
    return f"{link.get('challenge', 0)} ch, {link.get('arp', 0)} ARP" + (
        f", {link['broadcast challenge']} bc ch" if link.get("broadcast challenge") else "") + (
        f" ({link['broadcast challenge to others']} bc ch to others)" if link.get("broadcast challenge to others") else "")


def join(lab, program, folder, group, host, say, number):
    """Starts a group of copies together; returns one text per copy for the table."""
    before = len(host.lines()) if host else 0
    captures = {}
    for role in set(group) - {"H"}:
        captures[role] = Capture(lab, role, "udp or arp", copy_traffic)
    copies = [Copy(lab, role, f"{role}{number + i}", program, folder) for i, role in enumerate(group)]
    results = []
    for copy in copies:
        # A copy that hosts its own game says so and waits there for a player, with no "Play!".
        # One that tried to host and found the port taken searches on, and may join after all.
        played = copy.wait_for(r"> Play!|> Waiting for remote client", JOIN_SECONDS - (time.monotonic() - copy.started))
        lines = copy.lines()
        joined = any(re.search(r"Connected to \d", line) for line in lines)
        hosted = not joined and any("> Waiting for remote client" in line for line in lines)
        results.append(dict(copy=copy, played=played, joined=joined, hosted=hosted, dead=False))
    # Each copy is closed 1.5 s after its own "Play!", in the order they played; one whose game
    # never reached it (the host's state never came: an accept the host did not send) is left to
    # lose its link, and timed.
    seen = len(host.lines()) if host else 0
    closed = []
    for r in sorted(results, key=lambda r: r["played"] or 1e18):
        copy = r["copy"]
        if r["played"] is None:
            continue
        time.sleep(max(0.0, r["played"] + 1.5 - time.monotonic()))
        if r["joined"]:
            lines = copy.lines()
            at = first_index(lines, r"> Play!")
            if at is not None and first_index(lines, r"> Player '.*' joined\.", at) is None:
                r["dead"] = True
                continue
        copy.process.send_signal(signal.SIGTERM)
        closed.append((copy, time.monotonic()))
    quits = {}
    deadline = time.monotonic() + QUIT_SECONDS
    expected = sum(1 for r in results if r["played"] is not None and r["joined"] and not r["dead"])
    while host and len(quits) < expected and time.monotonic() < deadline:
        left = [line for line in host.lines()[seen:] if re.search(r"Player '.*' left\.", line)]
        for k in range(len(quits), min(len(left), expected)):
            quits[k] = time.monotonic()
        time.sleep(0.1)
    for r in results:
        if r["dead"]:
            lost = r["copy"].wait_for(r"Connection to the host lost|Closing\.",
                                      max(0.0, r["played"] + 20.0 - time.monotonic()))
            r["lost"] = lost - r["played"] if lost else None
    notifies = sum("DISCONNECT notify from" in line for line in host.lines()[seen:]) if host else 0
    # "> Player 'x' joined." is the same join shown on screen.
    host_joins = sum(bool(re.search(r"\): Player '.*' joined\.", line)) for line in host.lines()[before:]) if host else 0
    order = [copy for copy, _ in closed if any(r["copy"] is copy and r["joined"] for r in results)]
    traffic = {role: c.stop(lab) for role, c in captures.items()}
    texts = []
    for r in results:
        copy, played = r["copy"], r["played"]
        lines = copy.lines()
        search = first_index(lines, r"Connecting to 255\.255\.255\.255")
        messages = [line.split("> ", 1)[1].strip() for line in lines if "MessageViewer::addMessage(): > " in line]
        if played is None and copy.process.poll() is not None:
            texts.append(f"{copy.name}: ENDED (exit status {copy.process.returncode}) before it joined or hosted")
        elif played is None:
            texts.append(f"{copy.name}: neither joined nor hosted in {JOIN_SECONDS}s")
        elif r["joined"]:
            texts.append(f"{copy.name} joined after {played - copy.started:.1f}s")
            if r["dead"]:
                lost = f"lost {r['lost']:.1f}s after Play!" if r.get("lost") else "not lost in 20s"
                texts[-1] += f", DEAD LINK ({lost})"
            else:
                k, quit_at = order.index(copy), dict(closed)[copy]
                texts[-1] += f", quit seen {quits[k] - quit_at:.1f}s" if k in quits else ", quit not seen"
        else:
            what = "hosted its own" if r["hosted"] else "?"
            at = first_index(lines, r"> Waiting for remote client")
            texts.append(f"{copy.name} {what} after {played - copy.started:.1f}s")
            if search is not None and at is not None:
                texts[-1] += f" ({log_seconds(lines, search, at):.1f}s after its search began)"
            # The line its screen showed last before it hosted says why.
            hosting = next((i for i, m in enumerate(messages) if m.startswith("Waiting for remote client")), len(messages))
            if hosting > 0:
                texts[-1] += f": '{messages[hosting - 1]}'"
        if r["joined"] and any("full" in m for m in messages):
            texts[-1] += ", was told 'full'"
        detour = [m for m in messages if re.search(r"No replies|took port|no game|did not accept", m)]
        if r["joined"] and detour:
            texts[-1] += f" (first: '{detour[0]}')"
        sent = traffic.get(copy.role, {})
        if len([g for g in group if g == copy.role]) == 1 and (sent.get("strangers") or sent.get("arp_strangers")):
            texts[-1] += f"; to strangers {sent.get('strangers', 0)} UDP, {sent.get('arp_strangers', 0)} ARP"
        if len([g for g in group if g == copy.role]) == 1 and sent.get("lab"):
            texts[-1] += f"; to lab machines other than H {sent['lab']} UDP"
        say(texts[-1])
        say(f"  {copy.name} port {copy.port()}; sent {sent}; screen: {messages[:12]}")
        # What the host made of it: each kind of line about its address and port once.
        if host and copy.role in ADDRESSES and copy.role != "H":
            kinds = {}
            for line in host.lines()[before:]:
                if f"{ADDRESSES[copy.role]}:{copy.port()}" in line:
                    kinds.setdefault(re.sub(r"\d+", "#", line.split("|")[-1].split("(): ")[-1]), line.strip())
            for line in list(kinds.values())[:6]:
                say(f"  H: {line}")
    if host:
        say(f"host: {host_joins} joins and {notifies} disconnect notifies for {expected} joined copies")
        if host_joins < expected:
            # An accepted copy whose first datagram never reached the host holds a half-open link only.
            texts = [t + " (the host logged no join)" if "quit not seen" in t else t for t in texts]
    for r in results:
        lab.stop(r["copy"].process)
    return texts

