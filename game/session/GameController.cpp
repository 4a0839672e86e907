// The game controller: creation, the campaign position and the states of the game's flow.
#include "game/session/GameController.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/animation/ContextBlender.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRole.h"
#include "game/level/PlanetData.h"
#include "game/player/PlayerInfo.h"
#include "game/session/MyRootObject.h"
#include "game/session/ProfileManager.h"
#include "game/shell/Global.h"

#include <algorithm>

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

GameController::GameController() = default;

GameController::~GameController()
{
    // Outside the tree, so nothing else deletes it while the game runs; a role that is being
    // destroyed (none current) deletes every object without a parent itself.
    if (pendingObjects && NetRoleBase::current()) pendingObjects->netDelete();
    pendingObjects = nullptr;
    releaseView();
}

void GameController::startGame()
{
    RPCGameControllerStartGame(this).call();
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
        *c = c == &backgroundContext || c == &worldContext ? new ContextBlender : new Context;
        role->registerObject(*c, 0);
        netAddChild(*c);
    }
    pendingObjects = new ZeqBase;
    role->registerObject(pendingObjects, 0);
    for (ZeqBase*& l : layers) {
        l = new ZeqBase;
        role->registerObject(l, 0);
        worldContext->netAddChild(l);
    }
    bindLayerNames();
    netGotoState(STATE_STARTING, 0.0);
}

void GameController::bindLayerNames()
{
    terrainLayer = layer(1);
    pickupLayer = layer(6);
    enemyLayer = layer(8);
    playerShotLayer = layer(9);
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
        netSetState(state);
        RPCGameControllerOnStateChange(this).call();
    }
}

void GameController::enterState(int32_t next, double delay)
{
    netGotoState(next, delay);
}

void GameController::local_onStateChange()
{
    stateHistory.push_back(state);
    switch (state) {
    case STATE_RESUMED:
        break;
    case STATE_STARTING:
        enterState(STATE_PLANET_INTRO, 0.001);
        break;
    case STATE_PLANET_INTRO:
        if (playerShotLayer) playerShotLayer->netDeleteChildren();
        setCameraZoom(1.0f, 0.25f);
        setCameraHeading(HALF_PI_FLOAT, 0.25f);
        loadPlanetScenery();
        if (currentLevel) placeCameraForWave(waveInPlanet, 8.0);
        enterState(STATE_ARRIVAL, 1.0);
        break;
    case STATE_ARRIVAL:
        enterState(STATE_PLANET_TITLE, 3.0);
        break;
    case STATE_PLANET_TITLE:
        loadPlanetScenery();
        if (currentLevel) placeCameraForWave(waveInPlanet, 4.0);
        setMusic(PlanetData::getPlanetMusic(planet));
        enterState(STATE_WAVE_START, 4.0);
        break;
    case STATE_WAVE_START:
        loadPlanetScenery();
        if (currentLevel) placeCameraForWave(waveInPlanet, 0.0);
        enterState(STATE_WAVE_BUILD, currentLevel ? 0.001 : 3.0);
        break;
    case STATE_WAVE_BUILD:
        timeWithoutPrimaryEnemies = 0.0;
        enterState(STATE_PLAYING, 0.1);
        break;
    case STATE_PLAYING:
        break;
    case STATE_WAVE_END: {
        waveStatistics.wavesFlown = waveStatistics.wavesFlown.get() + 1;
        // Decided before the wave advances: the number stays at the last wave once it is passed.
        bGameWon = wave >= LAST_WAVE;
        local_setWave(wave + 1);
        ZEQ_LOG(u"Wave is now %d", wave);
        if (bGameWon) awardVictory();
        if (bGameWon || waveInPlanet == 9) {
            fadeOutMusic(2.0f);
            enterState(STATE_RESULTS, 3.0);
        } else if (waveInPlanet == 0) {
            fadeOutMusic(2.0f);
            enterState(STATE_PLANET_CLEARED, 3.0);
        } else {
            enterState(STATE_RESULTS, currentLevel ? 0.001 : 1.5);
        }
        break;
    }
    case STATE_RESULTS:
        recordWaveResults();
        if (bGameWon)
            enterState(STATE_VICTORY, 1.0);
        else if (waveInPlanet == 0)
            enterState(STATE_LEAVING_PLANET, 1.0);
        else
            enterState(STATE_WAVE_START, currentLevel ? 0.001 : 1.0);
        break;
    case STATE_PLANET_CLEARED:
        enterState(STATE_RESULTS, 3.0);
        break;
    case STATE_LEAVING_PLANET:
        if (PlanetData::enterHyperspace(std::max(planet - 1, 0))) {
            setCameraZoom(1.0f, 0.25f);
            setCameraHeading(HALF_PI_FLOAT, 0.25f);
            enterState(STATE_BETWEEN_PLANETS, 7.0);
            break;
        }
        setCameraHeading(HALF_PI_FLOAT, 0.25f);
        enterState(STATE_BETWEEN_PLANETS, 5.0);
        break;
    case STATE_BETWEEN_PLANETS:
        enterState(STATE_PLANET_INTRO, 2.0);
        break;
    case STATE_GAME_OVER:
        finalizeGame(false);
        fadeOutMusic(2.0f);
        enterState(STATE_GAME_OVER_MESSAGE, 3.0);
        break;
    case STATE_GAME_OVER_MESSAGE:
        enterState(STATE_AFTER_GAME_OVER, 10.0);
        break;
    case STATE_VICTORY:
        enterState(STATE_ENDING_SCENE, 10.0);
        break;
    case STATE_ENDING_SCENE:
        enterState(STATE_LEAVE, 0.001);
        break;
    case STATE_AFTER_GAME_OVER:
        enterState(STATE_LEAVE, 2.0);
        break;
    case STATE_LEAVE:
        if (NetRole* role = THEROLE) role->quitReason = NetRole::QUIT_GAME_OVER;
        break;
    default:
        break;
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

void GameController::tickContents(double time, double dt)
{
    if (worldContext && worldContext->camera && zeq && zeq->pZeqGraphics)
        computeWorldAreas(zeq->pZeqGraphics->screenWidth, zeq->pZeqGraphics->screenHeight, worldContext->camera->eye.z);

    if (primaryEnemyCount == 0)
        timeWithoutPrimaryEnemies += dt;
    else
        timeWithoutPrimaryEnemies = 0.0;
    primaryEnemyCount = secondaryEnemyCount = 0;

    if (ServerScope scope; scope.runs()) {
        if ((state == STATE_PLAYING || state == STATE_WAVE_END || state == STATE_PLANET_CLEARED) && allPlayersOut())
            netGotoState(STATE_GAME_OVER, 0.0);
    }
    tickCameraHeading(time, dt);
    Context::tickContents(time, dt);
    updateCameraRail(dt);
}

void GameController::netSerializeState(Packet& packet)
{
    Context::netSerializeState(packet);
    packet.doPointer(backgroundContext);
    packet.doPointer(worldContext);
    packet.doPointer(overlayContext);
    packet.doPointer(hudContext);
    packet.doPointer(pendingObjects);
    for (ZeqBase*& l : layers)
        packet.doPointer(l);
    packet.doVarInt(wave);
    packet.doVarInt(difficulty);
    for (int32_t i = 0; i < UNLOCKABLE_COUNT; ++i) {
        packet.doBool(unlockables[i]);
        packet.doBool(missionUnlockables[i]);
    }
    packet.doBool(bResumedGame);
    packet.doBool(bWingmanAllowed);
    packet.doBool(bGameWon);
    packet.doVarInt(state);
    netSerializeViewState(packet);
    if (packet.isReading()) {
        local_setWave(wave);
        difficulty = std::clamp(difficulty, 0, 2);
        bindLayerNames();
    }
}
