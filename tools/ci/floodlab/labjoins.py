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

from labrig import CORES, HOST, Capture, Copy, copy_traffic, first_index, log_seconds

HERE = os.path.dirname(os.path.abspath(__file__))
JOIN_SECONDS = 40      # a copy refused hosts its own after 25 s of asking; loading comes on top
QUIT_SECONDS = 15      # the host's time-out is 10 s


def newcomer(lab, address, say, mode="broadcast", rejoin=None, seconds=20, forget=False):
    """Runs a scripted newcomer from a fresh address of N; with H's link captured where it asks H
    directly (what H sent it, and whether H asked for its address); with `forget`, H's neighbour
    table forgets the address first. Returns its result."""
    lab.ip("N", "addr", "add", address + "/16", "dev", "eth0")
    if forget:
        lab.forget(address)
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
    result.update(direct=mode == "direct", address=address, timeout=seconds)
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


def first_challenge(r):
    """Seconds to the newcomer's first challenge: with its nonce, or one that names the host
    without it (the answer to a search's broadcast, or the host's challenge by broadcast)."""
    seen = [r.get(k) for k in ("challenge", "named") if r.get(k) is not None]
    return min(seen) if seen else None


def newcomer_text(r):
    if not r:
        return ""
    first = r.get("challenge")
    if not r.get("direct") and r.get("named") is not None:
        # A search's first challenge answers its broadcast, without its nonce.
        first = r["named"] if first is None else min(first, r["named"])
    # A direct newcomer's straight challenge may never come where one by broadcast did.
    none = "none" if r.get("named") is not None else f"none in {r.get('timeout', 20):g}s"
    challenge = f"{first}s" if first is not None else none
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


def same_name(sent, shown):
    """Whether a player shown as `shown` is the one who asked as `sent`: a game shows a name that
    shows nothing as "Anonymous", and a name already taken with a number after it."""
    base = sent.strip() or "Anonymous"
    return shown is not None and re.fullmatch(re.escape(base) + r"(-\d+)?", shown) is not None


def join(lab, program, folder, group, host, say, number, fresh=False):
    """Starts a group of copies together; with `fresh`, those of N send from a fresh address each
    (10.20.4.x) that H's neighbour table forgets first, as a machine the host never talked to.
    Returns what each copy did (its text for the table and its measures)."""
    before = len(host.lines()) if host else 0
    captures = {}
    for role in set(group) - {"H"}:
        captures[role] = Capture(lab, role, "udp or arp", copy_traffic)
    copies = []
    for i, role in enumerate(group):
        address = None
        if fresh and role == "N":
            address = f"10.20.4.{number + i}"
            lab.send_from(role, address)
            lab.forget(address)
        copies.append(Copy(lab, role, f"{role}{number + i}", program, folder, address))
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
            # The game's state shows the copy's own player joining, after "Connected to" (which a
            # build of network version 0.04 on writes only once it hears the host on its link).
            lines = copy.lines()
            at = first_index(lines, r"Connected to \d")
            if at is not None and first_index(lines, r"> Player '.*' joined\.", at) is None:
                r["dead"] = True
                continue
        r["closed_at"] = len(copy.lines())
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
            lost = r["copy"].wait_for(r"Connection to the host lost|Disconnected from server\.|Closing\.",
                                      max(0.0, r["played"] + 20.0 - time.monotonic()))
            r["lost"] = lost - r["played"] if lost else None
    notifies = sum("DISCONNECT notify from" in line for line in host.lines()[seen:]) if host else 0
    # "> Player 'x' joined." is the same join shown on screen.
    host_joined = [re.search(r"\): Player '(.*)' joined\.", line) for line in host.lines()[before:]] if host else []
    host_joined = [found.group(1) for found in host_joined if found]
    order = [copy for copy, _ in closed if any(r["copy"] is copy and r["joined"] for r in results)]
    traffic = {role: c.stop(lab) for role, c in captures.items()}
    for r in results:
        copy, played = r["copy"], r["played"]
        lines = copy.lines()
        search = first_index(lines, r"Connecting to 255\.255\.255\.255")
        messages = [line.split("> ", 1)[1].strip() for line in lines if "MessageViewer::addMessage(): > " in line]
        # The name its request carried: its profile's ("" in a fresh copy's).
        profile = [re.search(r"Changing profile to '(.*)'\.\.\.", line) for line in lines]
        r["sent_name"] = next((found.group(1) for found in reversed(profile) if found), None)
        text = ""
        if played is None and copy.process.poll() is not None:
            text = f"{copy.name}: ENDED (exit status {copy.process.returncode}) before it joined or hosted"
        elif played is None:
            text = f"{copy.name}: neither joined nor hosted in {JOIN_SECONDS}s"
        elif r["joined"]:
            text = f"{copy.name} joined after {played - copy.started:.1f}s"
            at = first_index(lines, r"> Play!")
            if search is not None and at is not None:
                r["to_play"] = log_seconds(lines, search, at)
                text += f" ({r['to_play']:.1f}s from its search)"
            own = first_index(lines, r"> Player '.*' joined\.", first_index(lines, r"Connected to \d") or 0)
            r["name"] = re.search(r"Player '(.*)' joined", lines[own]).group(1) if own is not None else None
            # The host's line of its join, where the copy joined alone.
            r["host_name"] = host_joined[0] if len(group) == 1 and host_joined else None
            if r["name"] is not None:
                text += f" as '{r['name']}'"
            if r["host_name"] is not None and r["host_name"] != r["name"]:
                text += f" (host: '{r['host_name']}')"
            if r["sent_name"] is not None and not same_name(r["sent_name"], r["name"] or r["host_name"]):
                text += f", NOT ITS NAME (sent '{r['sent_name']}')"
            if r["dead"]:
                lost = f"lost {r['lost']:.1f}s after Play!" if r.get("lost") else "not lost in 20s"
                text += f", DEAD LINK ({lost})"
            else:
                k, quit_at = order.index(copy), dict(closed)[copy]
                if k in quits:
                    r["quit"] = quits[k] - quit_at
                text += f", quit seen {r['quit']:.1f}s" if k in quits else ", quit not seen"
        else:
            what = "hosted its own" if r["hosted"] else "?"
            at = first_index(lines, r"> Waiting for remote client")
            text = f"{copy.name} {what} after {played - copy.started:.1f}s"
            if search is not None and at is not None:
                r["to_host"] = log_seconds(lines, search, at)
                text += f" ({r['to_host']:.1f}s after its search began)"
            # The line its screen showed last before it hosted says why.
            hosting = next((i for i, m in enumerate(messages) if m.startswith("Waiting for remote client")), len(messages))
            if hosting > 0:
                text += f": '{messages[hosting - 1]}'"
        r["cut"] = cut_off(lines[:r.get("closed_at", len(lines))])
        if r["cut"]:
            text += f", CUT OFF after its accept ({r['cut']})"
        r["ignored"] = sum(bool(re.search(r"Ignored an answer from " + re.escape(HOST) + r":\d+: it answers no request",
                                          line)) for line in lines)
        if r["ignored"]:
            text += f", IGNORED {r['ignored']} ANSWERS OF H'S"
        if r["joined"] and any("full" in m for m in messages):
            text += ", was told 'full'"
        refused = [m for m in messages if "from your address" in m]
        if refused:
            text += f", was told '{refused[0]}'"
        detour = [m for m in messages if re.search(r"No replies|took port|no game|did not accept", m)]
        if r["joined"] and detour:
            text += f" (first: '{detour[0]}')"
        sent = traffic.get(copy.role, {})
        if len([g for g in group if g == copy.role]) == 1 and (sent.get("strangers") or sent.get("arp_strangers")):
            text += f"; to strangers {sent.get('strangers', 0)} UDP, {sent.get('arp_strangers', 0)} ARP"
        if len([g for g in group if g == copy.role]) == 1 and sent.get("lab"):
            text += f"; to lab machines other than H {sent['lab']} UDP"
        say(text)
        say(f"  {copy.name} {copy.address} port {copy.port()}; sent {sent}; screen: {messages[:12]}")
        # What the host made of it: each kind of line about its address once, its own port's first.
        if host and copy.role != "H":
            kinds = {}
            about = [line for line in host.lines()[before:] if f"{copy.address}:" in line]
            own_port = f"{copy.address}:{copy.port()}"
            text += host_about(about, copy.address, copy.port())
            for line in sorted(about, key=lambda line: own_port not in line):
                kinds.setdefault(re.sub(r"\d+", "#", line.split("|")[-1].split("(): ")[-1]), line.strip())
            for line in list(kinds.values())[:10]:
                say(f"  H: {line}")
        r["text"] = text
    if host:
        say(f"host: {len(host_joined)} joins ({host_joined}) and {notifies} disconnect notifies for {expected} "
            "joined copies")
        if len(host_joined) < expected:
            # An accepted copy whose first datagram never reached the host holds a half-open link only.
            for r in results:
                if "quit not seen" in r["text"]:
                    r["text"] += " (the host logged no join)"
    for r in results:
        lab.stop(r["copy"].process)
    return results


def cut_off(lines):
    """How a copy lost its link after its accept, before it was closed: the line that says so and
    the seconds since "Connection acccepted" (sic, the game's), or None."""
    accepted = first_index(lines, r"Connection acccepted")
    lost = first_index(lines, r"Disconnected from server\.|Connection to the host lost", accepted or 0)
    if accepted is None or lost is None:
        return None
    said = re.search(r"Disconnected from server\.|Connection to the host lost", lines[lost]).group(0)
    return f"'{said}' {log_seconds(lines, accepted, lost):.2f}s after 'Connection acccepted'"


def unopened_places(lines):
    """What the host's log says of the places that links not yet opened hold: the lines that dropped
    one for a newcomer, and those that challenged a requester again for them (with the lines of that
    kind held back, which the log counts); the links that lapsed unopened, and the lines about
    dropped links held back, of whatever reason."""
    def held(pattern):
        return sum(int(n) for line in lines for n in re.findall(pattern, line))

    dropped = sum("not opened, and a newcomer asks for its place" in line for line in lines)
    # Before network version 0.04, for the places of links not yet opened; from then on, while a
    # silent link may yet give way its place.
    again = [line for line in lines if re.search(r"Challenging \S+ again: (links not yet opened hold the places|"
                                                 r"a silent link may yet give way)", line)]
    again_held = sum(int(n) for line in again for n in re.findall(r"\((\d+) more like it held back\)", line))
    again_held += held(r"(\d+) more requests challenged again (?:in a game full of links not yet opened|while a "
                       r"silent link may yet give way its place) held back")
    lapsed = sum("its link was not opened in time" in line for line in lines)
    drops_held = held(r"(\d+) more dropped peers held back")
    # From 0.04 on: requests left unanswered while as many links as may wait to be opened did.
    no_room = [line for line in lines if re.search(r"unanswered: \d+ links wait to be opened", line)]
    no_room_held = held(r"(\d+) more connect requests left unanswered while as many links as may wait to be "
                        r"opened did held back")
    return (f"dropped for a newcomer {dropped}; challenged again {len(again)} (+{again_held} held back); "
            f"lapsed unopened {lapsed}" + (f" (+{drops_held} drop lines held back)" if drops_held else "") +
            f"; no room to wait {len(no_room)} (+{no_room_held} held back)")


def host_about(lines, address, port):
    """What the host's lines about a copy's address say of others that asked in its name: the ports
    of its address (not its own) that asked with a valid token, the links of its address dropped
    unopened, and its own requests left unanswered (lines, each of which may hold back more)."""
    at = re.escape(address) + r":(\d+)"
    others = {m.group(1) for m in (re.search(r"New Connect attempt from " + at, line) for line in lines) if m}
    others.discard(str(port))
    unopened = sum(bool(re.search(r"Dropping " + at + r" .*not opened in time", line)) for line in lines)
    unanswered = sum(f"request from {address}:{port} unanswered" in line for line in lines)
    text = f"; H took tokens from {len(others)} other ports of its address" if others else ""
    text += f"; H dropped {unopened} unopened links of its address" if unopened else ""
    return text + (f"; H's lines that left its requests unanswered: {unanswered}" if unanswered else "")


def tally(results, within=2.0):
    """A run's copies in a line: how many joined (within `within` seconds of their search), hosted
    their own (seconds after their search), joined under the name they sent, had their quit seen
    (within `within` seconds)."""
    if not results:
        return ""
    joined = [r for r in results if r["joined"]]
    soon = [r for r in joined if r.get("to_play") is not None and r["to_play"] <= within]
    hosted = sorted(r["to_host"] for r in results if r.get("to_host") is not None)
    named = [r for r in joined if r.get("sent_name") is not None and same_name(r["sent_name"], r.get("name"))]
    quits = [r for r in joined if r.get("quit") is not None and r["quit"] <= within]
    cut = [r for r in joined if r.get("cut") or r["dead"]]
    text = f"joined {len(joined)} of {len(results)} ({len(soon)} within {within:g}s of the search)"
    if hosted:
        text += f", hosted own {len(hosted)} ({hosted[0]:.1f}–{hosted[-1]:.1f}s)"
    return text + (f"; own name {len(named)} of {len(joined)}; quit seen within {within:g}s {len(quits)} of "
                   f"{len(joined)}; cut off after the accept {len(cut)}; H's answers ignored "
                   f"{sum(r.get('ignored', 0) for r in results)} lines")
