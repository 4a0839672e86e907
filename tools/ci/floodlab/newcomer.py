#!/usr/bin/env python3
"""A newcomer the host has never heard: asks to join as the game's search does, and times the accept.

From its own address (on a socket bound to every address, as the game's search is, so that a
challenge broadcast on the network reaches it) it broadcasts a connect request to the game's port
four times a second; every address that sent it a challenge from that port is asked again with its
token at once and then at each turn (so a forged challenge costs it a request, as it costs the
game). On the accept it ends the half-open link with a disconnect notify carrying its key, so that
it holds no slot after its measure, and prints one JSON line.

    newcomer.py --bind 10.20.3.1 [--timeout 20] [--version 0.02]
"""

import argparse
import json
import select
import socket
import struct
import time

PORT = 23016
MARKER = b"\xfb\xfc\xfd\xfe"
# The first request of "Bob" up to the end of its name (engine/net/NetHost.h); the version is at 12.
HEAD = bytes.fromhex("FBFCFDFE 00000000 03ECFD92 0AD7233C 03E5C8C5".replace(" ", ""))
# A newcomer that asks many forged challengers still answers only this many of them each turn.
MOST_ASKED = 32
# The source address of a datagram, as ancillary data of sendmsg (in_pktinfo).
IP_PKTINFO = 8


def request(version, token=None):
    data = bytearray(HEAD)
    data[12:16] = struct.pack("<f", version)
    return bytes(data) + (token or b"")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bind", required=True)
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("--version", type=float, default=0.02)
    args = parser.parse_args()

    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    # Bound to every address, as the game's search is, so that a challenge the host broadcasts on
    # the network reaches it too; each datagram leaves from the newcomer's own address.
    s.bind(("0.0.0.0", 0))
    source = [(socket.IPPROTO_IP, IP_PKTINFO, struct.pack("=i4s4s", 0, socket.inet_aton(args.bind), bytes(4)))]

    def send(data, to):
        s.sendmsg([data], source, 0, to)

    tokens = {}  # address -> token of its last challenge
    counts = {"challenges": 0, "refusals": 0, "other": 0, "requests": 0}
    start = time.monotonic()
    next_turn = start
    result = {"accepted": False, "seconds": None, "by": None}
    while time.monotonic() - start < args.timeout and not result["accepted"]:
        now = time.monotonic()
        if now >= next_turn:
            send(request(args.version), ("255.255.255.255", PORT))
            for address in list(tokens)[:MOST_ASKED]:
                send(request(args.version, tokens[address]), (address, PORT))
            counts["requests"] += 1 + min(len(tokens), MOST_ASKED)
            next_turn += 0.25
        ready, _, _ = select.select([s], [], [], max(0.0, next_turn - time.monotonic()))
        for _ in range(4096 if ready else 0):
            try:
                data, (address, port) = s.recvfrom(2048, socket.MSG_DONTWAIT)
            except BlockingIOError:
                break
            if port != PORT or data[:4] != MARKER or len(data) < 8:
                counts["other"] += 1
                continue
            kind = struct.unpack_from("<I", data, 4)[0]
            if kind == 4 and len(data) == 16:
                counts["challenges"] += 1
                fresh = address not in tokens
                tokens[address] = data[8:16]
                if fresh:
                    send(request(args.version, tokens[address]), (address, PORT))
                    counts["requests"] += 1
            elif kind == 1:
                result.update(accepted=True, seconds=round(time.monotonic() - start, 2), by=address)
                # The accept ends with the server's key, the client's key and the id (u32 each).
                client_key = data[-8:-4]
                send(MARKER + struct.pack("<I", 3) + client_key + b"\x00", (address, PORT))
                break
            elif kind == 2:
                counts["refusals"] += 1
            else:
                counts["other"] += 1
    result.update(counts, challengers=len(tokens))
    print(json.dumps(result), flush=True)


if __name__ == "__main__":
    main()
