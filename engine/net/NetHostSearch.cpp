// The datagram host's side of a client that looks for its game: where the answers to its requests
// wait for the service, and how often it answers each of their senders, so that what strangers
// send can neither push out the game's own answers nor make this host send on their behalf.
#include "engine/net/NetHost.h"

#include "engine/net/NetConnection.h"
#include "engine/net/ZeqNetwork.h"

#include <algorithm>

bool NetHost::hasAnswerPlace(const NetAddress& from)
{
    // The service empties the queue, and the count goes with it: a client holds nothing else while
    // it has no server, so an empty queue is the first hold after a service.
    if (heldDatagrams.empty()) heldAnswersOfAddress.clear();
    const uint32_t address = from.hostAddress();
    const auto waiting = heldAnswersOfAddress.find(address);
    const uint8_t ofAddress = waiting == heldAnswersOfAddress.end() ? 0 : waiting->second;
    if (ofAddress >= MAX_HELD_ANSWERS_PER_ADDRESS) return false;
    if (heldDatagrams.size() >= MAX_HELD_DATAGRAMS && (ofAddress > 0 || !makeWayForAnswer())) return false;
    ++heldAnswersOfAddress[address];
    return true;
}

bool NetHost::makeWayForAnswer()
{
    const auto busiest = std::max_element(heldAnswersOfAddress.begin(), heldAnswersOfAddress.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    if (busiest == heldAnswersOfAddress.end() || busiest->second < 2) return false;
    for (size_t i = heldDatagrams.size(); i-- > 0;) {
        const HeldDatagram& held = heldDatagrams[i];
        const NetAddress at(held.packet->address);
        if (held.kind != HELD_ANSWER || at.hostAddress() != busiest->first) continue;
        --busiest->second;
        heldDatagrams.erase(heldDatagrams.begin() + static_cast<std::ptrdiff_t>(i));
        noteHeldDropped(at);
        return true;
    }
    return false;
}

NetHost::SearchAnswerer* NetHost::findAnswerer(const NetAddress& from)
{
    for (SearchAnswerer& a : answerers)
        if (a.address == from) return &a;
    return nullptr;
}

NetHost::SearchAnswerer& NetHost::answererOf(const NetAddress& from)
{
    const double now = engineTime();
    if (SearchAnswerer* known = findAnswerer(from)) {
        known->lastHeard = now;
        return *known;
    }
    if (answerers.capacity() < MAX_SEARCH_ANSWERERS) answerers.reserve(MAX_SEARCH_ANSWERERS);
    SearchAnswerer fresh;
    fresh.address = from;
    fresh.lastHeard = now;
    fresh.creditTime = now;
    if (answerers.size() < MAX_SEARCH_ANSWERERS) {
        answerers.push_back(fresh);
        return answerers.back();
    }
    // The one heard least lately gives way.
    auto least =
        std::min_element(answerers.begin(), answerers.end(),
                         [](const SearchAnswerer& a, const SearchAnswerer& b) { return a.lastHeard < b.lastHeard; });
    *least = fresh;
    return *least;
}

bool NetHost::mayAskAnswerer(const NetAddress& to)
{
    SearchAnswerer& a = answererOf(to);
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
    return std::any_of(answerers.begin(), answerers.end(),
                       [&from](const SearchAnswerer& a) { return a.address == from && a.bAskedWithToken; });
}

uint64_t NetHost::tokenFor(const NetAddress& to)
{
    if (to.isBroadcast()) return 0;
    if (SearchAnswerer* game = findAnswerer(to); game && game->token != 0) {
        game->bAskedWithToken = true;
        return game->token;
    }
    return heldTokenFrom == to ? heldToken : 0;
}

void NetHost::askFoundGames()
{
    int32_t asked = 0;
    for (size_t i = 0; i < answerers.size() && asked < MAX_ASKED_GAMES; ++i) {
        if (answerers[i].token == 0) continue;
        ++asked;
        // The entry stays where it is: asking makes or moves none.
        const NetAddress game = answerers[i].address;
        if (mayAskAnswerer(game)) sendRequestTo(game);
    }
}
