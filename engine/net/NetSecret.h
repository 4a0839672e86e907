// What this process keeps secret from its peers: the key of the datagram host's connect tokens and
// the words that ids standing for links are made of. Both come from the system's secure generator,
// so that nothing a peer sees (a token, its own id) tells it anything about another's.
#pragma once

#include "engine/core/text/SipHash.h"
#include "engine/net/NetAddress.h"

#include <cstdint>

// The key of this process's connect tokens: drawn once, never shown or stored.
const SipHashKey& netSecretKey();

// The keyed hash of an address, its port and a number (a window of time), never 0: what nobody
// without the key can make for any address.
uint64_t hashEndpoint(const SipHashKey& key, const NetAddress& address, int64_t number);
// The same of the address, its port, the number and a value of 64 bits more (a requester's proof).
uint64_t hashEndpoint(const SipHashKey& key, const NetAddress& address, int64_t number, uint64_t more);

// What a challenge by broadcast carries in place of the proof of the request it answers: a keyed
// hash of its token under that proof, which only the requester can check, and from which nobody
// learns the proof; 0 for a request that carried none.
uint64_t tokenTag(uint64_t proof, uint64_t token);

// A fresh key from the system's secure generator (each half drawn as drawSecretWord draws).
SipHashKey drawSecretKey();

// A fresh 32-bit word from the system's secure generator. Should the generator fail, the words are
// the keyed hash of a count under netSecretKey, which no peer can run backwards either.
uint32_t drawSecretWord();
