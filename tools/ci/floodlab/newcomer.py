#!/usr/bin/env python3
"""A newcomer the host has never heard: asks to join as the game does, and times its answers.

From its own address (on a socket bound to every address, as the game's search is, so that a
challenge broadcast on the network reaches it) it asks four times a second, in one of two ways:
- by broadcast (the default), as the game's search does: a connect request to the game's port at
  the network's broadcast address, and one straight to every address that challenged it;
- --direct HOST, as one who types the host's address does (and as the game does once its search
  has found the host): requests to HOST's game port alone.
Every challenge is answered at once with its token (so a forged challenge costs it a request, as it
costs the game). On the accept it ends the half-open link with a disconnect notify carrying its key,
so that it holds no slot after its measure, and prints one JSON line: the seconds to the first
challenge and to the accept, and what else came.

From version 0.03 on, a request carries after its token a nonce (u64, low half first): a fresh
random value in each request sent straight to a game, 0 in a broadcast; a challenge, accept or
refusal ends with the echo of the request's. The newcomer then takes a challenge, accept or refusal
only when its echo is a nonce it sent that address within NONCE_SECONDS; any other challenge (a
broadcast's answer, or a host's challenge by broadcast to a newcomer it cannot reach yet) only names
an address to ask straight, with the token it carries (asked at once the first time, then at each
turn), until that address answers with a nonce of ours. It prints, beside the seconds, the first
such naming challenge ("named") and the first answers it read ("answers": seconds, sender, type,
length, and whether the echo was ours, 0 or another), so that a run shows what reached it.

A host's challenge by broadcast carries, in place of the echo, its token's tag under the nonce of
the request it answers (SipHash-2-4 of the token, keyed by that nonce and TAG_KEY), and its token
opens only a request with that nonce again: the newcomer takes such a challenge as its own where
the tag is that of a nonce it sent the address lately, and asks there with the token and that nonce,
as the game sends a token with the proof its challenge answered.

--rejoin SECONDS leaves the first accept unopened (no datagram on the link, no notify), as a copy
that took a stranger's forged accept leaves the host's real one, and asks again SECONDS later from
a new port of the same address; the second outcome is measured as the first. That first accept is
taken only from an address it asked with a token, so that it is a game's own and a game holds the
link it leaves.

    newcomer.py --bind 10.20.3.1 [--direct 10.20.0.1] [--timeout 20] [--version 0.04] [--rejoin 5]
"""

import argparse
import json
import os
import select
import socket
import struct
import time

PORT = 23016
MARKER = b"\xfb\xfc\xfd\xfe"
# The first request of "Bob" up to the end of its name (engine/net/NetHost.h); the version is at 12.
HEAD = bytes.fromhex("FBFCFDFE 00000000 03ECFD92 0AD7233C 03E5C8C5".replace(" ", ""))
STRING_MASK = 0xA7
ACCEPT, REFUSAL, NOTIFY, CHALLENGE = 1, 2, 3, 4
# A newcomer that asks many forged challengers still answers only this many of them each turn.
MOST_ASKED = 32
# Answers the result lists, the first ones read.
MOST_TRACED = 24
# How long a nonce sent to an address stays one that its answers may echo.
NONCE_SECONDS = 2.0
# The source address of a datagram, as ancillary data of sendmsg (in_pktinfo).
IP_PKTINFO = 8
# The second half of the key of a token's tag under a nonce (the first is the nonce).
TAG_KEY = 0x6368616C6C656E67
MASK64 = (1 << 64) - 1


def siphash24(k0, k1, data):
    """SipHash-2-4 of `data` under the key (k0, k1), as the game computes it."""
    def rotl(x, b):
        return ((x << b) | (x >> (64 - b))) & MASK64

    v = [0x736F6D6570736575 ^ k0, 0x646F72616E646F6D ^ k1, 0x6C7967656E657261 ^ k0, 0x7465646279746573 ^ k1]

    def rounds(n):
        for _ in range(n):
            v[0] = (v[0] + v[1]) & MASK64; v[1] = rotl(v[1], 13); v[1] ^= v[0]; v[0] = rotl(v[0], 32)
            v[2] = (v[2] + v[3]) & MASK64; v[3] = rotl(v[3], 16); v[3] ^= v[2]
            v[0] = (v[0] + v[3]) & MASK64; v[3] = rotl(v[3], 21); v[3] ^= v[0]
            v[2] = (v[2] + v[1]) & MASK64; v[1] = rotl(v[1], 17); v[1] ^= v[2]; v[2] = rotl(v[2], 32)

    whole = len(data) - len(data) % 8
    words = [int.from_bytes(data[i:i + 8], "little") for i in range(0, whole, 8)]
    words.append(int.from_bytes(data[whole:], "little") | (len(data) & 0xFF) << 56)
    for m in words:
        v[3] ^= m
        rounds(2)
        v[0] ^= m
    v[2] ^= 0xFF
    rounds(4)
    return v[0] ^ v[1] ^ v[2] ^ v[3]


def token_tag(nonce, token):
    """What a host's challenge by broadcast carries in place of the echo of `nonce` (never 0)."""
    if nonce == 0:
        return 0
    return siphash24(nonce, TAG_KEY, token) or 1


class Asker:
    """One socket's way to the accept; `run` returns what it saw."""

    def __init__(self, args, leave_unopened=False):
        self.args = args
        self.nonces = args.version > 0.025
        self.leave_unopened = leave_unopened
        self.s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        self.s.bind(("0.0.0.0", 0))
        self.source = [(socket.IPPROTO_IP, IP_PKTINFO, struct.pack("=i4s4s", 0, socket.inet_aton(args.bind), bytes(4)))]
        self.tokens = {}  # address -> the token its next request carries (None: none yet)
        self.proven = set()  # addresses whose token came with a nonce of ours
        self.answers = []  # the first MOST_TRACED answers read, for the run's log
        self.sent_nonces = {}  # address -> [(nonce, time)]
        self.counts = {"challenges": 0, "tagged": 0, "unproven": 0, "refusals": 0, "other": 0, "requests": 0}
        self.asked_with_token = set()
        self.bound = {}  # address -> (token, nonce): a token by broadcast and the nonce it answered

    def send(self, data, to):
        self.s.sendmsg([data], self.source, 0, to)

    def ask(self, address):
        """A request straight to a game (or, for "<broadcast>", to the network)."""
        data = bytearray(HEAD)
        data[12:16] = struct.pack("<f", self.args.version)
        token = self.tokens.get(address) if address != "255.255.255.255" else None
        if self.nonces or token:
            data += token or bytes(8)
        if self.nonces:
            nonce = 0 if address == "255.255.255.255" else int.from_bytes(os.urandom(8), "little") or 1
            # A token by broadcast goes with the nonce its challenge answered.
            bound = self.bound.get(address)
            if nonce and token and bound and bound[0] == token:
                nonce = bound[1]
            data += struct.pack("<Q", nonce)
            if nonce:
                now = time.monotonic()
                kept = [(n, t) for n, t in self.sent_nonces.get(address, []) if now - t < NONCE_SECONDS]
                self.sent_nonces[address] = kept + [(nonce, now)]
        self.send(bytes(data), (address, PORT))
        self.counts["requests"] += 1
        if token:
            self.asked_with_token.add(address)

    def echoes_ours(self, data, address):
        """Whether the answer's last 8 bytes echo a nonce sent to its address lately."""
        if not self.nonces:
            return True
        (echo,) = struct.unpack_from("<Q", data, len(data) - 8)
        now = time.monotonic()
        return echo != 0 and any(n == echo and now - t < NONCE_SECONDS for n, t in self.sent_nonces.get(address, []))

    def tagged_nonce(self, data, address):
        """The nonce of ours whose tag of the challenge's token it carries (a host's challenge by
        broadcast to our port), or None."""
        if not self.nonces or len(data) < 24:
            return None
        (echo,) = struct.unpack_from("<Q", data, len(data) - 8)
        now = time.monotonic()
        for n, t in self.sent_nonces.get(address, []):
            if now - t < NONCE_SECONDS and echo != 0 and token_tag(n, data[8:16]) == echo:
                return n
        return None

    def asked(self):
        if self.args.direct:
            return [self.args.direct]
        return list(self.tokens)[:MOST_ASKED]

    def run(self, timeout):
        start = time.monotonic()
        next_turn = start
        result = {"accepted": False, "seconds": None, "challenge": None, "named": None, "by": None, "refusal": None,
                  "port": self.s.getsockname()[1]}
        while time.monotonic() - start < timeout and not result["accepted"]:
            if time.monotonic() >= next_turn:
                if not self.args.direct:
                    self.ask("255.255.255.255")
                for address in self.asked():
                    self.ask(address)
                next_turn += 0.25
            ready, _, _ = select.select([self.s], [], [], max(0.0, next_turn - time.monotonic()))
            for _ in range(4096 if ready else 0):
                try:
                    data, (address, port) = self.s.recvfrom(2048, socket.MSG_DONTWAIT)
                except BlockingIOError:
                    break
                if port != PORT or data[:4] != MARKER or len(data) < 8:
                    self.counts["other"] += 1
                    continue
                if self.args.direct and address != self.args.direct:
                    self.counts["other"] += 1
                    continue
                kind = struct.unpack_from("<I", data, 4)[0]
                proven = len(data) >= 16 and self.echoes_ours(data, address)
                tagged = None if proven or kind != CHALLENGE else self.tagged_nonce(data, address)
                if len(self.answers) < MOST_TRACED:
                    echo = "ours" if proven else "tagged" if tagged else "0" if self.nonces and data[-8:] == bytes(8) else "other"
                    self.answers.append([round(time.monotonic() - start, 3), address, kind, len(data), echo])
                if kind == CHALLENGE and len(data) == (24 if self.nonces else 16) and tagged:
                    # The host's challenge by broadcast to a request of ours: its token goes back with
                    # the nonce it answered, at once the first time, then at each turn.
                    self.counts["tagged"] += 1
                    if result["named"] is None:
                        result["named"] = round(time.monotonic() - start, 2)
                    fresh = self.tokens.get(address) != data[8:16]
                    self.tokens[address] = data[8:16]
                    self.bound[address] = (data[8:16], tagged)
                    self.proven.add(address)
                    if fresh:
                        self.ask(address)
                elif kind == CHALLENGE and len(data) == (24 if self.nonces else 16):
                    if not proven:
                        # It only names a game to ask straight, with its token, until the game answers
                        # with our nonce: the first time at once, then at each turn.
                        self.counts["unproven"] += 1
                        if result["named"] is None:
                            result["named"] = round(time.monotonic() - start, 2)
                        if address not in self.proven:
                            first = address not in self.tokens
                            self.tokens[address] = data[8:16]
                            if first:
                                self.ask(address)
                        continue
                    self.counts["challenges"] += 1
                    if result["challenge"] is None:
                        result["challenge"] = round(time.monotonic() - start, 2)
                    # A search answers each game's first token at once (a forged challenge then
                    # costs it one request); a newcomer that asks one game straight, each new one.
                    known = self.tokens.get(address) if address in self.proven else None
                    fresh = known is None or (self.args.direct and known != data[8:16])
                    self.tokens[address] = data[8:16]
                    self.proven.add(address)
                    if fresh:
                        self.ask(address)
                elif kind == ACCEPT and proven and (not self.leave_unopened or address in self.asked_with_token):
                    result.update(accepted=True, seconds=round(time.monotonic() - start, 2), by=address)
                    # The accept ends with the server's key, the client's key and the id (u32 each),
                    # then the echo where there is one.
                    end = len(data) - (8 if self.nonces else 0)
                    client_key = data[end - 8 : end - 4]
                    if not self.leave_unopened:
                        self.send(MARKER + struct.pack("<I", NOTIFY) + client_key + b"\x00", (address, PORT))
                    break
                elif kind == REFUSAL and proven:
                    self.counts["refusals"] += 1
                    n = data[8] if len(data) > 8 else 0
                    result["refusal"] = bytes(b ^ STRING_MASK for b in data[9 : 9 + n]).decode("utf-8", "replace")
                else:
                    self.counts["other"] += 1
        result.update(self.counts, challengers=len(self.tokens), answers=self.answers)
        return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bind", required=True)
    parser.add_argument("--direct", help="ask this host's game straight, never by broadcast")
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("--version", type=float, default=0.04)
    parser.add_argument("--rejoin", type=float, help="leave the first accept unopened, ask again this much later")
    args = parser.parse_args()
    if args.rejoin is None:
        print(json.dumps(Asker(args).run(args.timeout)), flush=True)
        return
    first = Asker(args, leave_unopened=True).run(args.timeout)
    time.sleep(args.rejoin)
    second = Asker(args).run(args.timeout)
    print(json.dumps(dict(second, left_unopened=first)), flush=True)


if __name__ == "__main__":
    main()
