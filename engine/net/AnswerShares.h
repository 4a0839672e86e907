// Whether a datagram host may answer the sender of a connect request now (a challenge, a refusal),
// so that nothing a stranger sends spends what a newcomer needs, nor the host's time to read. A
// challenge spends no allowance, but each address of another machine gets MAX_ANSWERS_PER_ADDRESS a
// take-in, each port of this one one every MACHINE_PORT_SPACING, and the senders behind a router,
// and this machine's programs, MAX_ROUTED_CHALLENGES_PER_TAKE_IN a take-in in all: sending an
// answer costs far more than reading a request. An answer to a neighbour the system has not
// resolved waits in the send buffer while the system asks for its address (`UnresolvedAnswers`),
// within a share of the buffer.
#pragma once

#include "engine/net/NetAddress.h"
#include "engine/net/PortTurns.h"
#include "engine/net/TakeInAnswers.h"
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

    enum Verdict {
        SEND,                  // it goes now and leaves at once
        SEND_AWAITING_ADDRESS, // it goes now to a neighbour not yet resolved, and waits in the send
                               // buffer for the address once the system has taken it (`waits`)
        WITHHELD_ROUTED,       // senders behind a router had their share of the take-in
        WITHHELD_MACHINE,      // this machine's programs had theirs
        WITHHELD_ADDRESS,      // the sender had its own
        WITHHELD_UNRESOLVED,   // an answer waits for the neighbour's address already, or as many as
                               // may wait for neighbours' addresses do, or the send buffer is past
                               // its share
    };
    static bool isSent(Verdict v) { return v == SEND || v == SEND_AWAITING_ADDRESS; }

    // A new take-in: every sender's and every shared share starts again.
    void startTakeIn();
    // Whether a challenge may go to `to` through `via` now.
    Verdict challenge(const NetAddress& to, NetConnection& via, double now);
    // Whether another answer to a request (a refusal) may go to `to` through `via` now: only the
    // wait for a neighbour's address bounds it.
    Verdict answer(const NetAddress& to, NetConnection& via, double now);
    // Whether an accept may go to `to` through `via` now: to a neighbour not yet resolved, where it
    // waits for the address, only while the send buffer holds at most its share, so that accepts
    // to addresses nobody holds never take the room of the players' datagrams.
    Verdict accept(const NetAddress& to, NetConnection& via, double now);
    // An answer to a neighbour not yet resolved that the system took: it waits for the address.
    void waits(const NetAddress& to, double now) { unresolved.sent(to.hostAddress(), now); }
    int32_t waitingForAddresses(double now) const { return unresolved.waiting(now); }

private:
    TakeInAnswers takeIn;
    UnresolvedAnswers unresolved;
    int32_t routedChallenges = 0;
    int32_t machineChallenges = 0;
    // When each port of this machine last had a challenge.
    PortTurns portTurns;
};
