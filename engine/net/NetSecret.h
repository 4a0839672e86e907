// What this process keeps secret from its peers: the key of the datagram host's connect tokens and
// the words that ids standing for links are made of. Both come from the system's secure generator,
// so that nothing a peer sees (a token, its own id) tells it anything about another's.
#pragma once

#include "engine/core/text/SipHash.h"

#include <cstdint>

// The key of this process's connect tokens: drawn once, never shown or stored.
const SipHashKey& netSecretKey();

// A fresh 32-bit word from the system's secure generator. Should the generator fail, the words are
// the keyed hash of a count under netSecretKey, which no peer can run backwards either.
uint32_t drawSecretWord();
