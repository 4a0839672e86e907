// What a datagram host counts of the input it refused or could not keep, and of the answers it left
// unsent: read by its tests, benchmarks and statistics, written once a second to its log.
#pragma once

#include <cstdint>

struct NetHostCounts {
    // Counts of refused input, 64 bits wide: a flood of a million datagrams a second would take
    // longer than anyone runs a game to fill them.
    // Datagrams ignored because they were truncated or malformed.
    int64_t malformedDatagrams = 0;
    // Normal datagrams and disconnect notifies ignored because they carried a peer's key from an
    // address or port that peer did not connect from.
    int64_t foreignDatagrams = 0;
    // Disconnect notifies that ended no link: from no peer's address and port, or without that
    // peer's key on its link.
    int64_t refusedNotifies = 0;
    // Connect requests answered with a challenge.
    int64_t challengesSent = 0;
    // Connect requests with a valid token left unanswered because their sender had used its share
    // of answers (`AnswerLimiter`).
    int64_t repliesOverBudget = 0;
    // Connect requests from neighbours not yet resolved left unanswered because an answer waited
    // for the address already, or as many as may wait for neighbours' addresses did, or the
    // endpoint's send buffer held more than its share for such answers
    // (NetConnection::isSendQueueCrowded).
    int64_t repliesWithheld = 0;
    // Connect requests from behind a router left unanswered because such requests had their share
    // of a take-in's challenges.
    int64_t repliesDeferred = 0;
    // Connect requests with a valid token in a full game whose places links not yet opened hold,
    // challenged again instead of told that the game is full.
    int64_t repliesAwaitingPlace = 0;
    // Connect requests left unanswered because their sender had its challenges in the take-in.
    int64_t repliesOverAddressShare = 0;
    // Requests from neighbours not yet resolved, challenged by broadcast while answers to such
    // neighbours were withheld.
    int64_t broadcastChallenges = 0;
    // Datagrams ignored because their sender names no one endpoint.
    int64_t notEndpointDatagrams = 0;
    // Datagrams that came between two services, had to wait for the service (they may open or end a
    // link) and found no place to wait.
    int64_t heldDatagramsDropped = 0;
    // Datagrams of no link and no handshake: too short to carry a key, or a normal datagram whose
    // key no link has from an address and port that no link has (random junk).
    int64_t strayDatagrams = 0;
    // Normal datagrams from a peer's address and port without the peer's key: a search for the key
    // of a link (each try, 32 bits to search, is counted here, and written once a second).
    int64_t wrongKeyDatagrams = 0;
    // Answers to a client dropped because they carried no proof of a request it sent their sender.
    int64_t unprovenAnswers = 0;
    // Requests a search did not send straight to an address that had not proved itself, because the
    // send buffer was crowded and the address does not take datagrams at once.
    int64_t asksWithheld = 0;
};
