#!/usr/bin/env python3
"""Five copies of the program play one local network game over UDP on the loopback.

The network is made poor by the copies themselves: each one's settings file carries the
connection's loss, duplication and lag simulation (the settings the player never sees, see
docs/SOAK.md), so every datagram a copy receives may be lost, duplicated or held back.

    copy 1  hosts (its own player is one of the four) and plays to the last wave
    copy 2  joins at once and plays to the last wave
    copy 3  joins late, some seconds into the first wave, and plays to the last wave
    copy 4  joins at once and leaves when the first wave ends
    copy 5  is the player of copy 4 (a copy of its data folder) coming back a few seconds later

Every copy flies by itself (autoplay) and closes when the last wave ends. The run passes when
every copy joined, the ones that stay saw the last wave end, no copy lost its server or was
dropped, and every copy ended cleanly. It prints each copy's traffic.

The game sends its broadcasts to the local network: the run needs a network namespace of its
own whose loopback takes them. Unless told --inside, the script starts itself again in one
(with unshare, as root).

    tools/ci/lan-soak.py build/bin/kz5 [--last-wave 1] [--loss 25] [--duplication 25]
                         [--lag 200] [--lag-spread 800] [--keep DIR]
"""

import argparse
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

from lancopies import Copy, environment, find_one, run_in_own_network

SETTINGS = "KZ5.hst"
RECORD_SIZE = 3288
# Offsets in the settings record (game/session/GameConfiguration.h).
SIMULATION_OFFSET = 3256
# The sealed file's layout (engine/core/files/SaveBlob.h).
HEADER = 64
PAYLOAD = 68


def blob_key(file_name, version):
    """FNV-1a over the 16-bit units of the file name followed by the version."""
    h = 2166136261
    for text in (file_name, version):
        for unit in text.encode("utf-16-le"):
            h = ((h ^ unit) * 16777619) & 0xFFFFFFFF
    return h


def read_blob(path):
    data = open(path, "rb").read()
    version = data[32:48].split(b"\0")[0].decode("utf-8")
    key = blob_key(os.path.basename(path), version)
    digest = hashlib.md5(struct.pack("<I", key) + data[HEADER:]).digest()
    if digest != data[48:64]:
        raise SystemExit(f"{path}: not a valid settings file")
    (length,) = struct.unpack_from("<I", data, HEADER)
    record = zlib.decompress(data[PAYLOAD:])
    if length != RECORD_SIZE or len(record) != RECORD_SIZE:
        raise SystemExit(f"{path}: a record of {len(record)} bytes, not {RECORD_SIZE}")
    return data[:48], version, bytearray(record)


def write_blob(path, head, version, record):
    key = blob_key(os.path.basename(path), version)
    body = struct.pack("<I", len(record)) + zlib.compress(bytes(record))
    digest = hashlib.md5(struct.pack("<I", key) + body).digest()
    with open(path + ".new", "wb") as out:
        out.write(head + digest + body)
    os.replace(path + ".new", path)


def prepare(program, folder, args):
    """A data folder whose settings file asks for the poor network."""
    os.makedirs(os.path.join(folder, "data"), exist_ok=True)
    subprocess.run([program], env=environment(folder, {"KZ5_QUIT_AFTER_FRAMES": "2"}),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=False)
    path = find_one(folder, SETTINGS)
    if not path:
        raise SystemExit(f"the program made no {SETTINGS} in {folder}")
    head, version, record = read_blob(path)
    struct.pack_into("<BBHH", record, SIMULATION_OFFSET, args.loss, args.duplication, args.lag, args.lag_spread)
    write_blob(path, head, version, record)
    log = find_one(folder, "KZ5.log")
    if log:
        os.remove(log)


def run(args):
    program = os.path.abspath(args.program)
    root = args.keep or tempfile.mkdtemp(prefix="lan-soak-")
    os.makedirs(root, exist_ok=True)
    folders = [os.path.join(root, f"player{i}") for i in range(1, 5)]
    for folder in folders:
        shutil.rmtree(folder, ignore_errors=True)
        prepare(program, folder, args)

    last = str(args.last_wave)
    play = {"KZ5_START_GAME": "lan", "KZ5_AUTOPLAY": "1"}
    problems = []
    copies = []

    def start(number, folder, stop_after):
        c = Copy(number, program, folder, dict(play, KZ5_STOP_AFTER_WAVE=stop_after) if stop_after else play)
        copies.append(c)
        print(f"lan-soak: copy {number} started ({os.path.basename(folder)})", flush=True)
        return c

    # The host plays on until the others have closed (a host that closed first would take the last
    # wave's end from players whose copy of it is still on its way); then it is closed as a
    # window is, and must have seen that wave end too.
    host = start(1, folders[0], None)
    if not host.wait_for("> Waiting for remote client...", 90):
        raise SystemExit("lan-soak: copy 1 did not start hosting; see " + root)
    second = start(2, folders[1], last)
    leaving = start(4, folders[3], "0")
    for c in (second, leaving):
        if not c.wait_for("> Play!", 60):
            problems.append(f"copy {c.number} did not join")
    time.sleep(args.late_after)
    late = start(3, folders[2], last)
    if not late.wait_for("> Play!", 60):
        problems.append("copy 3 (late) did not join")
    try:
        leaving.process.wait(timeout=args.timeout)
    except subprocess.TimeoutExpired:
        problems.append("copy 4 did not leave after the first wave")
        leaving.process.kill()
    time.sleep(args.rejoin_after)
    # The same player: a copy of its data folder (profile and settings), with a log of its own.
    again = os.path.join(root, "player4-again")
    shutil.rmtree(again, ignore_errors=True)
    shutil.copytree(folders[3], again, ignore=shutil.ignore_patterns("KZ5.log", "copy*.out"))
    back = start(5, again, last)
    if not back.wait_for("> Play!", 60):
        problems.append("copy 5 (coming back) did not join")

    # A copy whose game stopped (it lost its server) waits in its menu: it is closed.
    end = time.monotonic() + args.timeout
    while time.monotonic() < end and any(c.process.poll() is None for c in copies[1:]):
        for c in copies[1:]:
            if c.process.poll() is None and c.has("onStateChange(): State=8"):
                c.process.terminate()
                c.process.wait()
        time.sleep(1)
    for c in copies[1:]:
        if c.process.poll() is None:
            problems.append(f"copy {c.number} still running after {args.timeout} s")
            c.process.kill()
            c.process.wait()
    host.wait_for(f"Wave is now {args.last_wave + 1}", 30)
    host.process.terminate()
    try:
        host.process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        problems.append("copy 1 did not close")
        host.process.kill()
        host.process.wait()

    print(f"lan-soak: last wave {last}; loss {args.loss} %, duplication {args.duplication} %, lag "
          f"{args.lag} to {args.lag + args.lag_spread} ms; logs in {root}")
    for c in copies:
        lines = c.lines()
        ended = [l for l in lines if "has ended; closing." in l or
                 (c is host and f"Wave is now {args.last_wave + 1}" in l)]
        waves = [l for l in lines if "Wave is now " in l]
        traffic = [l.split("): ", 1)[-1] for l in lines if "Traffic of the " in l]
        lost = [l.split("): ", 1)[-1] for l in lines if "Dropping " in l or "Connection to the host lost" in l]
        code = c.process.returncode
        print(f"lan-soak: copy {c.number}: exit {code}, waves begun {len(waves)}, "
              f"{'closed after its wave' if ended else 'no wave end'}; " + "; ".join(traffic))
        if code != 0:
            problems.append(f"copy {c.number} exited with {code}")
        if not ended:
            problems.append(f"copy {c.number} never saw its last wave end")
        for l in lost:
            problems.append(f"copy {c.number}: {l}")
    for p in problems:
        print("lan-soak: PROBLEM: " + p)
    print("lan-soak: " + ("passed" if not problems else f"failed ({len(problems)} problems)"))
    return 0 if not problems else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--last-wave", type=int, default=1)
    parser.add_argument("--loss", type=int, default=25)
    parser.add_argument("--duplication", type=int, default=25)
    parser.add_argument("--lag", type=int, default=200)
    parser.add_argument("--lag-spread", type=int, default=800)
    parser.add_argument("--late-after", type=float, default=8.0)
    parser.add_argument("--rejoin-after", type=float, default=5.0)
    parser.add_argument("--timeout", type=float, default=900.0)
    parser.add_argument("--keep", help="the folder for the copies' data and logs (kept)")
    parser.add_argument("--inside", action="store_true", help="already in a network namespace of its own")
    args = parser.parse_args()
    run_in_own_network(__file__, args.inside)
    sys.exit(run(args))


if __name__ == "__main__":
    main()
