// The transport under every network role: one UDP endpoint (`NetConnection`), one `Node` per remote
// peer, and two kinds of datagram.
//
// Special datagrams carry the handshake and are sent once, never resent:
//   u32 marker 0xFEFDFCFB, u32 type, then by type
//   0 connect request  string product (<= 32 chars), float32 version, string name (<= 16 chars),
//                      u64 token (two u32, low first): 0 until the server has sent one, then the
//                      last token it sent (a request that ends after the name counts as token 0),
//                      u64 proof: the requester's own value for the game it asks straight (with a
//                      public token, the one under which that challenge's tag was made), 0
//                      in a broadcast (a request that ends after the token counts as proof 0)
//   1 accept           string product, float32 version, u32 the server's key on this link, u32 the
//                      client's key on this link, u32 the client's id in the game, u64 the proof of
//                      the request it answers
//   2 refusal          string text, u64 the proof of the request it answers
//   3 disconnect       u32 the sender's key on this link, then u8 why (0 the sender's game ends, 1
//                      the sender drops the receiver); without that byte it means 0, and a reader
//                      that knows only the key ignores it
//   4 challenge        u64 token (two u32, low first) for the next connect request, u64 the proof
//                      of the request it answers (by broadcast, the token's tag under that proof)
//
// For example the first request of "Bob" with version 0.01, sent by broadcast:
//   FB FC FD FE 00 00 00 00 03 EC FD 92 0A D7 23 3C 03 E5 C8 C5 00 00 00 00 00 00 00 00
//   00 00 00 00 00 00 00 00
//
// A server takes a connect request only with a token that proves the requester receives at its
// address and port: the token is a keyed hash (SipHash-2-4, under a random key of this process that
// is never shown) of the address, the port and the number of the TOKEN_WINDOW in which it was made,
// and is taken in that window and the next. Any other request is answered with a challenge, which
// is no larger than the request, costs the host no state and spends no allowance (so that no flood
// of requests, from however many sources, can spend the answer a newcomer of the host's networks
// needs), and leaves nothing behind: a sender that cannot receive holds no slot. Challenges and
// refusals go within the shares of `AnswerShares` (per address, per port of this machine, behind a
// router, for neighbours not yet resolved). A request from a neighbour not yet resolved, while
// those answers wait, is challenged by broadcast on its network (`BroadcastChallenges`), which every
// machine there sees: its token, a public token, is made of the request's proof too, so that it
// opens a request with that proof alone, and proves only that its requester hears the network.
// What each kind of token earns is decided in one place (`earned`). Only a requester with a valid
// token is refused, accepted or told the game is full. A host that keeps a slot for its own player
// (`reserveLocalSlot`) lets others fill the rest only. One address of another machine holds
// MAX_SLOTS_PER_ADDRESS slots at most, so that no sender fills a game from one address while two
// players behind one router can still join: a request past that from the same address (another
// port) is refused and told why. This machine's own addresses (loopback and every address of its
// interfaces) are the exception: the host's own player, the second player of two on this machine,
// and more copies of the game started here each take a slot of their own, whichever address they
// reach the host from. A link silent for REPLACEABLE_SILENCE gives way to a request challenged
// straight from its address only where that request would otherwise be refused (the address holds
// all the slots it may, or the game is full), or when it comes from the link's own port; and, in a
// full game, to any request once a link of its address has opened since it fell silent (a copy
// that died and came back): the silent peer is dropped as on a time-out, so that a copy that
// crashed and was started again joins at once instead of waiting for its old link to time out, and
// so does whoever comes after it. Where there is room the newcomer joins beside it, and the silent
// link, which may only be stalled, keeps its time-out; a link that talks always keeps its slot.
// While only links silent for MAY_GIVE_WAY_SILENCE, which would give way so, keep a request out,
// it is challenged again, not refused. Nothing is answered, and nothing is logged per datagram, for
// a sender that names no one endpoint (port 0, 0.0.0.0/8, a broadcast address, a multicast group):
// an answer would fail or reach a network.
//
// A client believes only answers that prove they answer a request it sent straight to the one that
// answers: each such request carries the client's proof for that address and port (a keyed hash of
// them and of the PROOF_WINDOW it was made in, under a key this host drew from the system's secure
// generator), and a challenge, accept or refusal counts only when it carries back a proof made for
// its sender in this window or the two before (a challenge by broadcast its token's tag under it).
// A request carries a proof of this window or the last only, so that its answer has a whole window
// to come back.
// A stranger who sees the broadcasts, but not what passes between two machines, can forge none. A
// search's broadcast carries no proof, so an answer to it only names an address to ask straight
// (`SearchSweep`, a few a round);
// nothing else a stranger sends changes what the client knows of a game, and nothing unproven is
// answered.
//
// Each end of a link has its own 32-bit key on it (`Node::peerKey` is the peer's, `Node::localKey`
// this host's), drawn from the system's secure generator: the server draws both for each link and
// gives them in the accept, and nowhere else. Every normal datagram and every disconnect notify a
// host sends on a link opens with its own key there; a datagram counts for a link, and a notify
// ends it, only when it comes from the peer's address and port and carries the peer's key. A
// client's id in the game (`Node::nodeUID` on the server, `hostUID` on the client) is another
// value, also given in the accept: the game shows it to every player (each player's record carries
// it), so it proves nothing. Other notifies are counted in `refusedNotifies`.
//
// The accept is sent once, and may be lost. A server's new link stays half-open (`HalfOpenLinks`)
// until the first normal datagram from the peer proves that the peer holds the accept, which only
// the machine at the requester's address receives: until then it is no node, holds no place of the
// game, and nothing is sent into it. Each request with a valid token from the link's address and
// port claims it (`LinkClaims`): one with a proof already seen has its accept again, one with
// another proof an accept with a key of its own; the first datagram with one of those keys opens
// the link, under the name of the request that claimed it, so that nobody else's request from there
// names the peer. The link takes its place as it opens: where the game, or the address's slots,
// filled meanwhile, its peer gets the refusal the request would have got (its client takes that
// refusal until the server's first datagram). Else the host flushes what it had for the others and
// calls onConnect, so that a server makes the peer's first state of the world then, not a round
// trip before it arrives. A link that is not opened within HALF_OPEN_SECONDS of its first accept
// ends without onConnect or onDisconnect (the peer is told where that costs nothing), however often
// its address asks again, and nothing a stranger sends ends it before then. A link that was opened
// keeps its place, idle or not.
// Once the link is open, requests from its address and port are ignored while it talks (they are
// duplicates or late); once it has been silent for REPLACEABLE_SILENCE, such a request challenged
// straight takes its place without a notify, since the peer there now is the newcomer.
//
// Normal datagrams carry one fragment (at most 512 bytes) of a message:
//   u32 the sender's key on this link, varuint sequence (1 for the first to a node), a bit byte
//   whose bit 0 says that more fragments follow, varuint ack (highest sequence received in order),
//   then entries, each opened by the next bit: 0 resend request (varuint sequence), 1 block
//   (varuint n, u32 CRC-32 of the n bytes, the n bytes). A bit byte holds eight bits; the ninth
//   opens a new bit byte where it falls, and so on. This host writes at most
//   MAX_REQUESTS_WRITTEN requests, in the first fragment of a message (the lowest gap first, then
//   the others in turn), and exactly one block per datagram.
//
// Everything received is outside input: a short, truncated or malformed datagram is ignored and
// counted in `malformedDatagrams`; a normal datagram or disconnect notify counts for a peer only
// from the address and port the peer connected from (others are counted in `foreignDatagrams`),
// one from there without the peer's key in `wrongKeyDatagrams` (or in `refusedNotifies`), and a
// datagram of no link in `strayDatagrams`; handshake answers are taken only by a client that has
// not heard its server on a link, only from the address it asked (any while it searches), and only
// with its proof (others are counted in `unprovenAnswers`, but for hints); a peer past a node's memory bounds is
// dropped with one log line. Lines about refused input are written at most once a second per kind, with the count of
// those held back. Hooks are called from `service`; a subclass that wants `onDisconnect` for the peers still connected
// when it goes away calls `disconnectAll` in its own destructor.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/LogLimiter.h"
#include "engine/core/text/UString.h"
#include "engine/net/AnswerLimiter.h"
#include "engine/net/AnswerShares.h"
#include "engine/net/BroadcastChallenges.h"
#include "engine/net/FoundGames.h"
#include "engine/net/HalfOpenLinks.h"
#include "engine/net/HeldDatagrams.h"
#include "engine/net/NetAddress.h"
#include "engine/net/NetHostCounts.h"
#include "engine/net/SearchSweep.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class NetConnection;
class Node;

class NetHost : public ZeqBase, public NetHostCounts
{
public:
    static constexpr uint32_t MARKER = 0xFEFDFCFB;
    enum SpecialType : uint32_t {
        CONNECT_REQUEST = 0,
        ACCEPT = 1,
        REFUSAL = 2,
        DISCONNECT_NOTIFY = 3,
        CHALLENGE = 4,
    };
    // Why a disconnect notify is sent: the byte after the sender's key.
    enum NotifyReason : uint8_t { NOTIFY_LEFT = 0, NOTIFY_DROPPED = 1 };
    // How a link ended; the node carries it into onDisconnect (`Node::linkEnd`).
    enum LinkEnd : int32_t {
        LINK_CLOSED = 0,       // this host ended it: it goes away, or it drops the peer
        LINK_PEER_LEFT = 1,    // the peer said that its game ends
        LINK_PEER_DROPPED = 2, // the peer said that it drops this host
        LINK_LOST = 3,         // nothing heard, or nothing acknowledged, for the time-out
    };
    static constexpr int32_t MAX_FRAGMENT = 512;
    // Bytes of a normal datagram's header at most: key 4, sequence 5, three bit bytes,
    // acknowledgement 5, MAX_REQUESTS_WRITTEN requests of 5, one block's length 2 and CRC 4; and of
    // a whole normal datagram.
    static constexpr int32_t MAX_HEADER = 104;
    static constexpr int32_t MAX_DATAGRAM = MAX_HEADER + MAX_FRAGMENT;
    static constexpr int32_t MAX_PRODUCT_LENGTH = 32;
    static constexpr int32_t MAX_NAME_LENGTH = 16;
    // Longest refusal text passed on; longer ones are cut.
    static constexpr int32_t MAX_REFUSAL_LENGTH = 256;
    // Slots that the peers of one address of another machine hold at most.
    static constexpr int32_t MAX_SLOTS_PER_ADDRESS = 2;
    // The refusal of a request from an address whose peers hold that many slots already.
    static constexpr const char16_t* ADDRESS_TAKEN_TEXT = u"Two players from your address are already in this game.";
    static_assert(MAX_SLOTS_PER_ADDRESS == 2, "the refusal names the number");
    static constexpr int32_t GAME_PLAYBACK = 4;
    // Resend requests read from one datagram at most; a datagram with more is malformed.
    static constexpr int32_t MAX_REQUESTS = 16;
    // Resend requests this host writes at most, in the first fragment of each message, as many as
    // a peer reads: a datagram that needs ten sendings to arrive (nine in ten lost, as under a
    // flood) is repaired faster than new ones are lost, so the link's delivery keeps up.
    static constexpr int32_t MAX_REQUESTS_WRITTEN = MAX_REQUESTS;
    static_assert(4 + 5 + 3 + 5 + 5 * MAX_REQUESTS_WRITTEN + 2 + 4 <= MAX_HEADER, "the header fits its packet");
    // Datagrams taken from the connection in one call at most: more than the socket's buffer
    // holds, so that only a sender faster than this host leaves some for the next frame.
    static constexpr int32_t MAX_DATAGRAMS_PER_RECEIVE = 65536;
    // Seconds of engine time one call takes in datagrams at most: a flood faster than this host
    // reads leaves the rest for the next frame instead of holding this one (the system drops what
    // the buffer cannot keep meanwhile). The clock is read every RECEIVE_CLOCK_STRIDE datagrams.
    static constexpr double MAX_RECEIVE_SECONDS = 0.004;
    static constexpr int32_t RECEIVE_CLOCK_STRIDE = 16;
    // Datagrams of one half-open or leaving link waiting at most.
    static constexpr int32_t MAX_HELD_PER_LINK = 8;
    // Seconds of engine time in which one connect token is made; it is taken in its window and
    // the next, so a client has at least this long to send it back.
    static constexpr double TOKEN_WINDOW = 10.0;
    // Bytes of a challenge: a connect request shorter than this gets none.
    static constexpr int32_t CHALLENGE_SIZE = 24;
    // Seconds in which a client makes one proof for an address. A request goes with a proof of its
    // window or of the one before, and an answer is taken with a proof of its window or of the two
    // before: one sent in its proof's last moments is answered within a window.
    static constexpr double PROOF_WINDOW = 2.0;
    static constexpr int32_t PROOF_WINDOWS_SENT = 2;
    static constexpr int32_t PROOF_WINDOWS_TAKEN = PROOF_WINDOWS_SENT + 1;
    // Times a host that goes away sends each peer its notify, and seconds between two sendings over
    // a real network, so that a quit gets through what a busy network drops (the first ends the link).
    static constexpr int32_t NOTIFY_SENDINGS = 4;
    static constexpr double NOTIFY_SPACING = 0.05;
    // Lines about peers coming and going written together before they are held back to one a
    // second: a full game's players may join or leave in one moment.
    static constexpr int LINK_LINE_BURST = 16;
    // Refusals passed on together before they are held back to one a second.
    static constexpr int FAILURE_BURST = 4;
    // Seconds between two services beyond which the gap was a step of our own holding the loop
    // (a level or a wave built on a busy machine): nothing could be heard while it ran, so the
    // gap does not count towards any peer's time-out.
    static constexpr double STALL = 1.0;
    // Seconds without a datagram after which a peer's link gives way to a valid request that would
    // otherwise be refused from its address, or to one from its own port. Three times the longest
    // gap that passes as a stall: a peer's own stall or a short dropout of its network keeps its
    // slot even where a newcomer needs it. Well within the time-out, and short enough that a copy
    // started again after a crash is let in within a few seconds of asking.
    static constexpr double REPLACEABLE_SILENCE = 3.0 * STALL;
    // Seconds without a datagram after which a link may be gone (five network ticks of a local game
    // missed): a request that such a link keeps out, and that it would give way to once silent for
    // REPLACEABLE_SILENCE, is challenged again instead of refused, since its place may still come.
    static constexpr double MAY_GIVE_WAY_SILENCE = 0.25;
    // Seconds after its first accept within which the peer of a half-open link must open it (its
    // first normal datagram), and within which a client must hear its server on a link it took the
    // accept of: the accept goes again to each request from there meanwhile, but no request
    // lengthens the time. A peer that holds the accept opens its link within a round trip and a
    // tick; one whose datagrams a busy network drops mostly still gets dozens through.
    static constexpr double HALF_OPEN_SECONDS = 3.0 * STALL;

    NetHost(int32_t gameType, bool isServer, const UString& productString, double versionNumber,
            const UString& localName);
    // Tells every peer, then deletes the nodes, the waiting messages and an owned connection.
    ~NetHost() override;

    // Hooks, in the order the roles override them.
    virtual void onConnect(Node* node) {}
    virtual void onDisconnect(Node* node) {}
    virtual void onMessage(Packet& message) {}
    virtual void onFailure(UString text) {}
    virtual void flush() {}
    virtual void servicePacket(Packet* p);

    // Once per network tick: receives, delivers complete messages in order, drops silent peers.
    void service();
    // Takes in every datagram waiting on the endpoints (up to MAX_DATAGRAMS_PER_RECEIVE from each,
    // and for MAX_RECEIVE_SECONDS at most): what service does first, and what a role does in every
    // frame between its network ticks, so that a flood of other datagrams cannot fill the socket's
    // buffer over its peers' between two ticks. Between ticks only what may open or end a link or
    // reach a hook waits for the service (`waitsForService`); the rest is taken at once (an open
    // link's datagrams, whose messages wait for the service, requests without a token, which are
    // challenged, and junk, which is counted).
    void receiveDatagrams();
    // Engine time of the last service; below 0 before the first.
    double lastService = -1.0;
    // Sends a message (only read) in fragments to one node, or to every node in order.
    void sendPacket(const Packet& message, Node* node);
    void sendPacketToAll(const Packet& message);
    // A connect request to the server; accepts and refusals are then taken from that address only
    // (when it is the broadcast address, from a game that a request with its own token went to). It
    // carries the token the server last sent; a broadcast carries none, and goes after requests
    // straight to the games that answered, each with its own.
    void sendConnectRequest(const NetAddress& serverAddress);

    // Keeps one slot for this host's own player, which joins through the network like any other
    // peer: until it has a node, other peers fill at most maxNodes - 1 slots.
    void reserveLocalSlot() { bLocalSlotReserved = true; }
    // The address and port the host's own player connects from.
    void setLocalPlayerAddress(const NetAddress& address);
    // Whether a request from the address may take a slot now.
    bool hasRoomFor(const NetAddress& from) const;
    // Whether the peers from the address, on other ports, hold as many slots as one address may,
    // which keeps a request from there out; never for this machine's address.
    bool isAddressTaken(const NetAddress& from) const;
    // The links accepted whose peers have not opened them yet.
    const HalfOpenLinks& halfOpenLinks() const { return halfOpen; }
    // The link from the address (any port) that has been silent longest, when that is at least
    // `silence`; never the host's own player's. Null when there is none. The caller replaces it only
    // where a request from the address would otherwise be refused.
    Node* findSilentLink(const NetAddress& from, double silence = REPLACEABLE_SILENCE) const;
    // The link of a copy that died and was started again: silent for `silence` at least, of an
    // address where a link opened since it fell silent (the longest silent such); never the host's
    // own player's. Null when there is none.
    Node* findDeadCopysLink(double silence = REPLACEABLE_SILENCE) const;

    // The node of the peer whose id in the game is `id` (a server's nodes).
    Node* findNode(uint32_t id) const;
    // The node whose peer key is `key` and whose address and port are the given one's; null
    // address: any.
    Node* findNodeFrom(uint32_t key, const NetAddress* from) const;
    Node* findNodeByAddress(const NetAddress& a) const;
    // The links in the game: a client's link whose server it has not heard on it yet is not.
    int32_t getNumNodes() const;
    bool isFull() const { return getNumNodes() >= maxNodes; }
    bool isServer() const { return bServer; }
    bool isClient() const { return !bServer; }
    Node* firstNode() const;

    // Drops a node, telling the peer first when `notify` that it is dropped; its waiting messages
    // go with it.
    void disconnectNode(Node* node, bool notify);
    // Tells every peer that this host's game ends and drops them all. The notify goes
    // NOTIFY_SENDINGS times, NOTIFY_SPACING apart where a peer is on a real network: the call
    // then takes that long.
    void disconnectAll();

    // Internal steps, public for the transport's tests.
    void sendFragment(const Packet& message, Node* node, int32_t offset, int32_t length);
    // The accept (with the requester's key), refusal and challenge carry back the proof of the
    // request they answer; `verdict`: what the shares said of it (AnswerShares).
    void sendAccept(const HalfOpenLinks::Link& link, uint32_t peerKey, uint64_t proof);
    void sendRefusal(const NetAddress& to, const UString& text, uint64_t proof,
                     AnswerShares::Verdict verdict = AnswerShares::SEND);
    void sendChallenge(const NetAddress& to, uint64_t proof, AnswerShares::Verdict verdict = AnswerShares::SEND);
    // How a request's token was made: none of ours, in a challenge straight to its address and port,
    // or in one by broadcast (with the request's proof): a public token, which every machine of the
    // requester's network saw. (A search is a request sent to a broadcast address; a challenge by
    // broadcast answers a request where its requester may be reached no other way.)
    enum class TokenKind : uint8_t { NONE, STRAIGHT, PUBLIC };
    // The token a challenge straight to the address carries in the given window (its lowest bit
    // clear), and the one a challenge by broadcast carries for a request of the address with the
    // proof (its lowest bit set; with proof 0, one that opens no request): never 0.
    static uint64_t connectToken(const NetAddress& address, int64_t window);
    static uint64_t publicToken(const NetAddress& address, int64_t window, uint64_t proof);
    // How the token of a request from `from` with the proof was made, in this window or the one
    // before.
    static TokenKind tokenKind(uint64_t token, const NetAddress& from, uint64_t proof);
    static bool isValidConnectToken(uint64_t token, const NetAddress& from)
    {
        return tokenKind(token, from, 0) == TokenKind::STRAIGHT;
    }
    void sendDisconnectNotify(Node* node, uint8_t reason = NOTIFY_LEFT);
    // The notify of a link that may be gone already: this host's key on it.
    void sendNotify(const NetAddress& to, uint32_t key, uint8_t reason, NetConnection* via);
    Node* createNode(const Packet& p, const UString& requestedName);
    // Whether a link (bar `self`) shows the name.
    bool isNameInUse(const UString& name, const Node* self = nullptr) const;
    void serviceInPacketSpecial(Packet* p);
    void serviceInPacketNormal(Packet* p, uint32_t id);
    // Seconds of engine time.
    static double engineTime();
    // Fragment size of a message of n bytes.
    static int32_t fragmentSize(int32_t n) { return n / (n / MAX_FRAGMENT + 1) + 1; }

    NetConnection* connection = nullptr;
    bool ownsConnection = false;
    // A second endpoint, on the emulated local network, through which a server's own player in
    // the same program joins (`setLocalPlayerAddress`): whatever arrives at the network endpoint,
    // a flood included, never comes between the host and its own player. Owned; null without one.
    NetConnection* localConnection = nullptr;
    // The endpoint a node's peer talks to this host through.
    NetConnection* linkConnection(const Node* node) const;
    // A client's id in the game, given in the accept (0 until then); a server's is drawn when it is
    // made, and names it in its statistics and recordings.
    uint32_t hostUID = 0;
    int32_t gameType;
    // The packets of normal datagrams and messages: each fragment sent (kept until acknowledged),
    // each block received (kept until its message is whole) and each message, taken from the
    // connection's spares when one is large enough and given back once done with, so that steady
    // traffic allocates nothing; without a connection, new ones that are deleted.
    Packet* takePacket(int32_t bytes);
    void releasePacket(Packet* packet);
    ZeqBase nodes;
    int32_t maxNodes = 0;
    double timeout = 10.0;
    ZeqBase inQready;
    // Only a datagram's header is written here (the fragment is joined to it by `concatInto`): the
    // sender's key, sequence, bit bytes, acknowledgement, the gap requests and one block's length
    // and CRC (MAX_HEADER bytes at most).
    Packet outPacket{PACKET_NETWORK, MAX_HEADER};
    UString productString;
    double versionNumber;
    UString localName;
    // Where our connect requests went; 0.0.0.0:0 before the first.
    NetAddress serverAddress;
    bool bHasServerAddress = false;
    // Refusals a client took from the server it asked (or, after a broadcast, from any): a game was
    // found, and it would not take this client.
    int64_t refusalsTaken = 0;
    // The reason the last of those refusals gave, as the server wrote it.
    UString lastRefusal;

protected:
    // The text of a language id in the current language, or the English text without a table.
    static UString text(int32_t id, const UChar* english);
    // A line about input from outside, written unless a line of that kind was written in the last
    // second (then it is counted, and the count goes with the next one); `bConsole` makes it a
    // console line of the function, else a log line. False when it was held back.
    bool inputLine(int kind, const char* function, bool bConsole, const UString& message);
    // The same with the message made only when the line is written: under a flood nearly every
    // line of a kind is held back, and making each would cost more than taking its datagram in.
    template <class MakeMessage>
    requires std::is_invocable_r_v<UString, MakeMessage>
    bool inputLine(int kind, const char* function, bool bConsole, MakeMessage&& makeMessage)
    {
        int64_t held = 0;
        if (!inputLines.admit(kind, engineTime(), held)) return false;
        writeInputLine(function, bConsole, makeMessage(), held);
        return true;
    }

private:
    bool bServer;
    bool bLocalSlotReserved = false;
    bool bHasLocalPlayerAddress = false;
    NetAddress localPlayerAddress;
    // The endpoint the host's own player talks through: the in-process one when there is one.
    NetConnection* localPlayerEndpoint() const;
    // Whether the node is the host's own player's: its address on that endpoint.
    bool isLocalPlayer(const Node* node) const;
    LogLimiter inputLines{INPUT_LINE_KINDS};
    // The function that lines about the handshake name.
    static constexpr const char* HANDSHAKE = "NetHost::serviceInPacketSpecial";
    // Which answers may go to the senders of connect requests now, and which challenges go by
    // broadcast.
    AnswerShares shares;
    BroadcastChallenges broadcasts;
    // Answers to requesters that proved themselves with a token (`requesterKey`).
    AnswerLimiter proven;
    HalfOpenLinks halfOpen;
    // The connect request being serviced, read into storage the host keeps (a flood of requests costs
    // no allocation per datagram), and the datagram it was read from while that datagram is still
    // being taken in (null otherwise).
    struct ConnectRequest {
        UString product, name;
        double version = 0.0;
        uint64_t token = 0;
        uint64_t proof = 0;
        TokenKind kind = TokenKind::NONE;
    };
    ConnectRequest request;
    const Packet* parsedRequest = nullptr;
    // Reads a connect request into `request`, its token's kind with it; false when it cannot be read.
    bool readRequest(Packet& p);
    // What a request's token earns its requester, decided here alone. A token challenged straight
    // shows that the requester receives at its address and port: it spends that sender's allowance
    // of answers (another machine's address, or a port of this one), waits for the service among its
    // address's places, and where its request would be refused, a silent link of its address gives
    // way to it. A public token shows only that its requester hears the network, where every
    // machine saw it: it earns answers and a half-open link (which, as any, holds no place until it
    // opens), within an allowance and a place to wait of the token's own, and takes no link's place.
    // Without a valid token a request earns a challenge, and nothing else.
    struct Earned {
        // Anything but a challenge: a refusal, an accept.
        bool bAnswered = false;
        // A silent link of its address may give way to it.
        bool bProvenThere = false;
        // Whose allowance of answers it spends.
        Requester allowance;
        // Whose places it waits for the service in.
        HeldDatagrams::Kind wait = HeldDatagrams::REQUEST;
    };
    static Earned earned(const ConnectRequest& r, const NetAddress& from);
    // The steps of a request's service: a challenge for one without a valid token (straight, or by
    // broadcast on the network of a neighbour not yet resolved); the allowance of one with a token;
    // a refusal; a half-open link claimed again; a new half-open link.
    void challengeRequest(const Packet& p, const NetAddress& from, const ConnectRequest& r);
    void broadcastChallenge(const NetAddress& requester, bool bSearch, uint64_t proof);
    bool isWithinAnswerAllowance(const NetAddress& from, const Requester& requester);
    void refuseRequest(const NetAddress& from, const UString& reason, uint64_t proof);
    // Whether the requester may have a place now, where it asks from: a silent link of its address
    // gives way where it would otherwise be refused, when `bProvenThere` (a token challenged
    // straight, or a link opened: the requester receives at that address), and so does a link of a
    // copy that died and came back, in a full game. MAY_COME: only such links keep it out, silent a
    // moment but not yet long enough to give way.
    enum class Room { FREE, ADDRESS_TAKEN, FULL, MAY_COME };
    Room makeRoomFor(const NetAddress& from, bool bProvenThere);
    void refuseFor(Room room, const NetAddress& from, uint64_t proof);
    // A request's way in: a new half-open link, or its claim on the one of its address and port.
    void acceptRequest(const NetAddress& from, const ConnectRequest& r);
    void claimLink(HalfOpenLinks::Link& link, const NetAddress& from, const ConnectRequest& r);
    // Whether the datagram was sent to a broadcast address of this machine's networks.
    static bool isSearch(const Packet& p);
    // What the shares say of an answer to `to` now (a challenge, or another answer); a withheld one
    // is counted and written.
    AnswerShares::Verdict admitAnswer(const NetAddress& to, bool bChallenge);
    // The same of an accept.
    AnswerShares::Verdict admitAccept(const NetAddress& to);
    void noteWithheld(AnswerShares::Verdict verdict, const NetAddress& to, const NetConnection& via);
    void writeInputLine(const char* function, bool bConsole, const UString& message, int64_t held) const;
    // A game log line on the console: role tag, function, message.
    void consoleLine(const char* function, const UString& message) const;
    // The special datagram being built, opened with the marker and the type; one packet for all of
    // them, large enough for the longest (a refusal), since each is sent as soon as it is built.
    Packet& startSpecial(uint32_t type);
    Packet specialPacket{PACKET_NETWORK, Packet::BUFFERSIZE + 16};
    // Sends a built special datagram once, through `via`, or else back through the endpoint being
    // read (or the network endpoint).
    void sendSpecial(Packet& p, const NetAddress& to, NetConnection* via = nullptr);
    // Sends an answer that the shares let go: one to a neighbour not yet resolved at once, counted as
    // waiting for the address only when the system took it; `bSoon`: others with the take-in's
    // answers at its end.
    void sendAnswer(Packet& p, const NetAddress& to, AnswerShares::Verdict verdict, bool bSoon);
    // A challenge with the token, and in the proof's place `proofField`, to `to`.
    void sendChallengeTo(const NetAddress& to, uint64_t token, uint64_t proofField, AnswerShares::Verdict verdict);
    // The endpoint whose datagrams are being read; null outside receiveDatagrams. Addresses are
    // compared only among the nodes of that endpoint, since each endpoint numbers its own.
    NetConnection* receiving = nullptr;
    // Whether the datagram being read came to the own player's endpoint: this program's own, where
    // nothing arrives from outside, so that no allowance or share applies to it.
    bool isReceivingOwnPlayer() const { return receiving && receiving == localConnection; }
    bool isReceivingFrom(const Node* node) const;
    // A connect request to the address with the token, and our proof for the address (the one the
    // token's challenge answered, while it is ours still).
    void sendRequestTo(const NetAddress& to, uint64_t token);
    // The special datagrams by type, read past the type.
    void serviceConnectRequest(Packet* p, const NetAddress& from);
    void serviceAccept(Packet* p, const NetAddress& from);
    void serviceRefusal(Packet* p, const NetAddress& from);
    void serviceNotify(Packet* p, const NetAddress& from);
    void serviceChallenge(Packet* p, const NetAddress& from);
    // A u64 as the handshake writes it: two u32, low first.
    static void writeU64(Packet& p, uint64_t value);
    static uint64_t readU64(Packet& p);
    // The refusal for a version other than ours; empty when the version is ours. `bWeAsk`: this
    // host is the server, and the text is the requester's.
    UString versionMismatch(double version, bool bWeAsk) const;
    bool isOurVersion(double version) const;
    // Summaries of the input lines held back whose second is over.
    void flushInputLines();
    // Whether a handshake answer may be taken from `from`.
    bool isAnswerFromServer(const NetAddress& from) const;
    // onFailure with the text, cleaned, once a second at most: while a client looks for its game
    // on the broadcast address, each game it asked may answer, as often as it likes.
    void failure(const UString& text);
    void dropMessagesOf(Node* node);
    // onDisconnect with the node's link end, then the node and its waiting messages go.
    void endLink(Node* node, int32_t linkEnd);
    // Drops a peer with a line, telling it first when `bNotify`.
    void dropPeer(Node* node, const UString& reason, int32_t linkEnd = LINK_CLOSED, bool bNotify = true);
    // The same within a service; between two, the node keeps the reason and goes at the next one.
    void dropPeerAtService(Node* node, const UString& reason);
    // Whether a datagram that comes between two services must wait for the next: it may open or end
    // a link, or reach a hook (a connect request with a valid token, an answer with our proof from
    // the server this client asked, a disconnect notify with a peer's key from its address and port,
    // a half-open link's first datagram, a datagram of a peer that goes at the service). Those wait
    // in `held` (beyond its bounds, a link's datagrams MAX_HELD_PER_LINK and its own notify one;
    // more are dropped, counted and written once a second), so that links open and end, and hooks
    // run, in services only, as the roles expect. Everything else is taken at once: nothing it does
    // calls a hook, and junk takes no place from the joins and leaves that wait. Reads the datagram
    // and leaves it to be read again; the kind it waits as, none when it is taken at once.
    std::optional<HeldDatagrams::Kind> waitsForService(Packet& p);
    // Whether a datagram of the kind from `from` may wait for the service (`token`: a request's token
    // by broadcast, which waits in a place of its own); takes its place when so.
    bool hasHeldPlace(const NetAddress& from, HeldDatagrams::Kind kind, uint64_t token);
    void hold(const Packet& p, NetConnection* via, HeldDatagrams::Kind kind, uint64_t token);
    // A datagram that found no place, or lost its place, is counted and written.
    void noteHeldDropped(const NetAddress& from);
    HeldDatagrams held;
    bool bServicing = false;
    // The link a normal datagram from `from` with `key` counts for: an open link's, or the half-open
    // link it opens (where the link finds no place, it is refused or waits: `bTaken`, and null).
    Node* linkHeardWith(const NetAddress& from, uint32_t key, bool& bTaken);
    // A normal datagram that counts for no link is counted and written: a peer's key from elsewhere,
    // a wrong key from a link's address and port, or junk.
    void noteNoLink(const NetAddress& from, uint32_t key);
    // The entries of a normal datagram of the node's link after its header: resend requests and
    // blocks.
    void readEntries(Packet& p, Node* node, const NetAddress& from);
    // The half-open link of the address whose claim's key is `key`; null when there is none.
    HalfOpenLinks::Link* findHalfOpen(const NetAddress& from, uint32_t key);
    // The peer of a half-open link has been heard with `key`, its claim's: the link takes its place,
    // opens under that claim's name and the host's onConnect runs; or, where there is no room for
    // it now, its peer is refused. The new node, or null.
    Node* openLink(HalfOpenLinks::Link& link, uint32_t key);
    // The links whose time to open is over end.
    void endHalfOpenLinksOutOfTime();
    // A client's server has been heard on the link it took the accept of: it is connected.
    void confirmServer(Node* node);
    // The name of a new link: the requested one, shown as it shows, "Anonymous" for one that shows
    // nothing, and numbered where another link (bar `self`) shows the same.
    UString linkName(const UString& requested, const Node* self) const;
    void malformed(const NetAddress& from);

    // The client's side of the handshake: its proofs, the games that answered with them, and the
    // addresses a search asks straight (NetHostSearch.cpp).
public:
    // The game that answered this client with its proof and was heard last; false when none did.
    bool foundGame(NetAddress& game) const;
    // The token a request to `to` carries: the last that `to` sent with our proof, else 0.
    uint64_t tokenFor(const NetAddress& to) const;
    // The proof a request to `to` carries in the given PROOF_WINDOW: never 0.
    uint64_t proofFor(const NetAddress& to, int64_t window) const;
    // Our proof that an answer from `from` carries, made for a request this client sent there lately,
    // or (a challenge by broadcast, `token` not 0) under which it carries that token's tag; 0 when
    // it carries none of ours. `windows`: how many windows back the proof may have been made.
    uint64_t provenBy(uint64_t proof, const NetAddress& from, uint64_t token = 0,
                      int32_t windows = PROOF_WINDOWS_TAKEN) const;
    // A challenge that answered our request of `proof`: the game keeps its token (found, if it was
    // not); true when the token is new and the game is to be asked again at once.
    bool keepProvenToken(const NetAddress& game, uint64_t token, uint64_t proof = 0);

private:
    FoundGames foundGames;
    // When an accept of another product was last refused; below 0 before the first.
    double lastProductRefusal = -1.0;
    // A client's key of its proofs, drawn from the system's secure generator as it is made.
    SipHashKey proofKey;
    // The addresses that answered a search's broadcasts, asked straight a few a round.
    SearchSweep sweep;
    // The proof an answer carries back (its last eight bytes; 0 when too short); whether it is ours.
    static uint64_t answerProof(const Packet& p);
    bool carriesProof(const Packet& p, const NetAddress& from) const;
    // An answer without our proof is dropped, counted and written (once a second).
    void unproven(const NetAddress& from);
    // Requests to the games found and to the addresses the sweep names for this round (those that
    // do not leave at once only while the send buffer has room), before the search's broadcast.
    void askStraight();
    // Whether a request may go straight to an address that has not proved itself: while the send
    // buffer has room, or when it leaves at once; counts and writes the request withheld when not.
    bool mayAskUnproven(const NetAddress& to);
};
