// The root object's player records: found by connection, by place, at random (the shared draw or a
// peer's own) and counted; the first free player number.
#include "game/session/MyRootObject.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/core/text/GameRandom.h"
#include "engine/net/NetRole.h"
#include "game/player/PlayerInfo.h"

// Looks up players among the root object's records and hands out player numbers. Searches by
// connection or place and counts with a connection walk the records through forEachPlayer, while
// countRecords follows the child list itself. Random picks take their range from countRecords and
// resolve the drawn place with playerAt. Lookups give null when nothing fits.
PlayerInfo* MyRootObject::asLivePlayer(ZeqBase* object)
{
    auto* record = dynamic_cast<PlayerInfo*>(object);
    return record && !record->bDead ? record : nullptr;
}

PlayerInfo* MyRootObject::findPlayerInfoByConnection(uint32_t connectionId) const
{
    // The walk has no early stop, so the test on found is what makes the first match win over a
    // later duplicate.
    PlayerInfo* found = nullptr;
    forEachPlayer([&](PlayerInfo* p) {
        if (!found && p->connectionId == connectionId) found = p;
    });
    return found;
}

PlayerInfo* MyRootObject::findLocalPlayerInfo() const
{
    NetRole* role = THEROLE;
    ZEQ_ASSERT_TEXT(role && role->isClient(), "THEROLE->isClient()");
    return findPlayerInfoByConnection(role->hostUID);
}

int32_t MyRootObject::countRecords() const
{
    int32_t n = 0;
    if (playerInfoList)
        for (ZeqBase* c = playerInfoList->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            ++n;
    return n;
}

PlayerInfo* MyRootObject::playerAt(int32_t index) const
{
    // i advances once per visited record, so a negative index or one past the end matches nothing
    // and leaves null.
    PlayerInfo* found = nullptr;
    int32_t i = 0;
    forEachPlayer([&](PlayerInfo* p) {
        if (i++ == index) found = p;
    });
    return found;
}

PlayerInfo* MyRootObject::findRandomPlayerInfo() const
{
    const int32_t n = countRecords();
    if (n == 0) return nullptr;
    return playerAt(static_cast<int32_t>(THEROLE->netRandom.getI(static_cast<uint32_t>(n))));
}

PlayerInfo* MyRootObject::findRandomPlayerInfo_local() const
{
    NetRole* role = THEROLE;
    ZEQ_ASSERT_TEXT(!(role && role->bExecutesOnServer && role->bExecutesOnClient),
                    "!(THEROLE->bExecutesOnServer && THEROLE->bExecutesOnClient)");
    const int32_t n = countRecords();
    // Leaving here also keeps the remainder below from dividing by zero. With 5 records a draw of
    // 17 gives place 2.
    if (n == 0) return nullptr;
    return playerAt(static_cast<int32_t>(gameRandom.next() % static_cast<uint32_t>(n)));
}

PlayerInfo* MyRootObject::findSoloPlayerInfo() const
{
    ZEQ_ASSERT_TEXT(THEROLE && THEROLE->gameType == NetRole::GAME_LOCAL, "THEROLE->gameType==NetRole::GAME_LOCAL");
    ZEQ_ASSERT_TEXT(countPlayers() == 1, "countPlayers()==1");
    return playerAt(0);
}

int32_t MyRootObject::getAvailablePlayerID() const
{
    // The range test on index keeps a record without a usable number from writing outside this
    // array. Indexes 0, 1 and 3 in use give 2.
    bool used[MAX_PLAYERS] = {};
    forEachPlayer([&](PlayerInfo* p) {
        if (p->index >= 0 && p->index < MAX_PLAYERS) used[p->index] = true;
    });
    for (int32_t i = 0; i < MAX_PLAYERS; ++i)
        if (!used[i]) return i;
    ZEQ_ERROR(u"No available player IDs!");
    return -1;
}

int32_t MyRootObject::countPlayers() const
{
    // Records holding NO_CONNECTION are left out, so this can be less than countRecords.
    int32_t n = 0;
    forEachPlayer([&](PlayerInfo* p) {
        if (p->connectionId != PlayerInfo::NO_CONNECTION) ++n;
    });
    return n;
}
