// The game controller: creation and the start of a game, the campaign position (the wave, the
// planet and the weapon power they ask for), the world areas of the screen, the server's
// announcement of each state change to every peer and the replicated state. What each state does
// when it is entered is in GameControllerStates.cpp.
#include "game/session/GameController.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/animation/ContextBlender.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRole.h"
#include "game/player/PlayerInfo.h"
#include "game/session/ContextBackgroundBlender.h"
#include "game/session/ContextHud.h"
#include "game/session/GameConfiguration.h"
#include "game/session/MyRootObject.h"
#include "game/session/ProfileManager.h"
#include "game/session/TestSwitches.h"
#include "game/shell/Global.h"
#include "game/waves/Wave.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace controllercalls
{

class RPCGameControllerBase : public RPC
{
public:
    using RPC::RPC;
    GameController* controller() const { return static_cast<GameController*>(target); }
};

class RPCGameControllerStartGame : public RPCGameControllerBase
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCGameControllerStartGame(ZeqBase* gc = nullptr) : RPCGameControllerBase(true, true, false, gc) {}
    void serialize(Packet& packet) override { serializeTarget<GameController>(packet); }
    void execute() override { controller()->local_startGame(); }
};

class RPCGameControllerOnStateChange : public RPCGameControllerBase
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCGameControllerOnStateChange(ZeqBase* gc = nullptr) : RPCGameControllerBase(true, true, false, gc) {}
    void serialize(Packet& packet) override { serializeTarget<GameController>(packet); }
    void execute() override { controller()->local_onStateChange(); }
};

class RPCGameControllerSetWave : public RPCGameControllerBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGameControllerSetWave(ZeqBase* gc = nullptr, int32_t w = 0)
        : RPCGameControllerBase(true, true, false, gc), wave(w)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<GameController>(packet);
        packet.doVarInt(wave);
    }
    void execute() override { controller()->local_setWave(wave); }
    int32_t wave;
};

} // namespace controllercalls

using namespace controllercalls;

ZEQ_REGISTER_CLASS(GameController, Context);
ZEQ_REGISTER_CLASS(RPCGameControllerStartGame, RPC);
ZEQ_REGISTER_CLASS(RPCGameControllerOnStateChange, RPC);
ZEQ_REGISTER_CLASS(RPCGameControllerSetWave, RPC);

GameController::GameController()
{
    showZoneStrip = [this](const V3& at, float radius, bool bSafe) { showLevelZoneStrip(at, radius, bSafe); };
}

GameController* GameController::current()
{
    return dynamic_cast<GameController*>(GameControllerView::current());
}

GameController::~GameController()
{
    // Outside the tree, so nothing else deletes it while the game runs; a role that is being
    // destroyed (none current) deletes every object without a parent itself.
    if (NetRoleBase::current()) {
        if (currentWave) currentWave->netDelete();
        if (pendingObjects) pendingObjects->netDelete();
    }
    currentWave = nullptr;
    pendingObjects = nullptr;
    releaseView();
}

void GameController::startGame()
{
    RPCGameControllerStartGame(this).call();
    // Before the first state's entry, which shows the planet of the wave.
    if (const int32_t first = testSwitches().startWave; first > 0) setWave(first);
}

void GameController::setWave(int32_t w)
{
    RPCGameControllerSetWave(this, w).call();
}

void GameController::local_startGame()
{
    NetRole* role = THEROLE;
    if (global) {
        ProfileData& profile = global->profiles.getCurrentProfile();
        difficulty = profile.difficulty;
        for (int32_t i = 0; i < UNLOCKABLE_COUNT; ++i)
            unlockables[i] = missionUnlockables[i] = profile.unlockableOn[i] != 0;
        bWingmanAllowed = role->gameType == NetRole::GAME_LOCAL && global->configuration.bAllowWingman;
    }
    setWave(0);

    Context** contexts[] = {&backgroundContext, &worldContext, &overlayContext, &hudContext};
    for (Context** c : contexts) {
        // The background and the world move their cameras by blending between key cameras.
        if (c == &hudContext)
            *c = new ContextHud;
        else if (c == &backgroundContext)
            *c = new ContextBackgroundBlender;
        else if (c == &worldContext)
            *c = new ContextBlender;
        else
            *c = new Context;
        role->registerObject(*c, 0);
        netAddChild(*c);
    }
    pendingObjects = new ZeqBase;
    role->registerObject(pendingObjects, 0);
    for (int32_t i = 0; i < LAYER_COUNT; ++i) {
        layers[i] = new ZeqBase;
        role->registerObject(layers[i], 0);
        worldContext->netAddChild(layers[i]);
        // The level's polyp spawners and cave plants tick and draw right above the enemies.
        if (i + 1 == ENEMY_LAYER) {
            for (ZeqBase** list : {&polypSpawnerList, &cavePlantList}) {
                *list = new ZeqBase;
                role->registerObject(*list, 0);
                worldContext->netAddChild(*list);
            }
        }
    }
    bindLayerNames();
    netGotoState(STATE_STARTING, 0.0);
}

void GameController::bindLayerNames()
{
    terrainLayer = layer(1);
    lowEffectLayer = layer(3);
    enemyShotLayer = layer(5);
    pickupLayer = layer(6);
    enemyBackLayer = layer(ENEMY_BACK_LAYER);
    enemyLayer = layer(ENEMY_LAYER);
    playerShotLayer = layer(9);
    playerFlashLayer = layer(10);
    satelliteLayer = layer(12);
    shipLayer = layer(13);
    effectsLayer = layer(14);
}

void GameController::local_setWave(int32_t w)
{
    wave = std::clamp(w, 0, LAST_WAVE);
    planet = wave / WAVES_PER_PLANET;
    waveInPlanet = wave % WAVES_PER_PLANET;
    ZEQ_ASSERT_TEXT(planet < NUMPLANETS, "planet<NUMPLANETS");
    waveProgress = std::clamp(static_cast<float>(wave / static_cast<double>(LAST_WAVE)), 0.0f, 1.0f);
    planetProgress = std::clamp(static_cast<float>(planet / static_cast<double>(NUMPLANETS - 1)), 0.0f, 1.0f);
}

int32_t GameController::minimumPower(bool bBossWave) const
{
    return (planet + 1) / 2 + (bBossWave ? 3 : 0);
}

int32_t GameController::powerupsToGive(int32_t power, bool bBossWave) const
{
    return std::max(minimumPower(bBossWave) - power, 0);
}

void GameController::onStateChange()
{
    // Only the server's switch is announced; a client learns of it from these two calls.
    if (ServerScope scope; scope.runs()) {
        // The wave is created and replicated before the state is announced, so that the entry
        // action finds it on every peer and draws the shared numbers there in the same order.
        if (state == STATE_WAVE_START) prepareWave();
        netSetState(state);
        RPCGameControllerOnStateChange(this).call();
    }
}

void GameController::computeWorldAreas(int32_t w, int32_t h, float cameraZ)
{
    const int32_t w2 = w / 2;
    const int32_t h2 = h / 2;
    const float s = w2 > 0 && viewScale != 0.0f ? cameraZ / static_cast<float>(-w2) / viewScale : 0.0f;
    visibleArea = FloatRect{-w2 * s, h2 * s, w2 * s, -h2 * s};
    playArea = FloatRect{visibleArea.left + 20.0f * s, visibleArea.top - 15.0f * (s + 1.0f),
                         visibleArea.right - 20.0f * s, visibleArea.bottom + 25.0f * (s + 1.0f)};
    playAreaBorder =
        FloatRect{playArea.left - 5.0f, playArea.top + 5.0f, playArea.right + 5.0f, playArea.bottom - 5.0f};
    cullArea =
        FloatRect{visibleArea.left * 1.1f, visibleArea.top * 1.1f, visibleArea.right * 1.1f, visibleArea.bottom * 1.1f};
    pixelScale = s;
}

bool GameController::allPlayersOut() const
{
    auto* root = MyRootObject::current();
    if (!root) return false;
    bool anyConnected = false;
    bool allOut = true;
    root->forEachPlayer([&](PlayerInfo* p) {
        anyConnected = anyConnected || p->connectionId != PlayerInfo::NO_CONNECTION;
        allOut = allOut && p->bOutOfLives;
    });
    return anyConnected && allOut;
}

bool GameController::worldPartsFit(Context* const (&contexts)[4], ZeqBase* const (&holders)[LAYER_COUNT + 1]) const
{
    std::vector<const ZeqBase*> seen;
    auto distinct = [&](const ZeqBase* object) {
        if (!object) return true;
        if (object == this || std::find(seen.begin(), seen.end(), object) != seen.end()) return false;
        seen.push_back(object);
        return true;
    };
    for (Context* context : contexts)
        if (!distinct(context)) return false;
    for (ZeqBase* holder : holders)
        if (!distinct(holder) || (holder && holder->getClass() != ZeqBase::staticClass())) return false;
    return true;
}

void GameController::netSerializeState(Packet& packet)
{
    Context::netSerializeState(packet);
    // The state and the change that is due; a joining peer waits for the server's call to make it.
    int32_t pending = stateGoto;
    float inState = static_cast<float>(timeInState);
    packet.doVarInt(state);
    packet.doVarInt(pending);
    packet.doFloat16(inState);
    if (packet.isReading()) {
        stateGoto = pending;
        timeInState = std::isfinite(inState) ? inState : 0.0;
        stateLeft = 0.0;
    }
    // The contexts, the queue and the layers are read aside and taken only when they are what they
    // must be: the controller ticks, draws and empties them.
    Context* contexts[4] = {backgroundContext, overlayContext, worldContext, hudContext};
    for (Context*& context : contexts)
        packet.doPointer(context);
    ZeqBase* holders[LAYER_COUNT + 1];
    holders[0] = pendingObjects;
    static constexpr int32_t LAYER_ORDER[LAYER_COUNT] = {1, 2, 3, 6, 5, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int32_t i = 0; i < LAYER_COUNT; ++i)
        holders[i + 1] = layers[LAYER_ORDER[i] - 1];
    for (ZeqBase*& holder : holders)
        packet.doPointer(holder);
    if (packet.isReading()) {
        if (worldPartsFit(contexts, holders)) {
            backgroundContext = contexts[0];
            overlayContext = contexts[1];
            worldContext = contexts[2];
            hudContext = contexts[3];
            pendingObjects = holders[0];
            for (int32_t i = 0; i < LAYER_COUNT; ++i)
                layers[LAYER_ORDER[i] - 1] = holders[i + 1];
        } else {
            packet.setReadError();
        }
    }
    // The level's two spawn lists, taken only when they are plain lists apart from everything above.
    ZeqBase* levelLists[2] = {polypSpawnerList, cavePlantList};
    for (ZeqBase*& list : levelLists)
        packet.doPointer(list);
    if (packet.isReading()) {
        bool bFit = levelLists[0] != levelLists[1] || !levelLists[0];
        for (ZeqBase* list : levelLists) {
            if (!list) continue;
            bFit = bFit && list != this && list->getClass() == ZeqBase::staticClass() &&
                   std::find(std::begin(contexts), std::end(contexts), list) == std::end(contexts) &&
                   std::find(std::begin(holders), std::end(holders), list) == std::end(holders);
        }
        if (bFit) {
            polypSpawnerList = levelLists[0];
            cavePlantList = levelLists[1];
        } else {
            packet.setReadError();
        }
    }
    ZeqBase* unused = nullptr;
    packet.doPointer(unused);
    packet.doPointer(currentWave);
    netSerializeCameraState(packet);
    for (int32_t i = 0; i < UNLOCKABLE_COUNT; ++i) {
        packet.doBool(unlockables[i]);
        packet.doBool(missionUnlockables[i]);
    }
    packet.doBool(bWingmanAllowed);
    packet.doBool(bResumedGame);
    int32_t planetNumber = planet;
    int32_t inPlanet = waveInPlanet;
    packet.doVarInt(wave);
    packet.doVarInt(planetNumber);
    packet.doVarInt(inPlanet);
    packet.doVarInt(difficulty);
    float progress[2] = {waveProgress, planetProgress};
    packet.doBytes(progress, sizeof progress);
    netSerializeViewState(packet);
    // Every peer counts the kills in the kill call's body; a peer that joins late takes the counts
    // so far, or its wave's results and the players' kill records start behind everyone else's.
    for (GameStatistics* counted : {&waveStatistics, &planetStatistics, &gameStatistics}) {
        int32_t killed = counted->enemiesKilled.get();
        packet.doVarInt(killed);
        if (packet.isReading()) counted->enemiesKilled = std::max(killed, 0);
    }
    if (packet.isReading()) {
        // The planet and the progress follow from the wave number; the received copies are not
        // trusted to agree with it.
        local_setWave(wave);
        difficulty = std::clamp(difficulty, 0, 2);
        bindLayerNames();
        if (currentWave) currentWave->controllerLink.set(this);
    }
}
