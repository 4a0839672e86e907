// Which answers a datagram host may send the senders of connect requests now, so that nothing a
// stranger sends spends what a newcomer needs, nor the host's time to read. A challenge spends no
// allowance, but each address of another machine gets MAX_ANSWERS_PER_ADDRESS a take-in, each port
// of this one one every MACHINE_PORT_SPACING, and the senders behind a router, and this machine's
// programs, MAX_ROUTED_CHALLENGES_PER_TAKE_IN a take-in in all: sending an answer costs far more
// than reading a request. An answer to a neighbour the system has not resolved waits in the send buffer
// while the system asks for its address (`UnresolvedAnswers`), within a share of the buffer. A
// sender that proved itself with a token gets a few answers a second (`AnswerLimiter`). A request
// from a neighbour not yet resolved, while such answers are withheld, may be challenged by broadcast
// on its network, once a second for each address, and MAX_BROADCAST_CHALLENGES_PER_TAKE_IN in all
// for searches (requests that came by broadcast) and as many for requests sent straight.
#pragma once

#include "engine/net/AnswerLimiter.h"
#include "engine/net/NetAddress.h"
#include "engine/net/TakeInAnswers.h"
#include "engine/net/TurnTable.h"
#include "engine/net/UnresolvedAnswers.h"

#include <cstdint>

class NetConnection;

class AnswerShares
{
public:
    // Challenges a take-in sends to addresses behind a router at most (1,920 a second at 60 frames
    // a second), and as many to the programs of this machine.
    static constexpr int32_t MAX_ROUTED_CHALLENGES_PER_TAKE_IN = 32;
    // Challenges one address of another machine gets in a take-in at most: a newcomer asks a few
    // times a second, and one socket, or every neighbour's address forged, cannot make the host
    // spend its take-in answering instead of reading.
    static constexpr int32_t MAX_ANSWERS_PER_ADDRESS = 4;
    // Seconds between two challenges to one port of this machine: a copy there needs one (its token
    // serves ten seconds, and nothing is lost on the way), so that a program that asks from many
    // ports spends this machine's share only past 1,900 of them.
    static constexpr double MACHINE_PORT_SPACING = 1.0;
    // Challenges by broadcast a take-in at most, of searches and of requests sent straight each, and
    // seconds between two for one address: a stranger who forges requests from the unused addresses
    // of a /24 spends less than these, and the newcomer among those addresses has his within a
    // second; one who forges requests sent straight leaves searches theirs.
    static constexpr int32_t MAX_BROADCAST_CHALLENGES_PER_TAKE_IN = 8;
    static constexpr double BROADCAST_CHALLENGE_SPACING = 1.0;

    enum Verdict {
        ANSWER,           // it may go, and is counted in its shares
        ANSWER_WAITS,     // it may go now to a neighbour not yet resolved, where it waits for the address
                          // once the system has taken it (`waits`)
        ROUTED_SHARE,     // senders behind a router had their share of the take-in
        MACHINE_SHARE,    // this machine's programs had theirs
        ADDRESS_SHARE,    // the sender had its own
        WAITS_FOR_ADDRESS // an answer waits for the neighbour's address already, or as many as may
                          // wait for neighbours' addresses do, or the send buffer is past its share
    };

    // The key of a sender in the tables of answers: another machine's address, or the port of a
    // program of this machine (keys 127.0.x.y, which no other machine's address is).
    static uint32_t senderKey(const NetAddress& address);
    // A new take-in: every sender's and every shared share starts again.
    void startTakeIn();
    // Whether a challenge may go to `to` through `via` now.
    Verdict challenge(const NetAddress& to, NetConnection& via, double now);
    // Whether another answer to a request (a refusal) may go to `to` through `via` now: only the
    // wait for a neighbour's address bounds it.
    Verdict answer(const NetAddress& to, NetConnection& via, double now);
    // Whether one more answer may go to a sender that proved itself with a token.
    bool admitProven(const NetAddress& from, double now);
    // An answer to a neighbour not yet resolved that the system took: it waits for the address.
    void waits(const NetAddress& to, double now) { unresolved.sent(to.hostAddress(), now); }
    // Seconds between two places of links not yet opened that one sender takes: senders that never
    // open their links pass the places round among themselves no faster than a newcomer takes one,
    // as long as they hold fewer than 80 addresses (two places a quarter of a second).
    static constexpr double UNOPENED_PLACE_SPACING = 10.0;
    // Whether the sender (an address of another machine, or a port of this one) may take a place
    // that a link not yet opened holds now; counted when so, until the link it gets opens.
    bool mayTakeUnopenedPlace(const NetAddress& from, double now)
    {
        return placeTurns.take(static_cast<uint16_t>(senderKey(from)), now, UNOPENED_PLACE_SPACING);
    }
    void openedTakenPlace(const NetAddress& from) { placeTurns.giveBack(static_cast<uint16_t>(senderKey(from))); }
    // Whether a challenge to the address may go by broadcast now, for a search (`bSearch`) or a
    // request sent straight; counted when so.
    bool admitBroadcast(const NetAddress& to, double now, bool bSearch);
    int32_t waitingForAddresses(double now) const { return unresolved.waiting(now); }

private:
    TakeInAnswers takeIn;
    UnresolvedAnswers unresolved;
    AnswerLimiter proven;
    int32_t routedChallenges = 0;
    int32_t machineChallenges = 0;
    int32_t broadcastChallenges[2] = {};
    // When each address last had a challenge by broadcast, by its last 16 bits, and each port of
    // this machine a challenge.
    TurnTable broadcastTurns;
    TurnTable portTurns;
    // When each sender (by the last 16 bits of its key) last took an unopened link's place.
    TurnTable placeTurns;
};
