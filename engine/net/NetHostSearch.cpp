// The datagram host as a client that looks for its game: the requests it sends and the proofs they
// carry, the games that answered with them, the challenges, accepts and refusals it takes, and the
// addresses a search asks straight, so that nothing a stranger sends passes for a game's answer or
// makes this host send on its behalf.
#include "engine/net/NetHost.h"

#include "engine/core/system/Log.h"
#include "engine/language/Language.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetSecret.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"

#include <cmath>

uint64_t NetHost::proofFor(const NetAddress& to, int64_t window) const
{
    return hashEndpoint(proofKey, to, window);
}

uint64_t NetHost::provenBy(uint64_t proof, const NetAddress& from, uint64_t token, int32_t windows) const
{
    if (proof == 0 || bServer) return 0;
    const auto window = static_cast<int64_t>(std::floor(engineTime() / PROOF_WINDOW));
    for (int64_t w = window; w > window - windows; --w) {
        const uint64_t ours = proofFor(from, w);
        if (proof == ours || (token != 0 && proof == tokenTag(ours, token))) return ours;
    }
    return 0;
}

uint64_t NetHost::tokenFor(const NetAddress& to) const
{
    const FoundGames::Game* game = foundGames.find(to);
    return game ? game->token : 0;
}

bool NetHost::foundGame(NetAddress& game) const
{
    const FoundGames::Game* last = foundGames.lastHeard();
    if (last) game = last->address;
    return last != nullptr;
}

bool NetHost::keepProvenToken(const NetAddress& game, uint64_t token, uint64_t proof)
{
    return foundGames.keep(game, token, proof, engineTime());
}

uint64_t NetHost::answerProof(const Packet& p)
{
    // The proof closes every answer: its last eight bytes, after the marker and the type.
    const int32_t length = p.getLength();
    if (length < 16) return 0;
    uint64_t proof = 0;
    for (int i = 0; i < 8; ++i)
        proof |= static_cast<uint64_t>(p.data()[length - 8 + i]) << (8 * i);
    return proof;
}

bool NetHost::carriesProof(const Packet& p, const NetAddress& from) const
{
    return provenBy(answerProof(p), from) != 0;
}

bool NetHost::isAnswerFromServer(const NetAddress& from) const
{
    if (bServer || !bHasServerAddress) return false;
    // Once a server's accept is taken, only that server answers, and only until it is heard on the
    // link (it may find its game full as the link opens).
    if (const Node* node = firstNode()) return node->bAwaitingServer && from == node->address;
    return serverAddress.isBroadcast() || from == serverAddress;
}

void NetHost::unproven(const NetAddress& from)
{
    ++unprovenAnswers;
    inputLine(LINE_UNPROVEN, HANDSHAKE, false, [&] {
        return formatString(u"Ignored an answer from %s: it answers no request of ours", from.toString().c_str());
    });
}

void NetHost::serviceChallenge(Packet* p, const NetAddress& from)
{
    if (bServer || firstNode() || !isAnswerFromServer(from)) return;
    if (!p->hasBytesLeft(8)) return malformed(from);
    const uint64_t token = readU64(*p);
    if (token == 0) return malformed(from);
    // With our proof, or by broadcast with its token's tag under our proof, it answers our request to
    // that game; a public token opens only a request with that proof again.
    if (const uint64_t ours = provenBy(answerProof(*p), from, token)) {
        inputLine(LINE_TOKEN, HANDSHAKE, false, formatString(u"Challenge from %s", from.toString().c_str()));
        if (keepProvenToken(from, token, ours)) sendRequestTo(from, token);
        return;
    }
    // Without it, it may be anyone's, in anyone's name: an answer to a broadcast only names an
    // address to ask straight.
    if (!serverAddress.isBroadcast()) return unproven(from);
    if (foundGames.find(from)) return;
    inputLine(LINE_SEARCH_ANSWER, HANDSHAKE, false,
              [&] { return formatString(u"%s answered our search; asking it straight", from.toString().c_str()); });
    sweep.heard(from, token);
}

void NetHost::serviceRefusal(Packet* p, const NetAddress& from)
{
    if (bServer || !isAnswerFromServer(from)) return;
    if (!carriesProof(*p, from)) return unproven(from);
    UString reason;
    p->doUString(reason);
    if (p->hasReadError() || !p->hasBytesLeft(8)) return malformed(from);
    if (reason.size() > static_cast<size_t>(MAX_REFUSAL_LENGTH)) reason.resize(MAX_REFUSAL_LENGTH);
    // The server found no room for the link whose accept we took: we are not in its game.
    if (Node* awaiting = firstNode()) {
        hostUID = 0;
        endLink(awaiting, LINK_CLOSED);
    }
    ++refusalsTaken;
    lastRefusal = reason;
    failure(reason);
}

void NetHost::serviceAccept(Packet* p, const NetAddress& from)
{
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
    inputLine(LINE_ACCEPTED, HANDSHAKE, true, formatString(u"Connection acccepted by %s", fromText.c_str()));
    if (isFull()) return;
    if (findNodeByAddress(from)) {
        inputLine(LINE_KNOWN_ADDRESS, HANDSHAKE, false, formatString(u"%s already exists", fromText.c_str()));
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
    // We speak on the link from now on, which opens it at the server, and are connected once the
    // server is heard on it.
    Node* node = createNode(*p, u"ServerPlayer");
    node->nodeUID = 0;
    node->peerKey = serverKey;
    node->localKey = ourKey;
    node->bAwaitingServer = true;
    node->opened = engineTime();
    hostUID = ourUID;
}

void NetHost::sendConnectRequest(const NetAddress& server)
{
    serverAddress = server;
    bHasServerAddress = true;
    foundGames.startRequests();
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
    // A game's token goes with the proof its challenge answered while that proof may still go (one by
    // broadcast opens nothing else), else with this window's.
    const FoundGames::Game* game = foundGames.find(to);
    const uint64_t kept = game && game->token == token ? game->proof : 0;
    const uint64_t proof = kept != 0 && provenBy(kept, to, 0, PROOF_WINDOWS_SENT) == kept
                               ? kept
                               : proofFor(to, static_cast<int64_t>(std::floor(engineTime() / PROOF_WINDOW)));
    writeU64(p, bMany ? 0 : token);
    writeU64(p, bMany ? 0 : proof);
    sendSpecial(p, to, connection);
}

bool NetHost::mayAskUnproven(const NetAddress& to)
{
    // An address that nobody holds keeps a request in the send buffer while the system asks for it:
    // the game's requests must still find room there.
    if (!connection || !connection->isSendQueueCrowded() || ZeqNetwork::engineLeavesAtOnce(to)) return true;
    ++asksWithheld;
    inputLine(LINE_ASK_WITHHELD, "NetHost::askStraight", false, [&] {
        return formatString(u"Did not ask %s this round: the send buffer is crowded", to.toString().c_str());
    });
    return false;
}

void NetHost::askStraight()
{
    for (const FoundGames::Game& g : foundGames.all())
        sendRequestTo(g.address, g.token);
    SearchSweep::Sender round[SearchSweep::PER_ROUND];
    const int32_t count = sweep.takeRound(round);
    for (int32_t i = 0; i < count; ++i) {
        const SearchSweep::Sender& s = round[i];
        if (!foundGames.find(s.address) && mayAskUnproven(s.address)) sendRequestTo(s.address, s.token);
    }
}
