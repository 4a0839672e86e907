// The datagram host's side of a client that looks for its game: the proofs its requests carry, the
// games that answered with them, and the addresses a search asks straight, so that nothing a
// stranger sends passes for a game's answer or makes this host send on its behalf.
#include "engine/net/NetHost.h"

#include "engine/net/NetConnection.h"
#include "engine/net/NetSecret.h"
#include "engine/net/ZeqNetwork.h"

#include <algorithm>
#include <cmath>

uint64_t NetHost::proofFor(const NetAddress& to, int64_t window) const
{
    return hashEndpoint(proofKey, to, window);
}

bool NetHost::isProven(uint64_t proof, const NetAddress& from, uint64_t token) const
{
    if (proof == 0 || bServer) return false;
    const auto window = static_cast<int64_t>(std::floor(engineTime() / PROOF_WINDOW));
    for (const int64_t w : {window, window - 1}) {
        const uint64_t ours = proofFor(from, w);
        if (proof == ours || (token != 0 && proof == tokenTag(ours, token))) return true;
    }
    return false;
}

NetHost::FoundGame* NetHost::findFoundGame(const NetAddress& address)
{
    for (FoundGame& g : foundGames)
        if (g.address == address) return &g;
    return nullptr;
}

uint64_t NetHost::tokenFor(const NetAddress& to) const
{
    for (const FoundGame& g : foundGames)
        if (g.address == to) return g.token;
    return 0;
}

bool NetHost::foundGame(NetAddress& game) const
{
    const FoundGame* last = nullptr;
    for (const FoundGame& g : foundGames)
        if (!last || g.lastHeard > last->lastHeard) last = &g;
    if (last) game = last->address;
    return last != nullptr;
}

bool NetHost::keepProvenToken(const NetAddress& from, uint64_t token)
{
    FoundGame* game = findFoundGame(from);
    if (!game) {
        if (foundGames.size() < MAX_FOUND_GAMES) {
            foundGames.reserve(MAX_FOUND_GAMES);
            game = &foundGames.emplace_back();
        } else {
            // Only a game that hears us gets here: the one heard least lately has likely gone.
            game = &*std::min_element(foundGames.begin(), foundGames.end(),
                                      [](const FoundGame& a, const FoundGame& b) { return a.lastHeard < b.lastHeard; });
        }
        *game = FoundGame{from};
    }
    game->lastHeard = engineTime();
    // The same token again asks nothing new. A new one is answered at once, so that joining takes
    // one round trip more, not one more request's wait; once until our next request there.
    const bool bAnswer = token != game->token && !game->bAnsweredAtOnce;
    game->token = token;
    game->bAnsweredAtOnce = game->bAnsweredAtOnce || bAnswer;
    return bAnswer;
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
    return isProven(answerProof(p), from);
}

void NetHost::unproven(const NetAddress& from)
{
    ++unprovenAnswers;
    inputLine(LINE_UNPROVEN, "NetHost::serviceInPacketSpecial", false, [&] {
        return formatString(u"Ignored an answer from %s: it answers no request of ours", from.toString().c_str());
    });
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
    for (const FoundGame& g : foundGames)
        sendRequestTo(g.address, g.token);
    SearchSweep::Sender round[SearchSweep::PER_ROUND];
    const int32_t count = sweep.takeRound(round);
    for (int32_t i = 0; i < count; ++i) {
        const SearchSweep::Sender& s = round[i];
        if (!findFoundGame(s.address) && mayAskUnproven(s.address)) sendRequestTo(s.address, s.token);
    }
}
