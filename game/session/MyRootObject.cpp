// The game's root object: the player list and the game controller under it, saved games resumed,
// players joining and leaving, and its tick and drawing (its overlays, chat line and player lookups
// are in the MyRootObject*.cpp files beside it).
#include "game/session/MyRootObject.h"

#include "engine/core/object/ClassRecord.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/language/Language.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/graphics/Context.h"
#include "engine/net/NetRole.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "game/level/GameObject.h"
#include "game/online/MyServer.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/session/ProfileData.h"
#include "game/session/ProfileManager.h"
#include "game/shell/Global.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace
{

UString languageText(int32_t id)
{
    if (!zeq || !zeq->pLanguage) return UString();
    const UChar* s = zeq->pLanguage->getString(id);
    return s ? UString(s) : UString();
}

} // namespace

ZEQ_REGISTER_CLASS(MyRootObject, NetRoleState);

std::function<ZeqBase*()> MyRootObject::pauseMenuFactory;
std::function<Context*(const UString&)> MyRootObject::chatEntryFactory;
std::function<ZeqBase*(int32_t)> MyRootObject::interludeFactory;

MyRootObject::~MyRootObject()
{
    delete chatEntry;
    chatEntry = nullptr;
    // The guard, not the raw pointer: a role that goes deletes the objects outside the tree (the
    // overlay among them) before its children, this object included.
    if (ZeqBase* overlay = overlayGuard.get()) {
        overlayGuard.set(nullptr);
        contextOverlay = nullptr;
        if (overlay->getParent() != this) overlay->netDelete();
    }
    contextOverlay = nullptr;
}

MyRootObject* MyRootObject::current()
{
    NetRole* role = THEROLE;
    return role ? dynamic_cast<MyRootObject*>(role->root) : nullptr;
}

void MyRootObject::addPropertiesTo(PropertyContainer* container)
{
    NetRoleState::addPropertiesTo(container);
    PropertyContainer::addPointer(gameController, container, u"gameController");
    PropertyContainer::addPointer(playerInfoList, container, u"playerInfoList");
    PropertyContainer::addPointer(contextOverlay, container, u"contextOverlay");
}

void MyRootObject::netSerializeState(Packet& packet)
{
    ZeqBase::netSerializeState(packet);
    packet.doPointer(gameController);
    packet.doPointer(playerInfoList);
    packet.doPointer(contextOverlay);
    if (packet.isReading()) overlayGuard.set(contextOverlay);
    // Last, so that a joining client numbers its objects on where the server is.
    uint32_t next = static_cast<uint32_t>(THEROLE->nextObjectUID);
    packet.doVarUInt(next);
    THEROLE->nextObjectUID = static_cast<int32_t>(next);
}

void MyRootObject::start()
{
    NetRole* role = THEROLE;
    playerInfoList = new ZeqBase;
    role->registerObject(playerInfoList, 0);
    netAddChild(playerInfoList);
    startGameController();

    if (role->gameType != NetRole::GAME_LOCAL || !global) return;
    // A test switch that names where the game starts wins over a saved game.
    if (global->testSwitches.startsElsewhere()) return;
    // A wave save is newer than a planet save: it is the one resumed when both exist.
    ProfileData& profile = global->profiles.getCurrentProfile();
    for (int32_t kind : {SAVEGAME_WAVE, SAVEGAME_PLANET}) {
        std::unique_ptr<ObjectPacket> savePacket = profile.loadSavegamePacket(kind);
        if (!savePacket) continue;
        ZEQ_LOG(u"Found savegame type %d. ", kind);
        if (resumeSavedGame(kind, *savePacket)) return;
        // The digest held but the contents do not read (damaged, or written by a build with other
        // classes): the player is told, and the other kind or a new game is played instead.
        profile.keepUnreadableSavegame(kind);
    }
}

void MyRootObject::startGameController()
{
    NetRole* role = THEROLE;
    gameController = new GameController;
    role->registerObject(gameController, 0);
    gameController->startGame();
    gameController->netCallPostReplicate();
    gameController->netCallPostReplicateTree();
    netAddChild(gameController);
}

bool MyRootObject::resumeSavedGame(int32_t kind, ObjectPacket& savePacket)
{
    NetRole* role = THEROLE;
    gameController->serializeSaveState(kind, savePacket);
    PlayerInfo* record = nullptr;
    if (!savePacket.hasReadError()) {
        // The record waits for the solo player, who takes it over on connecting.
        record = new PlayerInfo;
        role->registerObject(record, 0);
        record->construct(PlayerInfo::NO_CONNECTION, getAvailablePlayerID(), u"DummyPlayer");
        record->netCallPostReplicate();
        record->netCallPostReplicateTree();
        playerInfoList->netAddChild(record);
        record->serializeSaveState(kind, savePacket);
    }
    if (!savePacket.hasReadError() && savePacket.remaining() == 0) {
        gameController->bResumedGame = true;
        gameController->viewScale = 1.0f;
        gameController->netGotoState(GameController::STATE_RESUMED, 0.0);
        gameController->netGotoState(GameController::STATE_PLANET_TITLE, 0.25);
        return true;
    }
    if (savePacket.hasReadError())
        ZEQ_LOG(u"The saved game does not read at byte %d of %d.", savePacket.readErrorOffset, savePacket.getLength());
    else
        ZEQ_LOG(u"The saved game has %d bytes left over after its contents.", savePacket.remaining());

    // Nothing of it stays: what the reading made (the satellites), the record with its ship and
    // the controller that took its values. The satellites are watched, as a ship that goes takes
    // its docks' satellites with it.
    const std::vector<ZeqBase*>& read = savePacket.getReadObjects();
    std::vector<ObjectRef> made(read.size());
    for (size_t i = 0; i < read.size(); ++i)
        made[i].set(read[i]);
    // So are the objects it named (the record, the ship and its docks): damaged contents can take
    // one into an object they make, and when that object is discarded the named one is left in no
    // list, where its ship's going would not reach it. In the order they were named.
    std::vector<std::pair<int32_t, ZeqBase*>> named(savePacket.indexedObjects.begin(), savePacket.indexedObjects.end());
    std::sort(named.begin(), named.end());
    std::vector<ObjectRef> namedLeft(named.size());
    for (size_t i = 0; i < named.size(); ++i)
        namedLeft[i].set(named[i].second);
    // The record too: damaged contents can give it to an object that goes with the ship.
    ObjectRef recordLeft;
    recordLeft.set(record);
    if (record) {
        if (ZeqBase* ship = record->ship.get()) ship->netDelete();
        if (ZeqBase* left = recordLeft.get()) netDelete(left);
    }
    for (ObjectRef& object : made)
        if (ZeqBase* left = object.get()) left->netDelete();
    netDelete(gameController);
    for (ObjectRef& object : namedLeft)
        if (ZeqBase* left = object.get()) left->netDelete();
    startGameController();
    return false;
}

void MyRootObject::server_playerConnected(Node* peer)
{
    NetRole* role = THEROLE;
    PlayerInfo* record = findPlayerInfoByConnection(PlayerInfo::NO_CONNECTION);
    if (record) {
        record->setConnection(peer->nodeUID, peer->name);
    } else {
        record = new PlayerInfo;
        role->registerObject(record, 0);
        record->construct(peer->nodeUID, getAvailablePlayerID(), peer->name);
        record->netCallPostReplicate();
        record->netCallPostReplicateTree();
        playerInfoList->netAddChild(record);
    }
    // A peer that joins and leaves as fast as it can writes one line a second, here and on every
    // player's screen.
    if (int64_t held = 0; admitLine(LINE_JOINED, held)) {
        ZEQ_LOG(u"Player '%s' joined.%s", record->name.c_str(), heldBackText(held).c_str());
        addSystemMessage(false, formatString(languageText(STR_PLAYERJOINED).c_str(), record->name.c_str()));
    }

    const uint32_t first = gameRandom.next();
    const uint32_t second = gameRandom.next();
    RPCSeedRandom(this, (second << 16) | (first & 0xffffu)).call();
}

void MyRootObject::server_playerDisconnected(Node* peer)
{
    PlayerInfo* record = findPlayerInfoByConnection(peer->nodeUID);
    ZEQ_ASSERT_TEXT(record != nullptr, "pi!=NULL");
    if (int64_t held = 0; admitLine(LINE_LEFT, held)) {
        ZEQ_LOG(u"Player '%s' left.%s", record->name.c_str(), heldBackText(held).c_str());
        const UString text = formatString(languageText(STR_PLAYERLEFT).c_str(), record->name.c_str());
        addSystemMessage(false, text);
        // The others see who went: on the HUD's tip line, below the play and any menu over it.
        if (gameController) gameController->setMessage(GameController::MESSENGER_TIPS, 0, LEFT_MESSAGE_SECONDS, text);
    }
    // A menu that he opened no longer holds the others.
    if (contextOverlay && contextOverlay->objectUID == openedOverlayId && overlayOpener == peer->nodeUID) {
        ZEQ_LOG(u"Closing the overlay that '%s' opened.", record->name.c_str());
        removeOverlay();
    }
    removePlayer(record);
}

void MyRootObject::removePlayer(PlayerInfo* record)
{
    NetRole* role = THEROLE;
    // Ids first: a shot's deletion may take others with it (its own parts), and a later id that
    // is gone is skipped instead of followed.
    std::vector<int32_t> shots;
    if (ZeqBase* layer = gameController ? gameController->playerShotLayer : nullptr) {
        for (ZeqBase* c = layer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
            auto* shot = dynamic_cast<GameObject*>(c);
            // Only what every peer holds under the same id: a peer's own effects go by themselves.
            if (shot && shot->objectUID > 0 && shot->playerOwner.get() == record) shots.push_back(shot->objectUID);
        }
    }
    for (int32_t id : shots)
        if (ZeqBase* shot = role ? role->lookupObject(id) : nullptr) shot->netDelete();
    if (ZeqBase* ship = record->ship.get()) ship->netDelete();
    netDelete(record);
}

LogLimiter MyRootObject::makeLimitedLines()
{
    LogLimiter limiter(LIMITED_LINE_KINDS);
    for (int kind : {LINE_JOINED, LINE_LEFT, LINE_INVITING})
        limiter.setBurst(kind, MAX_PLAYERS);
    return limiter;
}

bool MyRootObject::admitLine(int kind, int64_t& held)
{
    return limitedLines.admit(kind, ZeqNetwork::engineTime(), held);
}

UString MyRootObject::heldBackText(int64_t held)
{
    return held > 0 ? formatString(u" (%lld more like it held back)", static_cast<long long>(held)) : UString();
}

void MyRootObject::flushLimitedLines()
{
    static const char16_t* const NAMES[LIMITED_LINE_KINDS] = {u"players joining", u"players leaving",
                                                              u"dropped chat lines", u"invitations"};
    limitedLines.flush(ZeqNetwork::engineTime(), [](int kind, int64_t held) {
        ZEQ_LOG(u"%lld more lines about %s held back in the last second.", static_cast<long long>(held), NAMES[kind]);
    });
}

bool MyRootObject::server_acceptsCall(const RPC& call, Node* sender)
{
    return sender && PlayerInfo::acceptsCallFrom(call.target, sender->nodeUID);
}

void MyRootObject::tick(double time, double dt)
{
    if (ServerScope scope; scope.runs()) flushLimitedLines();
    if (countPlayers() == 0) return;
    tickChatEntry(time, dt);
    if (contextOverlay) {
        if (playerInfoList) playerInfoList->tick(time, dt);
        if (ClientScope scope; scope.runs()) contextOverlay->tick(time, dt);
    } else {
        ZeqBase::tick(time, dt);
    }
    openPauseMenuOnRequest();
    openCommentOverlayOnRequest();
}

void MyRootObject::render()
{
    if (contextOverlay) {
        if (!THEROLE || !THEROLE->bSecondaryClient) contextOverlay->render();
    } else {
        ZeqBase::render();
    }
    if (chatEntry) chatEntry->render();
}
