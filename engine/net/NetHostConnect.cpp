// The datagram host's handshake: connect requests and their tokens, challenges (by broadcast too),
// accepts, refusals and disconnect notifies, and what the shares of answers refuse. Who may take a
// slot is in NetHostSlots.cpp.
#include "engine/net/NetHost.h"

#include "engine/core/system/Log.h"
#include "engine/core/text/ReceivedText.h"
#include "engine/language/Language.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetSecret.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"

#include <algorithm>
#include <cmath>

namespace
{

void writeToken(Packet& p, uint64_t token)
{
    uint32_t low = static_cast<uint32_t>(token), high = static_cast<uint32_t>(token >> 32);
    p.doInt32(low);
    p.doInt32(high);
}

uint64_t readToken(Packet& p)
{
    uint32_t low = 0, high = 0;
    p.doInt32(low);
    p.doInt32(high);
    return static_cast<uint64_t>(high) << 32 | low;
}

} // namespace

bool NetHost::isAnswerFromServer(const NetAddress& from) const
{
    if (bServer || !bHasServerAddress || nodes.firstChild) return false;
    return serverAddress.isBroadcast() || from == serverAddress;
}

void NetHost::serviceInPacketSpecial(Packet* p)
{
    static const char* const FUNCTION = "NetHost::serviceInPacketSpecial";
    const NetAddress from(p->address);
    // The marker alone, or a type no peer sends, is junk like any other: counted and written.
    if (!p->hasBytesLeft(4)) return malformed(from);
    uint32_t type = 0;
    p->doInt32(type);
    if (type > CHALLENGE) return malformed(from);

    switch (type) {
    case CONNECT_REQUEST:
        serviceConnectRequest(p, from);
        return;
    case ACCEPT:
        serviceAccept(p, from);
        return;
    case REFUSAL: {
        if (bServer || !isAnswerFromServer(from)) return;
        if (!carriesProof(*p, from)) return unproven(from);
        UString reason;
        p->doUString(reason);
        if (p->hasReadError() || !p->hasBytesLeft(8)) return malformed(from);
        if (reason.size() > static_cast<size_t>(MAX_REFUSAL_LENGTH)) reason.resize(MAX_REFUSAL_LENGTH);
        ++refusalsTaken;
        lastRefusal = reason;
        failure(reason);
        return;
    }
    case DISCONNECT_NOTIFY: {
        if (!p->hasBytesLeft(4)) return malformed(from);
        uint32_t id = 0;
        p->doInt32(id);
        // Only the other end of the link may end it: the notify must come from the peer's address
        // and port, which anyone may forge, and carry the peer's key on this link, which only the
        // two ends know (each link has its own, and neither the game nor another link shows it).
        Node* node = findNodeByAddress(from);
        if (!node) {
            ++refusedNotifies;
            if (findNodeFrom(id, nullptr)) ++foreignDatagrams;
            inputLine(LINE_FOREIGN_NOTIFY, FUNCTION, false,
                      [&] { return formatString(u"Ignored a DISCONNECT notify from %s", from.toString().c_str()); });
            return;
        }
        if (id != node->peerKey) {
            ++refusedNotifies;
            inputLine(LINE_WRONG_LINK_NOTIFY, FUNCTION, false, [&] {
                return formatString(u"Ignored a DISCONNECT notify from %s: not that link's key",
                                    from.toString().c_str());
            });
            return;
        }
        inputLine(LINE_DISCONNECT, FUNCTION, false,
                  formatString(u"%s: New DISCONNECT notify from %s", bServer ? u"SERVER" : u"CLIENT",
                               from.toString().c_str()));
        // Older peers send the id alone; a reason this host does not know is a plain drop.
        uint8_t reason = NOTIFY_LEFT;
        if (p->hasBytesLeft(1)) p->doBytes(&reason, 1);
        endLink(node, reason == NOTIFY_LEFT ? LINK_PEER_LEFT : LINK_PEER_DROPPED);
        return;
    }
    case CHALLENGE: {
        if (bServer || !isAnswerFromServer(from)) return;
        if (!p->hasBytesLeft(8)) return malformed(from);
        const uint64_t token = readToken(*p);
        if (token == 0) return malformed(from);
        // With our proof, or by broadcast with its token's tag under our proof, it answers our
        // request to that game.
        if (isProven(answerProof(*p), from, token)) {
            inputLine(LINE_TOKEN, FUNCTION, false, formatString(u"Challenge from %s", from.toString().c_str()));
            if (keepProvenToken(from, token)) sendRequestTo(from, token);
            return;
        }
        // Without it, it may be anyone's, in anyone's name: an answer to a broadcast only names an
        // address to ask straight.
        if (!serverAddress.isBroadcast()) return unproven(from);
        if (findFoundGame(from)) return;
        inputLine(LINE_SEARCH_ANSWER, FUNCTION, false,
                  [&] { return formatString(u"%s answered our search; asking it straight", from.toString().c_str()); });
        sweep.heard(from, token);
        return;
    }
    default:
        return;
    }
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

void NetHost::serviceConnectRequest(Packet* p, const NetAddress& from)
{
    static const char* const FUNCTION = "NetHost::serviceInPacketSpecial";
    if (!bServer) return;
    // Read into the host's own strings, which keep their storage: a flood of requests costs no
    // allocation per datagram.
    UString& product = requestProduct;
    UString& name = requestName;
    // A request the take-in has read already is not read again.
    if (parsedRequest != p && !readConnectRequest(*p, product, requestVersion, name, requestToken, requestProof))
        return malformed(from);
    parsedRequest = nullptr;
    const double version = requestVersion;
    const uint64_t token = requestToken;
    const uint64_t proof = requestProof;

    if (!isValidConnectToken(token, from)) {
        // A challenge is no larger than the smallest request that gets one, so that nobody can use
        // this host to send more at a forged address than was sent to it. It spends no allowance:
        // whatever a stranger sends, a newcomer's request gets its challenge.
        if (p->getLength() < CHALLENGE_SIZE) return;
        if (mayChallenge(from)) {
            inputLine(LINE_CHALLENGE, FUNCTION, false,
                      [&] { return formatString(u"Challenging a connect request from %s", from.toString().c_str()); });
            sendChallenge(from, proof);
        } else if (bWithheldForNeighbour) {
            broadcastChallenge(from, cameByBroadcast(*p), proof);
        }
        return;
    }
    // An address that proved itself gets a few answers a second, however often, and from however many
    // of its ports, it asks.
    if (!isWithinAnswerAllowance(from)) return;
    // Each line's text is made only when it is written.
    const auto about = [&from](const char16_t* format) {
        return [format, &from] { return formatString(format, from.toString().c_str()); };
    };
    inputLine(LINE_CONNECT_ATTEMPT, FUNCTION, true, about(u"New Connect attempt from %s"));
    Node* known = findNodeByAddress(from);
    // A peer that talks never asks again: a request from a talking link's own port is a duplicate or
    // late, one from a silent link's own port a copy that lost its game and was started again there.
    const bool bKnownSilent = known && !known->bHalfOpen && engineTime() - known->lastHeard >= REPLACEABLE_SILENCE;
    if (known && !known->bHalfOpen && !bKnownSilent) {
        inputLine(LINE_KNOWN_ADDRESS, FUNCTION, true, about(u"%s already exists"));
        return;
    }
    if (product.find(productString) == UString::npos) {
        inputLine(LINE_INCOMPATIBLE, FUNCTION, false, about(u"Incompatible game from %s"));
        if (mayAnswer(from)) sendRefusal(from, text(STR_ERRORINCOMPATIBLEGAME, u"Incompatible game."), proof);
        return;
    }
    if (!isOurVersion(version)) {
        inputLine(LINE_INCOMPATIBLE, FUNCTION, false, about(u"Other version from %s"));
        if (mayAnswer(from)) sendRefusal(from, versionMismatch(version, true), proof);
        return;
    }
    if (known && known->bHalfOpen) {
        // Nothing heard from the peer since its accept: the accept was lost, so it goes again, with
        // the same keys and id. A client that has it after all ignores the second one.
        // The link keeps the time it had to open: a peer that asks again and again opens nothing.
        inputLine(LINE_ACCEPT_AGAIN, FUNCTION, true, about(u"Sending the accept to %s again"));
        sendAccept(known, proof);
        return;
    }
    if (bKnownSilent) {
        // A copy started again on its old link's port: whoever held that link is gone, and a
        // notify there would reach only the newcomer.
        dropPeer(known, u"silent, and its port asks to join again", LINK_LOST, false);
    } else if (isAddressTaken(from) || !hasRoomFor(from)) {
        // A copy whose game died and was started again asks from the address of its old link,
        // which has gone silent: where it would be refused, it takes that link's place instead of
        // waiting for the time-out. Where there is room it joins beside the silent link, which may
        // only be stalled and keeps its time-out.
        if (Node* silent = findSilentLink(from))
            dropPeer(silent, u"silent, and its address asks to join again", LINK_LOST);
    }
    if (isAddressTaken(from)) {
        inputLine(LINE_ADDRESS_TAKEN, FUNCTION, true, about(u"Refusing %s: its address holds all the slots it may"));
        if (mayAnswer(from)) sendRefusal(from, ADDRESS_TAKEN_TEXT, proof);
        return;
    }
    bool bTakesUnopenedPlace = false;
    if (!hasRoomFor(from)) {
        // Links accepted but never opened hold no place against a newcomer for long: the oldest gives
        // way to a request from an address that holds none, which takes such a place a few times a
        // minute at most (AnswerShares::UNOPENED_PLACE_SPACING).
        Node* unopened = findUnopenedLinkToReplace(from);
        bTakesUnopenedPlace = unopened && shares.mayTakeUnopenedPlace(from, engineTime());
        if (bTakesUnopenedPlace) endUnopened(unopened, u"not opened, and a newcomer asks for its place", true);
    }
    if (!hasRoomFor(from) && holdsUnopenedPlace()) {
        // A place that a link not yet opened holds is free, or may be taken, within moments: the
        // requester is not told that the game is full, only challenged again (with its proof, so
        // that a search knows the game is there), and asks again.
        if (mayAnswer(from)) {
            ++repliesAwaitingPlace;
            inputLine(LINE_AWAITING_PLACE, FUNCTION, false,
                      about(u"Challenging %s again: links not yet opened hold the places"));
            sendChallenge(from, proof);
        }
        return;
    }
    if (!hasRoomFor(from)) {
        inputLine(LINE_FULL, FUNCTION, true, about(u"Sending FULL to %s"));
        if (mayAnswer(from)) sendRefusal(from, text(STR_ERRORSERVERISFULL, u"Server is full."), proof);
        return;
    }
    // A name that shows nothing is no name: the peer is "Anonymous".
    name = stripControlCharacters(name);
    trimBlankLooking(name);
    const bool bLogged = inputLine(LINE_ACCEPTING, FUNCTION, true, u"Accepting connection...");
    Node* node = createNode(*p, name);
    node->bHalfOpen = true;
    node->bTookUnopenedPlace = bTakesUnopenedPlace;
    sendAccept(node, proof);
    if (bLogged) consoleLine(FUNCTION, u"Done.");
}

bool NetHost::isWithinAnswerAllowance(const NetAddress& from)
{
    if (isReceivingOwnPlayer() || shares.admitProven(from, engineTime())) return true;
    ++repliesOverBudget;
    inputLine(LINE_OVER_BUDGET, "NetHost::serviceInPacketSpecial", false, [&] {
        return formatString(u"Left a connect request from %s unanswered: it had its share of answers",
                            from.toString().c_str());
    });
    return false;
}

bool NetHost::mayChallenge(const NetAddress& to)
{
    bWithheldForNeighbour = false;
    bAnswerWaits = false;
    NetConnection* via = receiving ? receiving : connection;
    if (isReceivingOwnPlayer() || !via) return true;
    return isAnswered(shares.challenge(to, *via, engineTime()), to, *via);
}

bool NetHost::mayAnswer(const NetAddress& to)
{
    bWithheldForNeighbour = false;
    bAnswerWaits = false;
    NetConnection* via = receiving ? receiving : connection;
    if (isReceivingOwnPlayer() || !via) return true;
    return isAnswered(shares.answer(to, *via, engineTime()), to, *via);
}

bool NetHost::isAnswered(AnswerShares::Verdict verdict, const NetAddress& to, const NetConnection& via)
{
    switch (verdict) {
    case AnswerShares::ANSWER:
        return true;
    case AnswerShares::ANSWER_WAITS:
        bAnswerWaits = true;
        return true;
    case AnswerShares::ROUTED_SHARE:
    case AnswerShares::MACHINE_SHARE:
        ++repliesDeferred;
        inputLine(LINE_ROUTED_SHARE, "NetHost::mayChallenge", false, [&] {
            return formatString(u"Left a connect request from %s unanswered: requests from %s had their share of "
                                u"this take-in",
                                to.toString().c_str(),
                                verdict == AnswerShares::ROUTED_SHARE ? u"behind a router" : u"this machine");
        });
        return false;
    case AnswerShares::ADDRESS_SHARE:
        ++repliesOverAddressShare;
        inputLine(LINE_ADDRESS_SHARE, "NetHost::mayChallenge", false, [&] {
            return formatString(u"Left a connect request from %s unanswered: its address had its share of this "
                                u"take-in",
                                to.toString().c_str());
        });
        return false;
    case AnswerShares::WAITS_FOR_ADDRESS:
        ++repliesWithheld;
        bWithheldForNeighbour = true;
        inputLine(LINE_SEND_QUEUE, "NetHost::mayAnswer", false, [&] {
            return formatString(u"Left a connect request from %s unanswered: %d answers wait for neighbours' "
                                u"addresses, and the send buffer holds %d bytes",
                                to.toString().c_str(), int(shares.waitingForAddresses(engineTime())),
                                int(via.queuedSendBytes()));
        });
        return false;
    }
    return false;
}

bool NetHost::readConnectRequest(Packet& p, UString& product, double& version, UString& name, uint64_t& token,
                                 uint64_t& proof)
{
    p.doUString(product, MAX_PRODUCT_LENGTH);
    p.doFloat32(version);
    p.doUString(name, MAX_NAME_LENGTH);
    if (p.hasReadError()) return false;
    // Peers that came before the challenge end after the name: token 0, and they are challenged.
    // Those that came before proofs end after the token: their answers carry proof 0.
    token = p.hasBytesLeft(8) ? readToken(p) : 0;
    proof = p.hasBytesLeft(8) ? readToken(p) : 0;
    return true;
}

void NetHost::serviceAccept(Packet* p, const NetAddress& from)
{
    static const char* const FUNCTION = "NetHost::serviceInPacketSpecial";
    // Only the server we asked may answer (any game while we search), and only with our proof:
    // anyone else's accept leaves no trace, and is answered with nothing.
    if (bServer || !isAnswerFromServer(from)) return;
    if (!carriesProof(*p, from)) return unproven(from);
    UString product;
    double version = 0.0;
    uint32_t serverKey = 0, ourKey = 0, ourUID = 0;
    p->doUString(product, MAX_PRODUCT_LENGTH);
    p->doFloat32(version);
    p->doInt32(serverKey);
    p->doInt32(ourKey);
    p->doInt32(ourUID);
    if (p->hasReadError() || !p->hasBytesLeft(8)) return malformed(from);
    const UString fromText = from.toString();
    inputLine(LINE_ACCEPTED, FUNCTION, true, formatString(u"Connection acccepted by %s", fromText.c_str()));
    if (isFull()) return;
    if (findNodeByAddress(from)) {
        inputLine(LINE_KNOWN_ADDRESS, FUNCTION, false, formatString(u"%s already exists", fromText.c_str()));
        return;
    }
    if (product.find(productString) == UString::npos) {
        // A game of another product may send its accept as often as it likes: it is told once a
        // second at most.
        const double now = engineTime();
        if (lastProductRefusal < 0.0 || now < lastProductRefusal || now - lastProductRefusal >= 1.0) {
            lastProductRefusal = now;
            sendRefusal(from, text(STR_ERRORINCOMPATIBLEGAME, u"Incompatible game."), 0);
        }
        return;
    }
    // Written so that a version that is not a number is refused too.
    if (!std::isfinite(version) || !(version + 0.001 >= versionNumber)) {
        UString format =
            text(STR_ERRORMINVERSIONSERVER, u"Server must be at least version %s of the game (it's %.2lf).");
        failure(formatString(format.c_str(), formatString(u"%.2lf", versionNumber).c_str(), version));
        return;
    }
    // Our key opens every datagram we send: the marker there would make them all handshakes. Our
    // id names our player in the game, where 0 is nobody yet and the marker no connection.
    if (ourKey == MARKER || ourUID == 0 || ourUID == MARKER) return malformed(from);
    Node* node = createNode(*p, u"ServerPlayer");
    node->nodeUID = 0;
    node->peerKey = serverKey;
    node->localKey = ourKey;
    hostUID = ourUID;
    foundGames.clear();
    onConnect(node);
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

void NetHost::sendConnectRequest(const NetAddress& server)
{
    serverAddress = server;
    bHasServerAddress = true;
    for (FoundGame& g : foundGames)
        g.bAnsweredAtOnce = false;
    // A search asks straight the games that answered it with our proof, each with its own token,
    // and a few of the addresses that answered its broadcasts, before it asks the network again: a
    // broadcast carries no proof and no game's token.
    if (server.isBroadcast()) askStraight();
    sendRequestTo(server, tokenFor(server));
}

void NetHost::sendRequestTo(const NetAddress& to, uint64_t token)
{
    Packet& p = startSpecial(CONNECT_REQUEST);
    // Cut to what a server reads, so that a long name cannot make every request unreadable.
    UString product = productString.substr(0, MAX_PRODUCT_LENGTH);
    UString name = localName.substr(0, MAX_NAME_LENGTH);
    double version = versionNumber;
    p.doUString(product);
    p.doFloat32(version);
    p.doUString(name);
    // Whatever goes to many hosts is seen by all of them: it carries no token and no proof.
    const bool bMany = ZeqNetwork::isBroadcastOrMulticast(to, ZeqNetwork::engineInterfaces());
    writeToken(p, bMany ? 0 : token);
    writeToken(p, bMany ? 0 : proofFor(to, static_cast<int64_t>(std::floor(engineTime() / PROOF_WINDOW))));
    sendSpecial(p, to, connection);
}

void NetHost::sendChallenge(const NetAddress& to, uint64_t proof)
{
    sendChallengeTo(to, to, proof, false);
}

void NetHost::sendChallengeTo(const NetAddress& requester, const NetAddress& to, uint64_t proof, bool bBroadcast)
{
    Packet& p = startSpecial(CHALLENGE);
    const uint64_t token = connectToken(requester, static_cast<int64_t>(std::floor(engineTime() / TOKEN_WINDOW)));
    writeToken(p, token);
    // Every machine of the network sees a challenge by broadcast: it shows no proof, only what the
    // requester alone can tell from its proof.
    writeToken(p, bBroadcast ? tokenTag(proof, token) : proof);
    ++challengesSent;
    // A take-in's challenges leave together at its end, in a few system calls.
    sendAnswer(p, to, true);
}

void NetHost::sendAnswer(Packet& p, const NetAddress& to, bool bSoon)
{
    NetConnection* via = receiving ? receiving : connection;
    if (!via) return;
    if (bAnswerWaits) {
        // It waits in the send buffer while the system asks for the address, and only then: one that
        // the system refused (its table of neighbours full, its buffer) is not waiting, and the
        // sender's next request is answered.
        bAnswerWaits = false;
        if (via->sendRaw(p, to)) shares.waits(to, engineTime());
    } else if (bSoon && receiving) {
        receiving->sendSoon(p, to);
    } else {
        via->sendRaw(p, to);
    }
}

bool NetHost::cameByBroadcast(const Packet& p)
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
    if (broadcast == 0 || !shares.admitBroadcast(requester, engineTime(), bSearch)) return;
    ++broadcastChallenges;
    inputLine(LINE_BROADCAST_CHALLENGE, "NetHost::broadcastChallenge", false, [&] {
        return formatString(u"Challenging a request from %s by broadcast: its address is not resolved",
                            requester.toString().c_str());
    });
    sendChallengeTo(requester, NetAddress(broadcast, requester.hostPort()), proof, true);
}

uint64_t NetHost::connectToken(const NetAddress& address, int64_t window)
{
    return hashEndpoint(netSecretKey(), address, window);
}

bool NetHost::isValidConnectToken(uint64_t token, const NetAddress& from)
{
    if (token == 0) return false;
    const auto window = static_cast<int64_t>(std::floor(engineTime() / TOKEN_WINDOW));
    return token == connectToken(from, window) || token == connectToken(from, window - 1);
}

void NetHost::sendAccept(Node* node, uint64_t proof)
{
    Packet& p = startSpecial(ACCEPT);
    UString product = productString.substr(0, MAX_PRODUCT_LENGTH);
    double version = versionNumber;
    p.doUString(product);
    p.doFloat32(version);
    p.doInt32(node->localKey);
    p.doInt32(node->peerKey);
    p.doInt32(node->nodeUID);
    writeToken(p, proof);
    sendSpecial(p, node->address, linkConnection(node));
}

void NetHost::sendRefusal(const NetAddress& to, const UString& reason, uint64_t proof)
{
    Packet& p = startSpecial(REFUSAL);
    UString t = reason.substr(0, MAX_REFUSAL_LENGTH);
    p.doUString(t);
    writeToken(p, proof);
    sendAnswer(p, to, false);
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
    const UString base = shownForm(requestedName).empty() ? UString(u"Anonymous") : requestedName;
    UString candidate;
    for (int i = 0; i < 16; ++i) {
        candidate = i == 0 ? base : base + formatString(u"-%d", i);
        if (!isNameInUse(candidate)) break;
    }
    node->name = candidate;
    return node;
}

bool NetHost::isNameInUse(const UString& name) const
{
    // Names are told apart as they show: one that differs from another only by invisible characters
    // would put the same name on every screen.
    const UString shown = shownForm(name);
    for (BasicLink* it = nodes.firstChild; it; it = it->next)
        if (shownForm(static_cast<Node*>(it)->name) == shown) return true;
    return false;
}
