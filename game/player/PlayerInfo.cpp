// The player record: replication, saved games, scores, lives, food, bonuses, kills, input and chat.
#include "game/player/PlayerInfo.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/ReceivedText.h"
#include "engine/language/Language.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/fonts/FloatingText.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/net/NetRole.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "game/effects/BonusPopup.h"
#include "game/enemies/Dock.h"
#include "game/level/GameControllerView.h"
#include "game/level/GameObject.h"
#include "game/player/PlayerObject.h"
#include "game/session/GameHelpers.h"
#include "game/session/MyRootObject.h"
#include "game/session/ProfileManager.h"
#include "game/shell/Global.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{

GameControllerView* controller()
{
    return GameControllerView::current();
}

bool handicap(int32_t index)
{
    GameControllerView* gc = controller();
    return gc && gc->hasHandicap(index);
}

// Points between extra lives, in thousands, by difficulty.
constexpr int32_t EXTRA_LIFE_SPACING[3] = {1000, 3000, 10000};
constexpr int32_t MIN_EXTRA_LIFE_STEP = EXTRA_LIFE_SPACING[0] * 1000;
constexpr int32_t MAX_EXTRA_LIFE_STEP = EXTRA_LIFE_SPACING[2] * 1000;

// The objects a saved game names (the record, its ship and the ship's docks) and the lists they are in.
std::vector<std::pair<ZeqBase*, BasicLink*>> namedPlaces(PlayerInfo* record)
{
    std::vector<std::pair<ZeqBase*, BasicLink*>> places{{record, record->parent}};
    if (auto* ship = dynamic_cast<PlayerObject*>(record->ship.get())) {
        places.emplace_back(ship, ship->parent);
        for (int32_t i = 0; i < PlayerObject::DOCK_COUNT; ++i)
            if (Dock* dock = ship->getDock(i)) places.emplace_back(dock, dock->parent);
    }
    return places;
}

} // namespace

ZEQ_REGISTER_CLASS(PlayerInfo, ZeqBase);

ProfileManager* PlayerInfo::currentProfiles()
{
    return global ? &global->profiles : nullptr;
}

PlayerInfo::PlayerInfo()
{
    auto* role = THEROLE;
    bPointerControl = !(role && role->bSecondaryClient);
}

void PlayerInfo::netSerializeState(Packet& packet)
{
    ZeqBase::netSerializeState(packet);
    packet.doInt32(connectionId);
    ZeqBase* shipObject = ship.get();
    packet.doPointer2(shipObject);
    if (packet.isReading()) ship.set(shipObject);
    packet.doUString(name);
    if (packet.isReading()) name = stripControlCharacters(name);
    packet.doVarInt(index);
    packet.doInt32(colourKey);
    packet.doBool(bOutOfLives);
    score.netSerialize(packet);
    lives.netSerialize(packet);
    foodCounter.netSerialize(packet);
    missiles.netSerialize(packet);
    nextExtraLifeScore.netSerialize(packet);
    extraLifeStep.netSerialize(packet);
}

void PlayerInfo::local_construct(uint32_t newConnectionId, int32_t newIndex, const UString& newName)
{
    GameControllerView* gc = controller();
    int32_t difficulty = gc ? gc->difficulty : 0;
    ZEQ_ASSERT_TEXT(difficulty <= 2, "GC->difficulty<=2");
    int32_t step = EXTRA_LIFE_SPACING[std::max(difficulty, 0)] * 1000;
    nextExtraLifeScore = step;
    extraLifeStep = step;
    if (handicap(GameControllerView::UNLOCKABLESCORING_ONELIFE)) setLives(1);
    connectionId = newConnectionId;
    index = newIndex;
    // A client has it from the server, which may be anyone's.
    name = stripControlCharacters(newName);
    createShip();
}

void PlayerInfo::createShip()
{
    // A ship lives in the world's ship layer; a record outside a game has no ship.
    GameControllerView* gc = controller();
    if (!gc || !gc->shipLayer) return;
    auto* newShip = new PlayerObject;
    if (auto* role = THEROLE) role->registerObject(newShip, 0);
    newShip->setup(this);
    newShip->netCallPostReplicate();
    newShip->netCallPostReplicateTree();
    gc->shipLayer->netAddChild(newShip);
    ship.set(newShip);
    newShip->setWeapon(PlayerObject::START_WEAPON_TYPE, 0);
}

void PlayerInfo::local_setColours(const uint32_t colours[9])
{
    const bool bNew = !bColoursTaken || !std::equal(colours, colours + 9, std::begin(shipLook.colours));
    std::copy(colours, colours + 9, std::begin(shipLook.colours));
    bColoursTaken = true;
    colourKey = colours[7];
    if (auto* body = dynamic_cast<PlayerObject*>(ship.get())) body->model.setColours(colours);
    // The player's client ran this and sent it to the server, which runs a client's call alone: the
    // other players' clients have the look from the server, which runs it once more as it sends it
    // (no longer new then). A peer that joins later takes it with the ship's state.
    if (ServerScope scope; bNew && THEROLE && scope.runs()) setColours(colours);
}

void PlayerInfo::local_setPaintJob(int32_t fuselage, int32_t pods, int32_t wing)
{
    const bool bNew = !bPaintJobTaken || shipLook.paintJob[0] != fuselage || shipLook.paintJob[1] != pods ||
                      shipLook.paintJob[2] != wing;
    shipLook.paintJob[0] = fuselage;
    shipLook.paintJob[1] = pods;
    shipLook.paintJob[2] = wing;
    bPaintJobTaken = true;
    if (auto* body = dynamic_cast<PlayerObject*>(ship.get())) body->model.setPaintJob(fuselage, pods, wing);
    if (ServerScope scope; bNew && THEROLE && scope.runs()) setPaintJob(fuselage, pods, wing);
}

bool PlayerInfo::isLocalRecord() const
{
    auto* role = THEROLE;
    return role && role->isClient() && role->hostUID == connectionId;
}

void PlayerInfo::tick(double, double dt)
{
    auto* role = THEROLE;
    if (ServerScope scope; scope.runs()) {
        GameControllerView* gc = controller();
        if (gc && gamePhysicalTime() > lastKillTime + 1.0 && gc->waveStatistics.missilesUsed.get() == 0) {
            if (multiKillCount > 3) giveBonus(6, multiKillCount);
            gc->waveStatistics.largestMultikill =
                std::max(gc->waveStatistics.largestMultikill.get(), static_cast<int32_t>(multiKillCount));
        }
        if (gamePhysicalTime() > lastKillTime + 1.0) multiKillCount = 0;
        if (role && role->bNetTick) {
            if (role->netTickCount % 10 == 0) setPointerPosition(pointerTarget);
            if (role->netTickCount % 20 == 0 && connectionId != NO_CONNECTION) {
                // A peer already dropped gets no ping broadcast.
                if (Node* peer = role->findNode(connectionId)) setPing(static_cast<float>(peer->ping));
            }
        }
        if (bInputConsumed || gameFrameNumber() > lastInputFrame) {
            bFirePressed = bFireReleased = false;
            bSatelliteFirePressed = bSatelliteFireReleased = false;
            bMissilePressed = bMissileReleased = false;
            pressedKey = 0;
            typedChar = 0;
            bInputConsumed = false;
        }
    }
    if (ClientScope scope; scope.runs()) {
        if (!isLocalRecord()) return;
        sendShipLookOnce();
        readControls(dt);
        if (GameControllerView* gc = controller()) {
            const FloatRect& area = gc->playArea;
            localWantedPosition.x = std::clamp(localWantedPosition.x, area.left, area.right);
            localWantedPosition.y = std::clamp(localWantedPosition.y, area.bottom, area.top);
        }
        updateDisplayPosition(dt);
        if (role && role->bNetTick) {
            positionHistory.push_back({ZeqNetwork::engineTime(), localWantedPosition});
            setInput(pointerPosition, localWantedPosition, pendingFire, pendingSatelliteFire, pendingMissile,
                     pendingKey, pendingChar);
            pendingFire = pendingSatelliteFire = pendingMissile = false;
            pendingKey = 0;
            pendingChar = 0;
        }
    }
}

void PlayerInfo::serializeSaveState(int32_t kind, ObjectPacket& packet)
{
    // Damaged contents can name one of these as the child of an object they make: a game resumed
    // so would hold the record, its ship or a dock outside its place, which is damage as well. Each
    // goes back to its list, so that the game dropped after the damage goes whole: a ship inside a
    // satellite in one of its own docks would be deleted again by its own deletion, and a dock
    // freed from a satellite that did not read would be in no list at all.
    const auto places = packet.isReading() ? namedPlaces(this) : std::vector<std::pair<ZeqBase*, BasicLink*>>();
    packet.doExternalReference(this);
    if (kind == 0) {
        score.netSerialize(packet);
        lives.netSerialize(packet);
        ProfileManager* profiles = currentProfiles();
        ProfileData* profile = profiles ? &profiles->getCurrentProfile() : nullptr;
        if (profile && packet.isWriting()) profile->livesRecord = lives;
        // The profile remembers the fewest lives this game reached: a saved game cannot restore more.
        if (profile && packet.isReading() && profile->livesRecord < lives) lives = profile->livesRecord;
        foodCounter.netSerialize(packet);
        // A step no difficulty sets is damage: one of a few points after a threshold far below the
        // score would award lives for billions of points at the next score. The difficulty's step
        // from the record's construction stays then.
        SecureInt next = nextExtraLifeScore.get();
        SecureInt step = extraLifeStep.get();
        next.netSerialize(packet);
        step.netSerialize(packet);
        if (packet.isReading() && (step < MIN_EXTRA_LIFE_STEP || step > MAX_EXTRA_LIFE_STEP)) {
            ZEQ_LOG(u"Extra-life step %d is out of range; the difficulty's is used.", step.get());
        } else if (packet.isReading()) {
            nextExtraLifeScore = next;
            extraLifeStep = step;
        }
    }
    missiles.netSerialize(packet);
    if (auto* body = dynamic_cast<PlayerObject*>(ship.get())) body->serializeSaveState(kind != 0, packet);
    for (const auto& [object, list] : places) {
        if (object->parent == list) continue;
        if (!packet.hasReadError()) packet.setReadError();
        if (object->parent) object->parent->removeChild(object);
        if (list) list->addChild(object);
    }
}

void PlayerInfo::local_setConnection(uint32_t newConnectionId, const UString& newName)
{
    connectionId = newConnectionId;
    name = stripControlCharacters(newName);
}

void PlayerInfo::local_setInput(const V3& pointer, const V3& wanted, bool fire, bool satelliteFire, bool missile,
                                int32_t key, int32_t character)
{
    int32_t frame = gameFrameNumber();
    if (frame > lastInputFrame) {
        prevFire = bFire;
        prevSatelliteFire = bSatelliteFire;
        prevMissile = bMissile;
        pressedKey = key;
        typedChar = character;
    } else if (pressedKey == 0) {
        pressedKey = key;
        typedChar = character;
    }
    pointerTarget = pointer;
    float dx = wanted.x - wantedPosition.x, dy = wanted.y - wantedPosition.y, dz = wanted.z - wantedPosition.z;
    bStill = dx * dx + dy * dy + dz * dz < 1.0f;
    wantedPosition = wanted;
    bFire = fire;
    bSatelliteFire = satelliteFire;
    bMissile = missile;
    bFirePressed = bFire && !prevFire;
    bFireReleased = !bFire && prevFire;
    bSatelliteFirePressed = bSatelliteFire && !prevSatelliteFire;
    bSatelliteFireReleased = !bSatelliteFire && prevSatelliteFire;
    bMissilePressed = bMissile && !prevMissile;
    bMissileReleased = !bMissile && prevMissile;
    lastInputFrame = frame;
}

UString PlayerInfo::cleanChatText(const UString& text)
{
    UString clean = stripControlCharacters(text);
    if (clean.size() > static_cast<size_t>(MAX_CHAT)) {
        // The second unit of a pair stays with its first: half a pair would reach every peer as U+FFFD.
        size_t cut = MAX_CHAT;
        if (clean[cut] >= 0xDC00 && clean[cut] < 0xE000 && clean[cut - 1] >= 0xD800 && clean[cut - 1] < 0xDC00) --cut;
        clean.resize(cut);
    }
    return clean;
}

bool PlayerInfo::takeChatAllowance(double now)
{
    // A clock that went back (a restarted engine) starts the allowance afresh.
    if (chatAllowanceTime < 0.0 || now < chatAllowanceTime) {
        chatAllowance = CHAT_LINES_PER_SECOND;
    } else {
        chatAllowance =
            std::min<double>(CHAT_LINES_PER_SECOND, chatAllowance + (now - chatAllowanceTime) * CHAT_LINES_PER_SECOND);
    }
    chatAllowanceTime = now;
    if (chatAllowance < 1.0) return false;
    chatAllowance -= 1.0;
    return true;
}

void PlayerInfo::local_sendChatMessage(const UString& text)
{
    // A client that sends lines faster than anyone types has them dropped, before they reach the
    // log or anyone's screen.
    if (!takeChatAllowance(ZeqNetwork::engineTime())) {
        auto* root = MyRootObject::current();
        if (int64_t held = 0; root && root->admitLine(MyRootObject::LINE_CHAT_DROPPED, held))
            ZEQ_LOG(u"Dropped a chat line of '%s': more than %d a second.%s", name.c_str(), CHAT_LINES_PER_SECOND,
                    MyRootObject::heldBackText(held).c_str());
        return;
    }
    // The line came from a client: cleaned again, and only ever passed as an argument.
    UString line = cleanChatText(text);
    zeqLog(u"%s PlayerInfo::local_sendChatMessage | Chat message: %s",
           THEROLE && THEROLE->isServer() ? u"SERVER" : u"CLIENT", line.c_str());
    const UString shown = formatString(u"%s: %s", name.c_str(), line.c_str());
    chatLines.push_back(shown);
    while (chatLines.size() > static_cast<size_t>(MAX_CHAT_LINES))
        chatLines.pop_front();
    if (auto* root = MyRootObject::current()) root->addSystemMessage(true, shown);
    if (auto* body = dynamic_cast<PlayerObject*>(ship.get())) body->say(0, line, 0.0f);
}

void PlayerInfo::local_setLives(int32_t n)
{
    if (bOutOfLives) return;
    lives = n;
    if (ServerScope scope; scope.runs()) {
        auto* role = THEROLE;
        ProfileManager* profiles = currentProfiles();
        if (profiles && role && role->gameType == NetRole::GAME_LOCAL) profiles->getCurrentProfile().livesRecord = n;
    }
    if (n <= 0) bOutOfLives = true;
}

void PlayerInfo::local_setExtraLifeScore(int32_t next, int32_t step)
{
    nextExtraLifeScore = next;
    extraLifeStep = step;
}

void PlayerInfo::local_addScore(int32_t points)
{
    if (bOutOfLives) return;
    int32_t percent = 100;
    if (handicap(GameControllerView::UNLOCKABLESCORING_ONELIFE)) percent += 5;
    if (handicap(GameControllerView::UNLOCKABLESCORING_NOEXTRALIVES)) percent += 5;
    if (handicap(GameControllerView::UNLOCKABLESCORING_HALVEMISSILES)) percent += 5;
    if (handicap(GameControllerView::UNLOCKABLESCORING_NOPOWERUPS)) percent += 10;
    points = static_cast<int32_t>(static_cast<int64_t>(points) * percent / 100);
    score.add(points);
    if (GameControllerView* gc = controller()) gc->waveStatistics.score.add(points);
    if (!handicap(GameControllerView::UNLOCKABLESCORING_NOEXTRALIVES)) {
        // A step of 0 or less gives no more extra lives rather than an endless loop.
        while (isExtraLifeDue(score, nextExtraLifeScore, extraLifeStep)) {
            setExtraLifeScore(followingExtraLifeScore(nextExtraLifeScore, extraLifeStep), extraLifeStep);
            giveBonus(1, 0);
            setLives(lives + 1);
        }
    }
    if (ClientScope scope; scope.runs()) showPointsIndicator(points);
}

void PlayerInfo::countKill()
{
    ++multiKillCount;
    lastKillTime = gamePhysicalTime();
    if (ServerScope scope; scope.runs()) {
        GameControllerView* gc = controller();
        if (gc && gc->waveStatistics.enemiesKilled.get() == 0 && gc->waveStatistics.flightTime < 5.0) giveBonus(10, 0);
    }
}

void PlayerInfo::local_setFoodCounter(int32_t units)
{
    foodCounter = units;
    int32_t threshold = handicap(GameControllerView::UNLOCKABLESCORING_HALVEMISSILES) ? 100 : 50;
    if (foodCounter >= threshold) {
        setMissiles(missiles + 1);
        giveBonus(2, 0);
        foodCounter = 0;
    }
}

int32_t PlayerInfo::bonusPoints(int32_t kind, int32_t count, int32_t planet)
{
    switch (kind) {
    case 0:
        return 500 * count;
    case 1:
        return 50000;
    case 3:
        return 100000;
    case 4:
        return 1000 * (count + 1);
    case 5:
        return 100 * (count + 10);
    case 6:
        return 100 * count;
    case 9:
        return 150 * count;
    case 10:
        return 1000 * (planet + 1);
    case 2:
    case 7:
    case 8:
    case 11:
    case 12:
    case 13:
        return 0;
    default:
        ZEQ_ERROR(u"Unknown bonus");
    }
}

int32_t PlayerInfo::bonusTitleId(int32_t kind, int32_t count)
{
    if (kind == 4) return STR_WEAPONNAME0 + count;
    if (kind == 13) return STR_SATELLITENAME0 + count;
    return STR_BONUSNAME0 + kind;
}

const char16_t* PlayerInfo::bonusSoundName(int32_t kind)
{
    return kind == 1 ? u"extraLife" : kind == 2 ? u"extraMissile" : u"bonusBeep";
}

uint32_t PlayerInfo::bonusColour(int32_t kind)
{
    static const uint32_t colours[BONUS_KINDS] = {0x800080ffu, 0x80ff0000u, 0x80ff0000u, 0x80ffffffu, 0x80ff8000u,
                                                  0x80ff8000u, 0x80ff00ffu, 0x80808080u, 0x80ffff00u, 0x8000ff00u,
                                                  0x8000ffffu, 0xcc0000ffu, 0xffffd000u, 0xccff8000u};
    return kind >= 0 && kind < BONUS_KINDS ? colours[kind] : 0u;
}

UString PlayerInfo::bonusSecondLine(int32_t kind, int32_t count, int32_t points)
{
    // Medals and keys show the count after the font's symbol glyph.
    if (kind == 11 || kind == 12) return UString(u"(\x000c") + formatString(u"%d)", count);
    return points > 0 ? formatThousands(points) : UString();
}

void PlayerInfo::local_giveBonus(int32_t kind, int32_t count)
{
    // A kind the table lacks, or a count no award reaches, can only come from damaged data.
    if (kind < 0 || kind >= BONUS_KINDS || count < 0 || count > 1000000) {
        ZEQ_LOG(u"Bonus %d (%d) received; it is dropped.", kind, count);
        return;
    }
    GameControllerView* gc = controller();
    int32_t points = bonusPoints(kind, count, gc ? gc->planet : 0);
    if (points > 0) addScore(points);
    if (ClientScope scope; scope.runs()) {
        if (!isLocalRecord()) return;
        if (ZeqBase* list = gc ? gc->hudBonusList.get() : nullptr) {
            // Only weapon types 0 to 9 have a name text; a gift of another type shows no name line.
            const bool bNamed = kind != 4 || (count >= 0 && count <= 9);
            const UChar* title =
                zeq && zeq->pLanguage && bNamed ? zeq->pLanguage->getString(bonusTitleId(kind, count)) : nullptr;
            list->addChild(new BonusPopup(bonusColour(kind), gc->hudSide, title ? UString(title) : UString(),
                                          bonusSecondLine(kind, count, points)));
        }
        if (zeq && zeq->pResourceManager)
            playSoundWithVolume(zeq->pResourceManager->find<Sound>(false, bonusSoundName(kind)), 1.0f);
    }
}

void PlayerInfo::showPointsIndicator(int32_t points)
{
    GameControllerView* gc = controller();
    if (!gc || !gc->effectsLayer || points <= 0 || !gc->hasUnlockable(GameControllerView::UNLOCKABLEPOINTSINDICATOR))
        return;
    // Until the record has a ship it rises from where the ship is wanted.
    auto* body = dynamic_cast<Renderable*>(ship.get());
    V3 at = body ? body->position : wantedPosition;
    const float s = gc->pixelScale;
    auto* text = new FloatingText(global ? global->fontSmallOutline : nullptr, at, formatString(u"+%d", points),
                                  0xff00ff00u, V3(0.0f, 64.0f * s, 0.0f), 0.75);
    text->scale = V3(s, s, s);
    gc->effectsLayer->addChild(text);
}

bool PlayerInfo::acceptsCallFrom(const ZeqBase* target, uint32_t senderUID)
{
    auto* record = dynamic_cast<const PlayerInfo*>(target);
    return !record || record->connectionId == senderUID;
}
