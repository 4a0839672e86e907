#!/usr/bin/env python3
"""The flood lab's crashes: a copy of N killed with SIGKILL and started again there at once, beside
the silent link it left on the host, with no stranger on the network. Each run tries it a few times
on one game (H hosting, B playing), and waits between two tries until the host has ended every link
of the last one, so that each try meets the same game."""

import re
import time

from labjoins import JOIN_SECONDS
from labrig import Copy, first_index, log_seconds

TRIES = 4
# Seconds from the kill to the start of M's copy: "fourth" at 3 s, "fourth-soon" as soon as the copy
# started again plays (about a second after the kill, while the killed copy's link may yet give way).
FOURTH_AFTER = {"fourth": 3.0, "fourth-soon": 0.0}
WITHIN = {"fourth": 2.0, "fourth-soon": 2.0, "two-copies": 4.0}   # M's search to "Play!"; the kill to "Play!"
SETTLE_SECONDS = 25    # the host's time-out (10 s) ends the killed copy's link well within this
POLL = 0.05
ADDRESS_TAKEN = "Two players from your address are already in this game."
FULL = "Server is full."


def watch(copies, seconds):
    """The moment (time.monotonic) each copy's screen showed "Play!" or that it hosts its own, or
    None where it did neither within `seconds` of now or ended first."""
    seen = {copy.name: None for copy in copies}
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and any(v is None for v in seen.values()):
        for copy in copies:
            if seen[copy.name] is None and any(re.search(r"> Play!|> Waiting for remote client", line)
                                               for line in copy.lines()):
                seen[copy.name] = time.monotonic()
        if all(c.process.poll() is not None for c in copies if seen[c.name] is None):
            break
        time.sleep(POLL)
    return seen


def screen(lines):
    """The lines a copy's screen showed, from its log."""
    return [line.split("> ", 1)[1].strip() for line in lines if "MessageViewer::addMessage(): > " in line]


def told(messages, refusal):
    """How often a screen showed a refusal: its lines, and those each says it held back."""
    lines = [m for m in messages if m.startswith(refusal)]
    held = sum(int(n) for m in lines for n in re.findall(r"\((\d+) more like it held back\)", m))
    return len(lines) + held, len(lines)


def outcome(copy, at):
    """What a copy did: joined H's game or hosted its own, seconds from its search, the last line its
    screen showed before it hosted, and how often it was told its address holds all its slots or that
    the game is full."""
    lines = copy.lines()
    messages = screen(lines)
    search = first_index(lines, r"Connecting to 255\.255\.255\.255")
    r = dict(joined=any(re.search(r"Connected to \d", line) for line in lines), at=at, hosted=False)
    (r["taken"], taken_lines), (r["full"], full_lines) = told(messages, ADDRESS_TAKEN), told(messages, FULL)
    if at is None:
        r["text"] = f"{copy.name}: ENDED (exit status {copy.process.returncode})" if copy.process.poll() is not None \
            else f"{copy.name}: neither joined nor hosted in {JOIN_SECONDS}s"
        return r
    end = first_index(lines, r"> Play!" if r["joined"] else r"> Waiting for remote client")
    seconds = log_seconds(lines, search, end) if search is not None and end is not None else None
    if r["joined"]:
        r["to_play"] = seconds
        r["text"] = f"{copy.name} joined" + (f" {seconds:.2f}s from its search" if seconds is not None else "")
    else:
        r["hosted"], r["to_host"] = True, seconds
        hosting = next((i for i, m in enumerate(messages) if m.startswith("Waiting for remote client")), 0)
        r["text"] = f"{copy.name} HOSTED ITS OWN" + (f" {seconds:.2f}s after its search" if seconds is not None else "")
        if hosting > 0:
            r["text"] += f": '{messages[hosting - 1]}'"
    if r["taken"]:
        r["text"] += f", told '{ADDRESS_TAKEN}' {r['taken']} times ({taken_lines} lines)"
    if r["full"]:
        r["text"] += f", told '{FULL}' {r['full']} times ({full_lines} lines)"
    return r


def settle(lab, host, before, copies, say):
    """Closes the try's copies and waits until the host has ended every link that the try opened."""
    for copy in copies:
        lab.stop(copy.process)
    deadline = time.monotonic() + SETTLE_SECONDS
    while time.monotonic() < deadline:
        lines = host.lines()[before:]
        joined = sum("server_playerConnected()" in line for line in lines)
        left = sum("server_playerDisconnected()" in line for line in lines)
        if left >= joined:
            break
        time.sleep(0.2)
    say(f"  host: {joined} joined, {left} left in this try" + ("" if left >= joined else ", NOT SETTLED"))
    # The host's accepts still unopened end within their own few seconds.
    time.sleep(1.0)


def try_fourth(lab, program, folder, host, say, k, after):
    """N's copy plays beside B; killed and started again at once; M's copy starts `after` seconds
    after the kill, and not before the copy started again plays (or gave up)."""
    first = Copy(lab, "N", f"t{k}-N", program, folder)
    if watch([first], JOIN_SECONDS)[first.name] is None:
        return f"try {k}: N's first copy did not join", [first], {}
    time.sleep(1.0)
    first.process.kill()
    killed = time.monotonic()
    again = Copy(lab, "N", f"t{k}-N-again", program, folder)
    say(f"try {k}: killed {first.name}, started {again.name}")
    seen = watch([again], max(0.0, killed + max(after, 1.0) - time.monotonic()))
    time.sleep(max(0.0, killed + after - time.monotonic()))
    fourth = Copy(lab, "M", f"t{k}-M", program, folder)
    seen.update(watch([fourth] + [again] * (seen[again.name] is None), JOIN_SECONDS))
    a, m = outcome(again, seen[again.name]), outcome(fourth, seen[fourth.name])
    if a["at"] is not None:
        a["text"] += f", {a['at'] - killed:.2f}s after the kill"
    m["text"] = m["text"].replace(fourth.name, f"{fourth.name} (started {fourth.started - killed:.2f}s after the kill)", 1)
    text = f"try {k}: {m['text']}; {a['text']}"
    return text, [first, again, fourth], dict(fourth=m, again=a)


def try_two_copies(lab, program, folder, host, say, k):
    """Two copies of N play beside B; one is killed and started again at once."""
    first = Copy(lab, "N", f"t{k}-N1", program, folder)
    if watch([first], JOIN_SECONDS)[first.name] is None:
        return f"try {k}: N's first copy did not join", [first], {}
    second = Copy(lab, "N", f"t{k}-N2", program, folder)
    if watch([second], JOIN_SECONDS)[second.name] is None:
        return f"try {k}: N's second copy did not join", [first, second], {}
    time.sleep(1.0)
    first.process.kill()
    killed = time.monotonic()
    again = Copy(lab, "N", f"t{k}-N1-again", program, folder)
    say(f"try {k}: killed {first.name}, started {again.name}")
    a = outcome(again, watch([again], JOIN_SECONDS)[again.name])
    if a["at"] is not None:
        a["since_kill"] = a["at"] - killed
        a["text"] = a["text"].replace(again.name, f"{again.name} {a['since_kill']:.2f}s after the kill,", 1)
    if not a["taken"]:
        a["text"] += ", never told its address is taken"
    return f"try {k}: {a['text']}", [first, second, again], dict(again=a)


def crash(lab, program, folder, host, say, kind, tries=TRIES):
    """Runs the tries of `kind` ("fourth" or "two-copies"); returns the row's joins and tally."""
    texts, results = [], []
    for k in range(1, tries + 1):
        before = len(host.lines())
        if kind in FOURTH_AFTER:
            text, copies, result = try_fourth(lab, program, folder, host, say, k, FOURTH_AFTER[kind])
        else:
            text, copies, result = try_two_copies(lab, program, folder, host, say, k)
        say(text)
        for copy in copies:
            say(f"  {copy.name} screen: {screen(copy.lines())[:16]}")
        texts.append(text)
        results.append(result)
        settle(lab, host, before, copies, say)
    return "; ".join(texts), crash_tally(kind, results)


def crash_tally(kind, results):
    within = WITHIN[kind]
    if kind in FOURTH_AFTER:
        fourth = [r["fourth"] for r in results if r]
        joined = [r for r in fourth if r["joined"]]
        soon = [r for r in joined if r.get("to_play") is not None and r["to_play"] <= within]
        hosted = sorted(r["to_host"] for r in fourth if r.get("to_host") is not None)
        again = [r["again"] for r in results if r and r["again"]["joined"]]
        text = f"M joined {len(joined)} of {len(results)} ({len(soon)} within {within:g}s of its search)"
        if hosted:
            text += f", hosted own {len(hosted)} ({hosted[0]:.1f}–{hosted[-1]:.1f}s after its search)"
        return text + f"; the copy started again joined {len(again)} of {len(results)}"
    again = [r["again"] for r in results if r]
    soon = [r for r in again if r.get("since_kill") is not None and r["joined"] and r["since_kill"] <= within]
    told = [r["taken"] for r in again]
    return (f"joined within {within:g}s of the kill {len(soon)} of {len(results)}; told its address is taken "
            f"{sum(1 for n in told if n)} of {len(results)} ({', '.join(map(str, told))} times)")
