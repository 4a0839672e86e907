// The player record: replication, scores, lives, food, bonuses, kills, input and chat.
#include "game/player/PlayerInfo.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/audio/Sound.h"
#include "engine/net/NetRole.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "game/level/GameControllerView.h"
#include "game/level/GameObject.h"
#include "game/session/GameHelpers.h"
#include "game/session/ProfileManager.h"

#include <algorithm>
#include <cmath>

namespace playercalls
{

// The calls whose body runs on every peer and takes the record and a few var-ints.
class RPCPlayerInfoBase : public RPC
{
public:
    RPCPlayerInfoBase(bool runsOnServer, bool runsOnClient, bool callable, ZeqBase* record)
        : RPC(runsOnServer, runsOnClient, callable, record)
    {
    }
    PlayerInfo* record() const { return static_cast<PlayerInfo*>(target); }
};

class RPCPlayerInfoConstruct : public RPCPlayerInfoBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerInfoConstruct(ZeqBase* r = nullptr, uint32_t id = 0, int32_t i = 0, const UString& n = u"")
        : RPCPlayerInfoBase(true, true, false, r), connectionId(id), index(i), name(n)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerInfo>(packet);
        packet.doInt32(connectionId);
        packet.doVarInt(index);
        packet.doUString(name, PlayerInfo::MAX_NAME);
    }
    void execute() override { record()->local_construct(connectionId, index, name); }
    uint32_t connectionId;
    int32_t index;
    UString name;
};

class RPCPlayerInfoSetConnection : public RPCPlayerInfoBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerInfoSetConnection(ZeqBase* r = nullptr, uint32_t id = 0, const UString& n = u"")
        : RPCPlayerInfoBase(true, true, false, r), connectionId(id), name(n)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerInfo>(packet);
        packet.doInt32(connectionId);
        packet.doUString(name, PlayerInfo::MAX_NAME);
    }
    void execute() override { record()->local_setConnection(connectionId, name); }
    uint32_t connectionId;
    UString name;
};

class RPCPlayerInfoSetInput : public RPCPlayerInfoBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerInfoSetInput(ZeqBase* r = nullptr, const V3& p = V3(), const V3& w = V3(), bool f = false, bool sf = false,
                          bool m = false, int32_t k = 0, int32_t c = 0)
        : RPCPlayerInfoBase(true, false, true, r), pointer(p), wanted(w), fire(f), satelliteFire(sf), missile(m),
          key(k), character(c)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerInfo>(packet);
        packet.doFloat16(pointer.x);
        packet.doFloat16(pointer.y);
        packet.doFloat16(wanted.x);
        packet.doFloat16(wanted.y);
        pointer.z = wanted.z = 0.0f;
        packet.doBool(fire);
        packet.doBool(satelliteFire);
        packet.doBool(missile);
        packet.doVarInt(key);
        packet.doVarInt(character);
    }
    void execute() override { record()->local_setInput(pointer, wanted, fire, satelliteFire, missile, key, character); }
    V3 pointer;
    V3 wanted;
    bool fire;
    bool satelliteFire;
    bool missile;
    int32_t key;
    int32_t character;
};

class RPCPlayerInfoSendChatMessage : public RPCPlayerInfoBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerInfoSendChatMessage(ZeqBase* r = nullptr, const UString& t = u"")
        : RPCPlayerInfoBase(true, false, true, r), text(t)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerInfo>(packet);
        packet.doUString(text, PlayerInfo::MAX_CHAT);
    }
    void execute() override { record()->local_sendChatMessage(text); }
    UString text;
};

class RPCPlayerInfoSetPointerPosition : public RPCPlayerInfoBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerInfoSetPointerPosition(ZeqBase* r = nullptr, float px = 0.0f, float py = 0.0f)
        : RPCPlayerInfoBase(true, true, false, r), x(px), y(py)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerInfo>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
    }
    void execute() override { record()->local_setPointerPosition(x, y); }
    float x;
    float y;
};

class RPCPlayerInfoSetPing : public RPCPlayerInfoBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerInfoSetPing(ZeqBase* r = nullptr, float s = 0.0f) : RPCPlayerInfoBase(true, true, false, r), seconds(s) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerInfo>(packet);
        packet.doFloat16(seconds);
    }
    void execute() override { record()->local_setPing(seconds); }
    float seconds;
};

class RPCPlayerInfoSetColours : public RPCPlayerInfoBase
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCPlayerInfoSetColours(ZeqBase* r = nullptr, const uint32_t* c = nullptr)
        : RPCPlayerInfoBase(true, true, true, r)
    {
        for (int i = 0; i < 9; ++i)
            colours[i] = c ? c[i] : 0u;
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerInfo>(packet);
        for (uint32_t& c : colours)
            packet.doInt32(c);
    }
    void execute() override { record()->local_setColours(colours); }
    uint32_t colours[9];
};

class RPCPlayerInfoSetPaintJob : public RPCPlayerInfoBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerInfoSetPaintJob(ZeqBase* r = nullptr, int32_t f = 0, int32_t p = 0, int32_t w = 0)
        : RPCPlayerInfoBase(true, true, true, r), fuselage(f), pods(p), wing(w)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerInfo>(packet);
        packet.doVarInt(fuselage);
        packet.doVarInt(pods);
        packet.doVarInt(wing);
    }
    void execute() override { record()->local_setPaintJob(fuselage, pods, wing); }
    int32_t fuselage;
    int32_t pods;
    int32_t wing;
};

// Calls of one or two var-ints that every peer runs.
template <void (PlayerInfo::*Body)(int32_t)> class RPCPlayerInfoInt : public RPCPlayerInfoBase
{
public:
    RPCPlayerInfoInt(ZeqBase* r = nullptr, int32_t v = 0) : RPCPlayerInfoBase(true, true, false, r), value(v) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerInfo>(packet);
        packet.doVarInt(value);
    }
    void execute() override { (record()->*Body)(value); }
    int32_t value;
};

template <void (PlayerInfo::*Body)(int32_t, int32_t)> class RPCPlayerInfoIntPair : public RPCPlayerInfoBase
{
public:
    RPCPlayerInfoIntPair(ZeqBase* r = nullptr, int32_t a = 0, int32_t b = 0)
        : RPCPlayerInfoBase(true, true, false, r), first(a), second(b)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerInfo>(packet);
        packet.doVarInt(first);
        packet.doVarInt(second);
    }
    void execute() override { (record()->*Body)(first, second); }
    int32_t first;
    int32_t second;
};

#define PLAYERINFO_CALL(Name, Template, Body)                                                                          \
    class Name : public Template<Body>                                                                                 \
    {                                                                                                                  \
        ZEQ_DECLARE_CLASS();                                                                                           \
                                                                                                                       \
    public:                                                                                                            \
        using Template<Body>::Template;                                                                                \
    }

PLAYERINFO_CALL(RPCPlayerInfoSetLives, RPCPlayerInfoInt, &PlayerInfo::local_setLives);
PLAYERINFO_CALL(RPCPlayerInfoAddScore, RPCPlayerInfoInt, &PlayerInfo::local_addScore);
PLAYERINFO_CALL(RPCPlayerInfoSetFoodCounter, RPCPlayerInfoInt, &PlayerInfo::local_setFoodCounter);
PLAYERINFO_CALL(RPCPlayerInfoSetMissiles, RPCPlayerInfoInt, &PlayerInfo::local_setMissiles);
PLAYERINFO_CALL(RPCPlayerInfoSetExtraLifeScore, RPCPlayerInfoIntPair, &PlayerInfo::local_setExtraLifeScore);
PLAYERINFO_CALL(RPCPlayerInfoGiveBonus, RPCPlayerInfoIntPair, &PlayerInfo::local_giveBonus);

GameControllerView* controller()
{
    return GameControllerView::current();
}

bool handicap(int32_t index)
{
    GameControllerView* gc = controller();
    return gc && gc->hasHandicap(index);
}

ZEQ_REGISTER_CLASS(RPCPlayerInfoConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSetConnection, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSetInput, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSendChatMessage, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSetColours, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSetPaintJob, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSetPointerPosition, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSetPing, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSetLives, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSetExtraLifeScore, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoAddScore, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoGiveBonus, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSetFoodCounter, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSetMissiles, RPC);

} // namespace playercalls

using namespace playercalls;

ZEQ_REGISTER_CLASS(PlayerInfo, ZeqBase);

ProfileManager* PlayerInfo::profiles = nullptr;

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
    static const int32_t spacing[3] = {1000, 3000, 10000};
    int32_t step = spacing[std::max(difficulty, 0)] * 1000;
    nextExtraLifeScore = step;
    extraLifeStep = step;
    if (handicap(GameControllerView::UNLOCKABLESCORING_ONELIFE)) setLives(1);
    connectionId = newConnectionId;
    index = newIndex;
    name = newName;
}

void PlayerInfo::construct(uint32_t newConnectionId, int32_t newIndex, const UString& newName)
{
    RPCPlayerInfoConstruct(this, newConnectionId, newIndex, newName).call();
}

void PlayerInfo::setConnection(uint32_t newConnectionId, const UString& newName)
{
    RPCPlayerInfoSetConnection(this, newConnectionId, newName).call();
}

void PlayerInfo::setInput(const V3& pointer, const V3& wanted, bool fire, bool satelliteFire, bool missile, int32_t key,
                          int32_t character)
{
    RPCPlayerInfoSetInput(this, pointer, wanted, fire, satelliteFire, missile, key, character).call();
}

void PlayerInfo::sendChatMessage(const UString& text)
{
    RPCPlayerInfoSendChatMessage(this, cleanChatText(text)).call();
}

void PlayerInfo::setPointerPosition(const V3& at)
{
    RPCPlayerInfoSetPointerPosition(this, at.x, at.y).call();
}

void PlayerInfo::setPing(float seconds)
{
    RPCPlayerInfoSetPing(this, seconds).call();
}

void PlayerInfo::setLives(int32_t n)
{
    RPCPlayerInfoSetLives(this, n).call();
}

void PlayerInfo::setExtraLifeScore(int32_t next, int32_t step)
{
    RPCPlayerInfoSetExtraLifeScore(this, next, step).call();
}

void PlayerInfo::addScore(int32_t points)
{
    RPCPlayerInfoAddScore(this, points).call();
}

void PlayerInfo::giveBonus(int32_t kind, int32_t count)
{
    RPCPlayerInfoGiveBonus(this, kind, count).call();
}

void PlayerInfo::setFoodCounter(int32_t units)
{
    RPCPlayerInfoSetFoodCounter(this, units).call();
}

void PlayerInfo::setMissiles(int32_t n)
{
    RPCPlayerInfoSetMissiles(this, n).call();
}

void PlayerInfo::setColours(const uint32_t colours[9])
{
    RPCPlayerInfoSetColours(this, colours).call();
}

void PlayerInfo::setPaintJob(int32_t fuselage, int32_t pods, int32_t wing)
{
    RPCPlayerInfoSetPaintJob(this, fuselage, pods, wing).call();
}

PlayerInfo::ShipLook PlayerInfo::chooseShipLook(bool bBlack, bool bWhite, bool bGold, const uint32_t w[12])
{
    if (bBlack)
        return {{0xff000000u, 0xff800000u, 0, 0, 0, 0xffff0000u, 0xffffffffu, 0xff800000u, 0xff000000u}, {0, 0, 0}};
    if (bWhite)
        return {
            {0xffffffffu, 0xffffffffu, 0xff808080u, 0xff404040u, 0xff808080u, 0, 0xffffffffu, 0xff808080u, 0xffffffffu},
            {1, 2, 1}};
    if (bGold)
        return {{0xffd58218u, 0xfff9a11cu, 0, 0xffd58218u, 0, 0, 0xffffe479u, 0xffd58218u, 0xffffc979u}, {0, 1, 0}};
    // A damaged profile may hold any word: the opacity is one of five steps.
    uint32_t alpha = static_cast<uint32_t>(static_cast<double>(std::min<uint32_t>(w[11], 4u)) / 4.0 * 223.0 + 32.0);
    auto withAlpha = [alpha](uint32_t c) { return (c & 0x00ffffffu) | (alpha << 24); };
    static const uint32_t highlights[5] = {0x00ffffffu, 0x40ffffffu, 0x80ffffffu, 0xc0ffffffu, 0xffffffffu};
    uint32_t h = highlights[std::min<uint32_t>(w[10], 4u)];
    uint32_t e = (h & 0x00ffffffu) | ((((h >> 24) * 3) / 4) << 24);
    return {{w[0], w[1], withAlpha(w[3]), withAlpha(w[5]), withAlpha(w[7]), e, e, w[8], w[9]},
            {static_cast<int32_t>(w[2]), static_cast<int32_t>(w[4]), static_cast<int32_t>(w[6])}};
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
    packet.doExternalReference(this);
    if (kind == 0) {
        score.netSerialize(packet);
        lives.netSerialize(packet);
        ProfileData* profile = profiles ? &profiles->getCurrentProfile() : nullptr;
        if (profile && packet.isWriting()) profile->livesRecord = lives;
        // The profile remembers the fewest lives this game reached: a saved game cannot restore more.
        if (profile && packet.isReading() && profile->livesRecord < lives) lives = profile->livesRecord;
        foodCounter.netSerialize(packet);
        nextExtraLifeScore.netSerialize(packet);
        extraLifeStep.netSerialize(packet);
    }
    missiles.netSerialize(packet);
}

void PlayerInfo::steerByKeyboard(double dt, bool left, bool right, bool up, bool down, int32_t sensitivity,
                                 float pixelScale)
{
    float acceleration = 2048.0f + 8192.0f * static_cast<float>(sensitivity) / 4.0f;
    float change = acceleration * static_cast<float>(dt);
    if (left) keyboardVelocity.x -= change;
    if (right) keyboardVelocity.x += change;
    if (up) keyboardVelocity.y += change;
    if (down) keyboardVelocity.y -= change;
    auto settle = [&](float& v) {
        float rest = change * 0.5f;
        v = v > 0.0f ? std::max(v - rest, 0.0f) : std::min(v + rest, 0.0f);
        v = std::clamp(v, -maxKeyboardSpeed, maxKeyboardSpeed);
    };
    settle(keyboardVelocity.x);
    settle(keyboardVelocity.y);
    localWantedPosition.x += keyboardVelocity.x * static_cast<float>(dt) * pixelScale;
    localWantedPosition.y += keyboardVelocity.y * static_cast<float>(dt) * pixelScale;
}

void PlayerInfo::updatePointerControl(bool bAnyPointerDown)
{
    float speed2 = keyboardVelocity.x * keyboardVelocity.x + keyboardVelocity.y * keyboardVelocity.y +
                   keyboardVelocity.z * keyboardVelocity.z;
    if (bPointerControl && speed2 > 1.0f)
        bPointerControl = false;
    else if (!bPointerControl && bAnyPointerDown)
        bPointerControl = true;
}

void PlayerInfo::steerTowards(const V3& target, bool bMouse, double dt, float pixelScale)
{
    if (bMouse) {
        localWantedPosition = target;
        return;
    }
    float dx = target.x - localWantedPosition.x;
    float dy = target.y - localWantedPosition.y;
    float distance = std::sqrt(dx * dx + dy * dy);
    float step = 1024.0f * static_cast<float>(dt) * pixelScale;
    if (distance <= step) {
        localWantedPosition.x = target.x;
        localWantedPosition.y = target.y;
        return;
    }
    localWantedPosition.x += dx / distance * step;
    localWantedPosition.y += dy / distance * step;
}

void PlayerInfo::notePendingInput(bool fire, bool satelliteFire, bool missile, int32_t key, int32_t character)
{
    pendingFire = pendingFire || fire;
    pendingSatelliteFire = pendingSatelliteFire || satelliteFire;
    pendingMissile = pendingMissile || missile;
    if (pendingKey == 0) pendingKey = key;
    if (pendingChar == 0) pendingChar = character;
}

V3 PlayerInfo::pointerToWorld(const V3& pointer, bool bMouse, int32_t screenScaling, int32_t screenHeight,
                              float pixelScale)
{
    if (bMouse) {
        pointerOffset = 0;
    } else if (screenScaling == 1) {
        pointerOffset = 50;
    } else {
        float h = static_cast<float>(std::max(screenHeight, 8));
        float c = std::clamp((pointer.y + h / 2.0f) / (h / 8.0f), 0.0f, 1.0f);
        pointerOffset = static_cast<int32_t>(40.0f + 40.0f * c);
    }
    return V3(pointer.x * pixelScale, (pointer.y + static_cast<float>(pointerOffset)) * pixelScale,
              pointer.z * pixelScale);
}

void PlayerInfo::updateDisplayPosition(double dt)
{
    auto* role = THEROLE;
    Node* server = role && role->isClient() ? role->firstNode() : nullptr;
    if (!server) return;
    updateDisplayPositionAt(ZeqNetwork::engineTime(), server->ping, dt);
}

void PlayerInfo::updateDisplayPositionAt(double now, double roundTrip, double dt)
{
    double t = now - roundTrip;
    V3 old = displayPosition;
    displayVelocity = V3();
    while (!positionHistory.empty() && positionHistory.front().time < t - 1.0)
        positionHistory.pop_front();
    if (positionHistory.empty()) return;
    size_t i = positionHistory.size();
    while (i > 0 && !(positionHistory[i - 1].time < t))
        --i;
    if (i == 0) {
        displayPosition = positionHistory.front().position;
    } else {
        const HistoryRecord& from = positionHistory[i - 1];
        HistoryRecord to = i < positionHistory.size() ? positionHistory[i] : HistoryRecord{now, localWantedPosition};
        double span = to.time - from.time;
        float f = span > 0.0 ? static_cast<float>(std::clamp((t - from.time) / span, 0.0, 1.0)) : 1.0f;
        displayPosition = V3(from.position.x + (to.position.x - from.position.x) * f,
                             from.position.y + (to.position.y - from.position.y) * f,
                             from.position.z + (to.position.z - from.position.z) * f);
    }
    displayVelocity = V3(displayPosition.x - old.x, displayPosition.y - old.y, displayPosition.z - old.z);
    if (dt > 0.0) {
        auto tilt = [&](float v) {
            float speed = static_cast<float>(v / dt);
            return std::clamp((speed + maxKeyboardSpeed) / (2.0f * maxKeyboardSpeed), 0.0f, 1.0f) * 2.0f - 1.0f;
        };
        tiltX = tilt(displayVelocity.x);
        tiltY = tilt(displayVelocity.y);
    }
}

void PlayerInfo::local_setConnection(uint32_t newConnectionId, const UString& newName)
{
    connectionId = newConnectionId;
    name = newName;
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
    UString clean;
    for (UChar c : text) {
        if (static_cast<int32_t>(clean.size()) >= MAX_CHAT) break;
        if (c < 0x20 || c == 0x7f) continue;
        clean.push_back(c);
    }
    return clean;
}

void PlayerInfo::local_sendChatMessage(const UString& text)
{
    // The line came from a client: cleaned again, and only ever passed as an argument.
    UString line = cleanChatText(text);
    zeqLog(u"%s PlayerInfo::local_sendChatMessage | Chat message: %s",
           THEROLE && THEROLE->isServer() ? u"SERVER" : u"CLIENT", line.c_str());
    chatLines.push_back(formatString(u"%s: %s", name.c_str(), line.c_str()));
}

void PlayerInfo::local_setLives(int32_t n)
{
    if (bOutOfLives) return;
    lives = n;
    if (ServerScope scope; scope.runs()) {
        auto* role = THEROLE;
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

void PlayerInfo::local_giveBonus(int32_t kind, int32_t count)
{
    GameControllerView* gc = controller();
    int32_t points = bonusPoints(kind, count, gc ? gc->planet : 0);
    if (points > 0) addScore(points);
    if (ClientScope scope; scope.runs()) {
        if (!isLocalRecord() || !zeq || !zeq->pResourceManager) return;
        playSoundWithVolume(zeq->pResourceManager->find<Sound>(false, bonusSoundName(kind)), 1.0f);
    }
}

bool PlayerInfo::acceptsCallFrom(const ZeqBase* target, uint32_t senderUID)
{
    auto* record = dynamic_cast<const PlayerInfo*>(target);
    return !record || record->connectionId == senderUID;
}
