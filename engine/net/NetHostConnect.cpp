// The datagram host's handshake as a server: connect requests and their tokens, challenges (by
// broadcast too), the claims on half-open links, accepts, refusals and disconnect notifies, and
// what the shares of answers withhold. Who may take a slot is in NetHostSlots.cpp; the client's
// side is in NetHostSearch.cpp.
#include "engine/net/NetHost.h"

#include "engine/core/system/Log.h"
#include "engine/core/text/ReceivedText.h"
#include "engine/language/Language.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetSecret.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"

#include <cmath>

namespace
{

int64_t windowOf(double time, double window)
{
    return static_cast<int64_t>(std::floor(time / window));
}

} // namespace

void NetHost::writeU64(Packet& p, uint64_t value)
{
    uint32_t low = static_cast<uint32_t>(value), high = static_cast<uint32_t>(value >> 32);
    p.doInt32(low);
    p.doInt32(high);
}

uint64_t NetHost::readU64(Packet& p)
{
    uint32_t low = 0, high = 0;
    p.doInt32(low);
    p.doInt32(high);
    return static_cast<uint64_t>(high) << 32 | low;
}

void NetHost::serviceInPacketSpecial(Packet* p)
{
    const NetAddress from(p->address);
    // The marker alone, or a type no peer sends, is junk like any other: counted and written.
    if (!p->hasBytesLeft(4)) return malformed(from);
    uint32_t type = 0;
    p->doInt32(type);
    if (type > CHALLENGE) return malformed(from);

    switch (type) {
    case CONNECT_REQUEST:
        return serviceConnectRequest(p, from);
    case ACCEPT:
        return serviceAccept(p, from);
    case REFUSAL:
        return serviceRefusal(p, from);
    case DISCONNECT_NOTIFY:
        return serviceNotify(p, from);
    case CHALLENGE:
        return serviceChallenge(p, from);
    default:
        return;
    }
}

void NetHost::serviceNotify(Packet* p, const NetAddress& from)
{
    if (!p->hasBytesLeft(4)) return malformed(from);
    uint32_t id = 0;
    p->doInt32(id);
    // Only the other end of the link may end it: the notify must come from the peer's address and
    // port, which anyone may forge, and carry the peer's key on this link, which only the two ends
    // know (each link has its own, and neither the game nor another link shows it).
    Node* node = findNodeByAddress(from);
    if (!node) {
        ++refusedNotifies;
        if (findNodeFrom(id, nullptr)) ++foreignDatagrams;
        inputLine(LINE_FOREIGN_NOTIFY, HANDSHAKE, false,
                  [&] { return formatString(u"Ignored a DISCONNECT notify from %s", from.toString().c_str()); });
        return;
    }
    if (!node->hasKey(id)) {
        ++refusedNotifies;
        inputLine(LINE_WRONG_LINK_NOTIFY, HANDSHAKE, false, [&] {
            return formatString(u"Ignored a DISCONNECT notify from %s: not that link's key", from.toString().c_str());
        });
        return;
    }
    inputLine(
        LINE_DISCONNECT, HANDSHAKE, false,
        formatString(u"%s: New DISCONNECT notify from %s", bServer ? u"SERVER" : u"CLIENT", from.toString().c_str()));
    // Older peers send the id alone; a reason this host does not know is a plain drop.
    uint8_t reason = NOTIFY_LEFT;
    if (p->hasBytesLeft(1)) p->doBytes(&reason, 1);
    endLink(node, reason == NOTIFY_LEFT ? LINK_PEER_LEFT : LINK_PEER_DROPPED);
}

bool NetHost::isOurVersion(double version) const
{
    // Both sides send float32: ours is compared as it travels.
    return std::isfinite(version) && static_cast<float>(version) == static_cast<float>(versionNumber);
}

UString NetHost::versionMismatch(double version, bool bWeAsk) const
{
    if (isOurVersion(version)) return UString();
    if (!std::isfinite(version)) return text(STR_ERRORINCOMPATIBLEGAME, u"Incompatible game.");
    const UString oursText = formatString(u"%.2lf", versionNumber);
    if (bWeAsk == (version < versionNumber)) {
        UString format = text(STR_ERRORMINVERSIONCLIENT, u"You need at least version %s of the game (you have %.2lf).");
        return formatString(format.c_str(), (bWeAsk ? oursText : formatString(u"%.2lf", version)).c_str(),
                            bWeAsk ? version : versionNumber);
    }
    UString format = text(STR_ERRORMINVERSIONSERVER, u"Server must be at least version %s of the game (it's %.2lf).");
    return formatString(format.c_str(), (bWeAsk ? formatString(u"%.2lf", version) : oursText).c_str(),
                        bWeAsk ? versionNumber : version);
}

bool NetHost::readRequest(Packet& p)
{
    ConnectRequest& r = request;
    p.doUString(r.product, MAX_PRODUCT_LENGTH);
    p.doFloat32(r.version);
    p.doUString(r.name, MAX_NAME_LENGTH);
    if (p.hasReadError()) return false;
    // Peers that came before the challenge end after the name: token 0, and they are challenged.
    // Those that came before proofs end after the token: their answers carry proof 0.
    r.token = p.hasBytesLeft(8) ? readU64(p) : 0;
    r.proof = p.hasBytesLeft(8) ? readU64(p) : 0;
    r.kind = tokenKind(r.token, NetAddress(p.address), r.proof);
    return true;
}

void NetHost::serviceConnectRequest(Packet* p, const NetAddress& from)
{
    if (!bServer) return;
    // A request the take-in has read already is not read again.
    if (parsedRequest != p && !readRequest(*p)) return malformed(from);
    parsedRequest = nullptr;
    const ConnectRequest& r = request;
    const Earned earns = earned(r, from);
    if (!earns.bAnswered) return challengeRequest(*p, from, r);
    // A sender that proved itself gets a few answers a second, however often, and from however many
    // of its ports, it asks.
    if (!isWithinAnswerAllowance(from, earns.allowance)) return;
    // Each line's text is made only when it is written.
    const auto about = [&from](const char16_t* format) {
        return [format, &from] { return formatString(format, from.toString().c_str()); };
    };
    inputLine(LINE_CONNECT_ATTEMPT, HANDSHAKE, true, about(u"New Connect attempt from %s"));
    Node* known = findNodeByAddress(from);
    // A peer that talks never asks again: a request from a talking link's own port is a duplicate or
    // late, one from a silent link's own port a copy that lost its game and was started again there
    // (which only a requester proven there can show).
    if (known && (engineTime() - known->lastHeard < REPLACEABLE_SILENCE || !earns.bProvenThere)) {
        inputLine(LINE_KNOWN_ADDRESS, HANDSHAKE, true, about(u"%s already exists"));
        return;
    }
    if (r.product.find(productString) == UString::npos) {
        inputLine(LINE_INCOMPATIBLE, HANDSHAKE, false, about(u"Incompatible game from %s"));
        return refuseRequest(from, text(STR_ERRORINCOMPATIBLEGAME, u"Incompatible game."), r.proof);
    }
    if (!isOurVersion(r.version)) {
        inputLine(LINE_INCOMPATIBLE, HANDSHAKE, false, about(u"Other version from %s"));
        return refuseRequest(from, versionMismatch(r.version, true), r.proof);
    }
    if (HalfOpenLinks::Link* link = halfOpen.find(from, receiving ? receiving : connection))
        return claimLink(*link, from, r);
    // A copy started again on its old link's port: whoever held that link is gone, and a notify there
    // would reach only the newcomer.
    if (known) dropPeer(known, u"silent, and its port asks to join again", LINK_LOST, false);
    const Room room = makeRoomFor(from, earns.bProvenThere);
    if (room != Room::FREE) return refuseFor(room, from, r.proof);
    acceptRequest(from, r);
}

void NetHost::refuseFor(Room room, const NetAddress& from, uint64_t proof)
{
    const auto about = [&from](const char16_t* format) {
        return [format, &from] { return formatString(format, from.toString().c_str()); };
    };
    switch (room) {
    case Room::ADDRESS_TAKEN:
        inputLine(LINE_ADDRESS_TAKEN, HANDSHAKE, true, about(u"Refusing %s: its address holds all the slots it may"));
        return refuseRequest(from, ADDRESS_TAKEN_TEXT, proof);
    case Room::FULL:
        inputLine(LINE_FULL, HANDSHAKE, true, about(u"Sending FULL to %s"));
        return refuseRequest(from, text(STR_ERRORSERVERISFULL, u"Server is full."), proof);
    case Room::MAY_COME: {
        // Challenged again with its proof, so that a search knows the game is there: it asks again,
        // and gets in once the silent link gives way.
        const AnswerShares::Verdict verdict = admitAnswer(from, false);
        if (!AnswerShares::isSent(verdict)) return;
        ++repliesAwaitingPlace;
        inputLine(LINE_AWAITING_PLACE, HANDSHAKE, false,
                  about(u"Challenging %s again: a silent link may yet give way its place"));
        return sendChallenge(from, proof, verdict);
    }
    case Room::FREE:
        return;
    }
}

void NetHost::challengeRequest(const Packet& p, const NetAddress& from, const ConnectRequest& r)
{
    // A challenge is no larger than the smallest request that gets one, so that nobody can use this
    // host to send more at a forged address than was sent to it. It spends no allowance: whatever a
    // stranger sends, a newcomer's request gets its challenge.
    if (p.getLength() < CHALLENGE_SIZE) return;
    const AnswerShares::Verdict verdict = admitAnswer(from, true);
    if (verdict == AnswerShares::WITHHELD_UNRESOLVED) return broadcastChallenge(from, isSearch(p), r.proof);
    if (!AnswerShares::isSent(verdict)) return;
    inputLine(LINE_CHALLENGE, HANDSHAKE, false,
              [&] { return formatString(u"Challenging a connect request from %s", from.toString().c_str()); });
    sendChallenge(from, r.proof, verdict);
}

bool NetHost::isWithinAnswerAllowance(const NetAddress& from, const Requester& requester)
{
    if (isReceivingOwnPlayer()) return true;
    if (proven.admit(requester, engineTime())) return true;
    ++repliesOverBudget;
    inputLine(LINE_OVER_BUDGET, HANDSHAKE, false, [&] {
        return formatString(u"Left a connect request from %s unanswered: it had its share of answers",
                            from.toString().c_str());
    });
    return false;
}

NetHost::Earned NetHost::earned(const ConnectRequest& r, const NetAddress& from)
{
    switch (r.kind) {
    case TokenKind::STRAIGHT:
        return {true, true, Requester::sender(from), HeldDatagrams::REQUEST};
    case TokenKind::PUBLIC:
        return {true, false, Requester::token(r.token), HeldDatagrams::PUBLIC_TOKEN};
    case TokenKind::NONE:
        break;
    }
    return {};
}

void NetHost::refuseRequest(const NetAddress& from, const UString& reason, uint64_t proof)
{
    const AnswerShares::Verdict verdict = admitAnswer(from, false);
    if (AnswerShares::isSent(verdict)) sendRefusal(from, reason, proof, verdict);
}

AnswerShares::Verdict NetHost::admitAnswer(const NetAddress& to, bool bChallenge)
{
    NetConnection* via = receiving ? receiving : connection;
    if (isReceivingOwnPlayer() || !via) return AnswerShares::SEND;
    const double now = engineTime();
    const AnswerShares::Verdict verdict = bChallenge ? shares.challenge(to, *via, now) : shares.answer(to, *via, now);
    if (!AnswerShares::isSent(verdict)) noteWithheld(verdict, to, *via);
    return verdict;
}

AnswerShares::Verdict NetHost::admitAccept(const NetAddress& to)
{
    NetConnection* via = receiving ? receiving : connection;
    if (isReceivingOwnPlayer() || !via) return AnswerShares::SEND;
    const AnswerShares::Verdict verdict = shares.accept(to, *via, engineTime());
    if (!AnswerShares::isSent(verdict)) noteWithheld(verdict, to, *via);
    return verdict;
}

void NetHost::noteWithheld(AnswerShares::Verdict verdict, const NetAddress& to, const NetConnection& via)
{
    static const char* const WITHHELD = "NetHost::admitAnswer";
    switch (verdict) {
    case AnswerShares::WITHHELD_ROUTED:
    case AnswerShares::WITHHELD_MACHINE:
        ++repliesDeferred;
        inputLine(LINE_ROUTED_SHARE, WITHHELD, false, [&] {
            return formatString(u"Left a connect request from %s unanswered: requests from %s had their share of "
                                u"this take-in",
                                to.toString().c_str(),
                                verdict == AnswerShares::WITHHELD_ROUTED ? u"behind a router" : u"this machine");
        });
        return;
    case AnswerShares::WITHHELD_ADDRESS:
        ++repliesOverAddressShare;
        inputLine(LINE_ADDRESS_SHARE, WITHHELD, false, [&] {
            return formatString(u"Left a connect request from %s unanswered: its address had its share of this "
                                u"take-in",
                                to.toString().c_str());
        });
        return;
    case AnswerShares::WITHHELD_UNRESOLVED:
        ++repliesWithheld;
        inputLine(LINE_SEND_QUEUE, WITHHELD, false, [&] {
            return formatString(u"Left a connect request from %s unanswered: %d answers wait for neighbours' "
                                u"addresses, and the send buffer holds %d bytes",
                                to.toString().c_str(), int(shares.waitingForAddresses(engineTime())),
                                int(via.queuedSendBytes()));
        });
        return;
    case AnswerShares::SEND:
    case AnswerShares::SEND_AWAITING_ADDRESS:
        return;
    }
}

Packet& NetHost::startSpecial(uint32_t type)
{
    Packet& p = specialPacket;
    p.resetToWrite();
    uint32_t marker = MARKER;
    p.doInt32(marker);
    p.doInt32(type);
    return p;
}

void NetHost::sendSpecial(Packet& p, const NetAddress& to, NetConnection* via)
{
    // An answer goes back through the endpoint its question came in on.
    if (!via) via = receiving ? receiving : connection;
    if (via) via->sendRaw(p, to);
}

void NetHost::sendChallenge(const NetAddress& to, uint64_t proof, AnswerShares::Verdict verdict)
{
    sendChallengeTo(to, connectToken(to, windowOf(engineTime(), TOKEN_WINDOW)), proof, verdict);
}

void NetHost::sendChallengeTo(const NetAddress& to, uint64_t token, uint64_t proofField, AnswerShares::Verdict verdict)
{
    Packet& p = startSpecial(CHALLENGE);
    writeU64(p, token);
    writeU64(p, proofField);
    ++challengesSent;
    // A take-in's challenges leave together at its end, in a few system calls.
    sendAnswer(p, to, verdict, true);
}

void NetHost::sendAnswer(Packet& p, const NetAddress& to, AnswerShares::Verdict verdict, bool bSoon)
{
    NetConnection* via = receiving ? receiving : connection;
    if (!via) return;
    if (verdict == AnswerShares::SEND_AWAITING_ADDRESS) {
        // It waits in the send buffer while the system asks for the address, and only then: one that
        // the system refused (its table of neighbours full, its buffer) is not waiting, and the
        // sender's next request is answered.
        if (via->sendRaw(p, to)) shares.waits(to, engineTime());
    } else if (bSoon && receiving) {
        receiving->sendSoon(p, to);
    } else {
        via->sendRaw(p, to);
    }
}

bool NetHost::isSearch(const Packet& p)
{
    return p.destination != 0 && (p.destination >> 28) != 0xE &&
           ZeqNetwork::isBroadcastOrMulticast(NetAddress(p.destination, 0), ZeqNetwork::engineInterfaces());
}

void NetHost::broadcastChallenge(const NetAddress& requester, bool bSearch, uint64_t proof)
{
    // The requester's address is one the host's machine has not resolved while as many answers as
    // may wait for such addresses do (a flood forged from the network's unused addresses, say): its
    // challenge goes by broadcast on its network, where no address needs resolving, once a second
    // for each address and a few a take-in at most. Its machine then asks this host with the token,
    // the accept that follows resolves its address, and the rest of the handshake leaves at once.
    const uint32_t broadcast = ZeqNetwork::linkBroadcast(requester, ZeqNetwork::engineInterfaces());
    if (broadcast == 0 || !broadcasts.admit(requester, engineTime(), bSearch)) return;
    ++broadcastChallenges;
    inputLine(LINE_BROADCAST_CHALLENGE, "NetHost::broadcastChallenge", false, [&] {
        return formatString(u"Challenging a request from %s by broadcast: its address is not resolved",
                            requester.toString().c_str());
    });
    // Every machine of the network sees it: its token opens only a request with the requester's
    // proof (a search's, which carries none, only names this game to ask straight: the first request
    // from the search's port has the search's turn), and it shows no proof, only what the requester
    // alone can tell from its own.
    const uint64_t token = publicToken(requester, windowOf(engineTime(), TOKEN_WINDOW), proof);
    sendChallengeTo(NetAddress(broadcast, requester.hostPort()), token, tokenTag(proof, token), AnswerShares::SEND);
}

uint64_t NetHost::connectToken(const NetAddress& address, int64_t window)
{
    const uint64_t token = hashEndpoint(netSecretKey(), address, window) & ~uint64_t(1);
    return token != 0 ? token : 2;
}

uint64_t NetHost::publicToken(const NetAddress& address, int64_t window, uint64_t proof)
{
    return hashEndpoint(netSecretKey(), address, window, proof) | 1;
}

NetHost::TokenKind NetHost::tokenKind(uint64_t token, const NetAddress& from, uint64_t proof)
{
    if (token == 0) return TokenKind::NONE;
    const bool bPublic = (token & 1) != 0;
    // A search's broadcast carries no proof: whatever answers it names a game, and opens nothing.
    if (bPublic && proof == 0) return TokenKind::NONE;
    const int64_t window = windowOf(engineTime(), TOKEN_WINDOW);
    for (const int64_t w : {window, window - 1}) {
        if (token == (bPublic ? publicToken(from, w, proof) : connectToken(from, w)))
            return bPublic ? TokenKind::PUBLIC : TokenKind::STRAIGHT;
    }
    return TokenKind::NONE;
}

void NetHost::sendAccept(const HalfOpenLinks::Link& link, uint32_t peerKey, uint64_t proof)
{
    Packet& p = startSpecial(ACCEPT);
    UString product = productString.substr(0, MAX_PRODUCT_LENGTH);
    double version = versionNumber;
    uint32_t serverKey = link.serverKey, clientId = link.clientId;
    p.doUString(product);
    p.doFloat32(version);
    p.doInt32(serverKey);
    p.doInt32(peerKey);
    p.doInt32(clientId);
    writeU64(p, proof);
    sendSpecial(p, link.address, link.via ? link.via : connection);
}

void NetHost::sendRefusal(const NetAddress& to, const UString& reason, uint64_t proof, AnswerShares::Verdict verdict)
{
    Packet& p = startSpecial(REFUSAL);
    UString t = reason.substr(0, MAX_REFUSAL_LENGTH);
    p.doUString(t);
    writeU64(p, proof);
    sendAnswer(p, to, verdict, false);
}

void NetHost::sendDisconnectNotify(Node* node, uint8_t reason)
{
    sendNotify(node->address, node->localKey, reason, linkConnection(node));
}

void NetHost::sendNotify(const NetAddress& to, uint32_t key, uint8_t reason, NetConnection* via)
{
    Packet& p = startSpecial(DISCONNECT_NOTIFY);
    p.doInt32(key);
    p.doBytes(&reason, 1);
    sendSpecial(p, to, via);
}

Node* NetHost::createNode(const Packet& p, const UString& requestedName)
{
    flush();
    auto* node = new Node(this);
    nodes.addChild(node);
    node->address = NetAddress(p.address);
    node->via = receiving ? receiving : connection;
    node->name = linkName(requestedName, node);
    return node;
}

UString NetHost::linkName(const UString& requested, const Node* self) const
{
    // A name that shows nothing is no name: the peer is "Anonymous".
    UString name = stripControlCharacters(requested);
    trimBlankLooking(name);
    const UString base = shownForm(name).empty() ? UString(u"Anonymous") : name;
    UString candidate;
    for (int i = 0; i < 16; ++i) {
        candidate = i == 0 ? base : base + formatString(u"-%d", i);
        if (!isNameInUse(candidate, self)) break;
    }
    return candidate;
}

bool NetHost::isNameInUse(const UString& name, const Node* self) const
{
    // Names are told apart as they show: one that differs from another only by invisible characters
    // would put the same name on every screen.
    const UString shown = shownForm(name);
    for (BasicLink* it = nodes.firstChild; it; it = it->next)
        if (it != self && shownForm(static_cast<Node*>(it)->name) == shown) return true;
    return false;
}
