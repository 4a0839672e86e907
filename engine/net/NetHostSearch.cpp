// The datagram host's side of a client that looks for its game: where the answers to its requests
// wait for the service, how often it answers each of their senders, which of them answer as a game
// does, and the token of each, so that what strangers send can neither push out the game's own
// answers, nor make this host send on their behalf, nor pass for a game.
#include "engine/net/NetHost.h"

#include "engine/net/NetConnection.h"
#include "engine/net/ZeqNetwork.h"

#include <algorithm>

SearchAnswerer* NetHost::findAnswerer(const NetAddress& from)
{
    for (SearchAnswerer& a : answerers)
        if (a.address == from) return &a;
    return nullptr;
}

SearchAnswerer& NetHost::answererOf(const NetAddress& from)
{
    const double now = engineTime();
    if (SearchAnswerer* known = findAnswerer(from)) return *known;
    if (answerers.capacity() < MAX_SEARCH_ANSWERERS) answerers.reserve(MAX_SEARCH_ANSWERERS);
    SearchAnswerer fresh;
    fresh.address = from;
    fresh.lastHeard = now;
    fresh.credit = ANSWER_BURST;
    fresh.creditTime = now;
    // Its first challenge may answer the broadcast just before.
    fresh.broadcastsBefore = std::max<int64_t>(0, searchBroadcasts - 1);
    if (answerers.size() < MAX_SEARCH_ANSWERERS) {
        answerers.push_back(fresh);
        return answerers.back();
    }
    // The least useful gives way: a sender found to be no game before any other, then the one that
    // answered as a game does least often, the one heard least lately among equals.
    auto least =
        std::min_element(answerers.begin(), answerers.end(), [](const SearchAnswerer& a, const SearchAnswerer& b) {
            if (a.bNotGame != b.bNotGame) return a.bNotGame;
            if (a.challenges != b.challenges) return a.challenges < b.challenges;
            return a.lastHeard < b.lastHeard;
        });
    *least = fresh;
    return *least;
}

bool NetHost::mayAskAnswerer(const NetAddress& to)
{
    SearchAnswerer& a = answererOf(to);
    if (a.bNotGame) return false;
    const double now = engineTime();
    a.credit = std::min(ANSWER_BURST, a.credit + std::max(0.0, now - a.creditTime) * ANSWERS_PER_SECOND);
    a.creditTime = now;
    const char16_t* why = nullptr;
    if (a.credit < 1.0) {
        why = u"it had its share of requests";
    } else if (connection && connection->isSendQueueCrowded() && !ZeqNetwork::engineLeavesAtOnce(to)) {
        // A request to an address that nobody holds would wait in the send buffer with the others
        // until every later send failed, the game's among them.
        why = u"the send buffer is crowded";
    }
    if (!why) {
        a.credit -= 1.0;
        return true;
    }
    ++answersWithheld;
    inputLine(LINE_ANSWER_WITHHELD, "NetHost::mayAskAnswerer", false,
              [&] { return formatString(u"Left a challenge from %s unanswered: %s", to.toString().c_str(), why); });
    return false;
}

bool NetHost::isVerdictFromServer(const NetAddress& from) const
{
    if (!isAnswerFromServer(from)) return false;
    if (!serverAddress.isBroadcast()) return true;
    return std::any_of(answerers.begin(), answerers.end(), [&from](const SearchAnswerer& a) {
        return a.address == from && a.bAskedWithToken && !a.bNotGame;
    });
}

uint64_t NetHost::tokenFor(const NetAddress& to)
{
    if (to.isBroadcast()) return 0;
    // A request without the game's fresh token may draw a challenge: the game may send one more.
    SearchAnswerer& game = answererOf(to);
    if (game.token == 0 || engineTime() - game.tokenSince >= FRESH_TOKEN_SECONDS) ++game.staleRequests;
    if (game.token == 0) return heldTokenFrom == to ? heldToken : 0;
    game.bAskedWithToken = true;
    return game.token;
}

void NetHost::askFoundGames()
{
    // The games that answered as games do most often, a few of them: asking makes or moves no entry.
    NetAddress asked[MAX_ASKED_GAMES];
    int64_t heard[MAX_ASKED_GAMES] = {};
    int32_t count = 0;
    for (const SearchAnswerer& a : answerers) {
        if (a.token == 0 || a.bNotGame) continue;
        if (count < MAX_ASKED_GAMES)
            ++count;
        else if (heard[count - 1] >= a.challenges)
            continue;
        int32_t at = count - 1;
        for (; at > 0 && heard[at - 1] < a.challenges; --at) {
            asked[at] = asked[at - 1];
            heard[at] = heard[at - 1];
        }
        asked[at] = a.address;
        heard[at] = a.challenges;
    }
    for (int32_t i = 0; i < count; ++i)
        if (mayAskAnswerer(asked[i])) sendRequestTo(asked[i]);
}

NetHost::HeldKind NetHost::answerWaits(Packet& p, const NetAddress& from, uint32_t type)
{
    if (type != CHALLENGE) return isVerdictFromServer(from) ? HELD_ANSWER : TAKEN_NOW;
    if (!isAnswerFromServer(from)) return TAKEN_NOW;
    SearchAnswerer& sender = answererOf(from);
    // Taken at once, it is dropped and counted where it is read.
    if (sender.bNotGame) return TAKEN_NOW;
    uint32_t low = 0, high = 0;
    p.doInt32(low);
    p.doInt32(high);
    // One that cannot be read is written off where it is read.
    if (!p.hasReadError()) countChallenge(sender, static_cast<uint64_t>(high) << 32 | low);
    return HELD_ANSWER;
}

void NetHost::countChallenge(SearchAnswerer& sender, uint64_t token)
{
    sender.lastHeard = engineTime();
    if (token == sender.countedToken) return;
    sender.countedToken = token;
    ++sender.challenges;
    const int64_t mayDraw = searchBroadcasts - sender.broadcastsBefore + sender.staleRequests + EXTRA_CHALLENGES;
    if (sender.bNotGame || sender.challenges <= mayDraw) return;
    sender.bNotGame = true;
    inputLine(LINE_NOT_A_GAME, "NetHost::countChallenge", false, [&] {
        return formatString(u"%s is no game: it sent %lld challenges where a game would send %lld at most",
                            sender.address.toString().c_str(), static_cast<long long>(sender.challenges),
                            static_cast<long long>(mayDraw));
    });
}

bool NetHost::isFromNonGame(const NetAddress& from)
{
    const SearchAnswerer* sender = findAnswerer(from);
    if (!sender || !sender->bNotGame) return false;
    ++answersFromNonGames;
    inputLine(LINE_NOT_A_GAME, "NetHost::isFromNonGame", false, [&] {
        return formatString(u"Ignored an answer from %s: it answers as no game does", from.toString().c_str());
    });
    return true;
}

bool NetHost::foundGame(NetAddress& game) const
{
    const SearchAnswerer* best = nullptr;
    for (const SearchAnswerer& a : answerers) {
        if (a.token == 0 || a.bNotGame) continue;
        if (!best || a.challenges > best->challenges ||
            (a.challenges == best->challenges && a.lastHeard > best->lastHeard))
            best = &a;
    }
    if (best) game = best->address;
    return best != nullptr;
}

bool NetHost::foundNonGame(NetAddress& sender) const
{
    const SearchAnswerer* most = nullptr;
    for (const SearchAnswerer& a : answerers)
        if (a.bNotGame && (!most || a.challenges > most->challenges)) most = &a;
    if (most) sender = most->address;
    return most != nullptr;
}
