#!/usr/bin/env python3
"""Peak resident memory of each player's own process in a local network game of a busy wave.

A host and three joining players, each a copy of the program with a data folder of its own, play
one wave over UDP on the loopback (every ship on autoplay, the game started at the wave). The
script reads "VmHWM:" and "VmRSS:" of every copy from /proc while they play and prints, per copy,
the peak before the wave's play began and at the end, and the resident memory over time.

    tools/ci/lan-memory.py build/bin/kz5 [--wave 95] [--seconds 60] [--players 4] [--keep DIR]

The game sends its broadcasts to the local network: like lan-soak.py, the script starts itself
again in a network namespace of its own (with unshare, as root) unless told --inside.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

import lancopies


def memory(pid):
    """(peak, now) resident memory of the process in MiB; None once it has gone."""
    values = {}
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                key, _, rest = line.partition(":")
                if key in ("VmHWM", "VmRSS"):
                    values[key] = int(rest.split()[0]) / 1024.0
    except OSError:
        return None
    return values.get("VmHWM", 0.0), values.get("VmRSS", 0.0)


class Copy(lancopies.Copy):
    def __init__(self, number, program, folder, extra):
        super().__init__(number, program, folder, extra)
        self.samples = []  # (seconds since the wave's play began or None, peak, now)
        self.before_play = None


def run(args):
    program = os.path.abspath(args.program)
    root = args.keep or tempfile.mkdtemp(prefix="lan-memory-")
    os.makedirs(root, exist_ok=True)
    play = {"KZ5_START_GAME": "lan", "KZ5_AUTOPLAY": "1", "KZ5_START_WAVE": str(args.wave),
            "KZ5_STOP_AFTER_WAVE": str(args.wave)}
    copies = []
    for number in range(1, args.players + 1):
        folder = os.path.join(root, f"player{number}")
        shutil.rmtree(folder, ignore_errors=True)
        copies.append(Copy(number, program, folder, play))
        if number == 1 and not copies[0].wait_for("> Waiting for remote client...", 90):
            raise SystemExit("lan-memory: copy 1 did not start hosting; see " + root)
    for c in copies[1:]:
        if not c.wait_for("> Play!", 90):
            print(f"lan-memory: copy {c.number} did not join", flush=True)
    # Play begins on every copy when its log lists the wave's formation.
    wave_line = f"Wave {args.wave} ("
    started = {}
    end = time.monotonic() + 120 + args.seconds
    while time.monotonic() < end:
        now = time.monotonic()
        for c in copies:
            m = memory(c.process.pid)
            if m is None:
                continue
            if c.number not in started and c.has(wave_line):
                started[c.number] = now
                c.before_play = m[0]
            at = now - started[c.number] if c.number in started else None
            c.samples.append((at, m[0], m[1]))
        if len(started) == len(copies) and now - min(started.values()) > args.seconds:
            break
        if all(c.process.poll() is not None for c in copies):
            break
        time.sleep(0.5)
    for c in reversed(copies):
        if c.process.poll() is None:
            c.process.terminate()
            try:
                c.process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                c.process.kill()
                c.process.wait()
    print(f"lan-memory: wave {args.wave}, {args.players} players, {args.seconds} s of play; logs in {root}")
    for c in copies:
        role = "host" if c.number == 1 else "joined"
        peak = max((s[1] for s in c.samples), default=0.0)
        series = " ".join(f"{s[0]:.0f}s:{s[2]:.0f}" for s in c.samples[::20] if s[0] is not None)
        before = f"{c.before_play:.1f}" if c.before_play is not None else "?"
        print(f"lan-memory: copy {c.number} ({role}): peak MiB before play {before}, at the end {peak:.1f}; "
              f"resident MiB over the wave {series}")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--wave", type=int, default=95)
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--players", type=int, default=4)
    parser.add_argument("--keep", help="the folder for the copies' data and logs (kept)")
    parser.add_argument("--inside", action="store_true", help="already in a network namespace of its own")
    args = parser.parse_args()
    lancopies.run_in_own_network(__file__, args.inside)
    sys.exit(run(args))


if __name__ == "__main__":
    main()
