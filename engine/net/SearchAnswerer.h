// What a client that searches for its game by broadcast keeps of one sender of answers: the
// requests it may send it, the token of its last challenge, and whether it answers as a game does.
#pragma once

#include "engine/net/NetAddress.h"

#include <cstdint>

struct SearchAnswerer {
    NetAddress address;
    double lastHeard = 0.0;
    // Requests the client may send it now, and when that was counted.
    double credit = 0.0;
    double creditTime = 0.0;
    // The token of its last challenge; 0 for none.
    uint64_t token = 0;
    // A request with that token went to it: only then may it accept or refuse this client
    // while it searches, as a game does.
    bool bAskedWithToken = false;
    // When its token first came.
    double tokenSince = 0.0;
    // Challenges it sent, and what it may send: the broadcasts before it was first heard, and
    // the requests to it that carried no fresh token of its own.
    int64_t challenges = 0;
    int64_t broadcastsBefore = 0;
    int64_t staleRequests = 0;
    // The token of the last challenge counted.
    uint64_t countedToken = 0;
    // It challenged more than a game would: no game.
    bool bNotGame = false;
};
