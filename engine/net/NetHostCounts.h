// What a datagram host counts of the input it refused or could not keep, and of the answers it left
// unsent: read by its tests, benchmarks and statistics, written once a second to its log; and the
// kinds of line it writes about them.
#pragma once

#include <cstdint>

struct NetHostCounts {
    // The kinds of line about refused or unexpected input, each written at most once a second.
    enum InputLine : int {
        LINE_MALFORMED,           // a datagram that cannot be read
        LINE_CHALLENGE,           // a connect request without a valid token, answered with a challenge
        LINE_CONNECT_ATTEMPT,     // a connect request with a valid token (and the accept that follows)
        LINE_KNOWN_ADDRESS,       // a request or an accept from an address that already has a node
        LINE_ACCEPT_AGAIN,        // a request from the address of a half-open link, accepted again
        LINE_FULL,                // a request refused because no slot is free
        LINE_INCOMPATIBLE,        // a request or an accept of another game or version
        LINE_ACCEPTED,            // an accept taken by a client
        LINE_TOKEN,               // a challenge taken by a client
        LINE_DISCONNECT,          // a disconnect notify that ends a link
        LINE_FOREIGN_NOTIFY,      // a disconnect notify from no node's address and port
        LINE_WRONG_LINK_NOTIFY,   // a disconnect notify from a node's address and port without its key
        LINE_FOREIGN_DATAGRAM,    // a normal datagram with a peer's key from another address or port
        LINE_CORRUPT_BLOCK,       // a block whose CRC does not match
        LINE_REFUSED_DATA,        // a message the role refused (NetRole)
        LINE_ADDRESS_TAKEN,       // a request refused because its address holds all the slots it may
        LINE_ACCEPTING,           // a connection accepted
        LINE_DROPPED,             // a peer dropped for what it sent or failed to acknowledge
        LINE_INITIAL_STATE,       // the first state of the world sent to a new peer (Server)
        LINE_FAILURE,             // a refusal or an accept of another version, passed to onFailure
        LINE_NO_ENDPOINT,         // a datagram from a sender that names no one endpoint, not answered
        LINE_STRAY,               // a datagram of no link: too short for a key, or with a key no link has
        LINE_HELD_DROPPED,        // a datagram that had to wait for the service and found no place
        LINE_OVER_BUDGET,         // a request with a valid token left unanswered: its sender had its share
        LINE_SEND_QUEUE,          // a connect request left unanswered: answers wait for its neighbour's address
        LINE_WRONG_KEY,           // a normal datagram from a node's address and port without its key
        LINE_ROUTED_SHARE,        // a request from behind a router left unanswered: the take-in's share used
        LINE_ADDRESS_SHARE,       // a request left unanswered: its address had its challenges of the take-in
        LINE_BROADCAST_CHALLENGE, // a request from a neighbour not yet resolved challenged by broadcast
        LINE_ASK_WITHHELD,        // an address a search did not ask straight: the send buffer was crowded
        LINE_UNPROVEN,            // an answer to a client without the proof of a request it sent there
        LINE_SEARCH_ANSWER,       // an answer to a search's broadcast, which names an address to ask
        LINE_NO_HALF_OPEN_ROOM,   // a request left unanswered: as many links as may wait to be opened do
        LINE_UNCLAIMED,           // a request left unanswered: its link holds all the claims it may
        LINE_AWAITING_PLACE,      // a request challenged again: a silent link may yet give way its place
        INPUT_LINE_KINDS
    };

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
    // Connect requests with a valid token left unanswered because as many links as may wait to be
    // opened did (HalfOpenLinks::MOST).
    int64_t repliesNoHalfOpenRoom = 0;
    // Connect requests from a half-open link's address and port left unanswered because the link held
    // as many claims as it may.
    int64_t repliesUnclaimed = 0;
    // Connect requests with a valid token challenged again, not refused, because only links silent
    // a moment, which would give way to them once silent long enough, kept them out.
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
