// The game controller: creation, the campaign position and the states of the game's flow.
#include "game/session/GameController.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/Language.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/animation/ContextBlender.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRole.h"
#include "game/frontend/gui/TransitionRings.h"
#include "game/level/PlanetData.h"
#include "game/player/PlayerInfo.h"
#include "game/session/ContextBackgroundBlender.h"
#include "game/session/ContextHud.h"
#include "game/session/GameConfiguration.h"
#include "game/session/MyRootObject.h"
#include "game/session/ProfileManager.h"
#include "game/session/TestSwitches.h"
#include "game/shell/ContextManager.h"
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

namespace
{

UString languageText(int32_t id)
{
    const UChar* text = zeq && zeq->pLanguage ? zeq->pLanguage->getString(id) : nullptr;
    return text ? UString(text) : UString();
}

UString keyName(int32_t code)
{
    return zeq && zeq->pKeyNames && code >= 0 && code < INPUT_CODE_COUNT ? zeq->pKeyNames[code] : UString();
}

// 1 mouse, 2 touch (0 before any input).
int32_t inputMode()
{
    return zeq && zeq->pZeqInput ? zeq->pZeqInput->inputMode : 0;
}

// The screen manager's rings close over the screen.
} // namespace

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
        enterPlanetIntro();
        break;
    case STATE_ARRIVAL:
        enterArrival();
        break;
    case STATE_PLANET_TITLE:
        enterPlanetTitle();
        break;
    case STATE_WAVE_START:
        enterWaveStart();
        break;
    case STATE_WAVE_BUILD:
        timeWithoutPrimaryEnemies = 0.0;
        if (ServerScope scope; scope.runs() && currentWave) currentWave->createWave();
        enterState(STATE_PLAYING, 0.1);
        break;
    case STATE_PLAYING:
        break;
    case STATE_WAVE_END:
        enterWaveEnd();
        break;
    case STATE_RESULTS:
        // Statistics, medals and saving; a won game's end is recorded there, once.
        recordWaveResults();
        if (bGameWon)
            enterState(STATE_VICTORY, 1.0);
        else if (waveInPlanet == 0)
            enterState(STATE_LEAVING_PLANET, 1.0);
        else
            enterState(STATE_WAVE_START, currentLevel ? 0.001 : 1.0);
        break;
    case STATE_PLANET_CLEARED:
        playNamedSound(u"soundMinorWin");
        setMessage(2, STR_WAVESYSTEMCLEAR, 3.0f, UString());
        if (PlanetData::enterHyperspace(std::max(planet - 1, 0))) setMessage(3, STR_WAVESYSTEMCLEARB, 3.0f, UString());
        enterState(STATE_RESULTS, 3.0);
        break;
    case STATE_LEAVING_PLANET:
        enterLeavingPlanet();
        break;
    case STATE_BETWEEN_PLANETS:
        if (ClientScope scope; scope.runs()) closeTransitionRings();
        enterState(STATE_PLANET_INTRO, 2.0);
        break;
    case STATE_GAME_OVER:
        finalizeGame(false);
        fadeOutMusic(2.0f);
        // The wave the test switch waits for will not end now: a scripted run closes instead of
        // sitting in the menus.
        if (testSwitches().stopAfterWave >= 0 && global && global->contextManager) {
            ZEQ_LOG(u"Game over in wave %d, before wave %d ended; closing.", wave, testSwitches().stopAfterWave);
            global->contextManager->bQuit = true;
        }
        enterState(STATE_GAME_OVER_MESSAGE, 3.0);
        break;
    case STATE_GAME_OVER_MESSAGE: {
        setMessage(2, STR_GAMEOVER, 7.0f, UString());
        playNamedSound(u"soundGameOver");
        const UString tip = PlanetData::getTip(planet, waveInPlanet);
        if (!tip.empty()) showTip(0, tip, 5.0);
        enterState(STATE_AFTER_GAME_OVER, 10.0);
        break;
    }
    case STATE_VICTORY:
        ZEQ_LOG(u"Campaign won");
        playNamedSound(u"soundMinorWin");
        setMessage(2, STR_WAVEEXCELLENT, 6.0f, UString());
        enterState(STATE_ENDING_SCENE, 10.0);
        break;
    case STATE_ENDING_SCENE:
        showInterlude(ENDING_INTERLUDE);
        enterState(STATE_LEAVE, 0.001);
        break;
    case STATE_AFTER_GAME_OVER:
        if (ClientScope scope; scope.runs()) closeTransitionRings();
        enterState(STATE_LEAVE, 2.0);
        break;
    case STATE_LEAVE:
        if (NetRole* role = THEROLE) role->quitReason = NetRole::QUIT_GAME_OVER;
        // A run of the whole campaign under the autoplay switch ends with its won game: the
        // program closes as its close button would.
        if (bGameWon && testSwitches().autoplaying() && global && global->contextManager) {
            ZEQ_LOG(u"Autoplay: the campaign is won and the game has ended; closing.");
            global->contextManager->bQuit = true;
        }
        break;
    default:
        break;
    }
}

void GameController::enterPlanetIntro()
{
    showInterlude(planet + 1);
    if (playerShotLayer) playerShotLayer->netDeleteChildren();
    setCameraZoom(1.0f, 0.25f);
    setCameraHeading(HALF_PI, 0.25f);
    loadPlanetScenery();
    if (currentLevel) placeCameraForWave(waveInPlanet, 8.0);
    enterState(STATE_ARRIVAL, 1.0);
}

void GameController::enterArrival()
{
    setStarfieldSpeed(25.0f, false);
    NetRole* role = THEROLE;
    const int32_t type = role ? role->gameType : NetRole::GAME_LOCAL;
    GameConfiguration* config = global ? &global->configuration : nullptr;
    if (planet == 0 && config) {
        if (type == NetRole::GAME_LAN || type == NetRole::GAME_INTERNET) {
            setMessage(MESSENGER_TIPS, 0, 4.0f,
                       formatString(languageText(STR_TIPCHAT).c_str(), keyName(config->chatKey).c_str()));
        } else if (type == NetRole::GAME_LOCAL && config->bTutorial) {
            const int32_t mode = inputMode();
            if (mode == 2) {
                showTip(STR_ENUMFIRINGMETHOD0DESC + config->firingMethod, UString(), 5.0);
            } else if (mode == 1) {
                showTip(0,
                        formatString(languageText(STR_TIPFLYAROUND).c_str(),
                                     keyName(config->keys[KEYACTION_UP][0]).c_str(),
                                     keyName(config->keys[KEYACTION_DOWN][0]).c_str(),
                                     keyName(config->keys[KEYACTION_LEFT][0]).c_str(),
                                     keyName(config->keys[KEYACTION_RIGHT][0]).c_str()),
                        3.0);
            }
        }
    }
    if (planet >= 1 && PlanetData::enterHyperspace(planet - 1)) playNamedSound(u"hyperspaceEngineStop");
    enterState(STATE_PLANET_TITLE, 3.0);
}

void GameController::enterPlanetTitle()
{
    loadPlanetScenery();
    if (currentLevel) placeCameraForWave(waveInPlanet, 4.0);
    setMessage(1, 0, 3.0f, formatString(languageText(STR_CHAPTERX).c_str(), planet + 1));
    setMessage(2, 0, 3.0f, languageText(STR_PLANETNAME0 + planet));
    if (planet == 3 || planet == 5 || planet == 7) setMessage(3, STR_ARTIFACT0 + (planet - 3) / 2, 3.0f, UString());
    setMusic(PlanetData::getPlanetMusic(planet));
    GameConfiguration* config = global ? &global->configuration : nullptr;
    NetRole* role = THEROLE;
    if (planet == 0 && config && config->bTutorial && !bResumedGame && role && role->gameType == NetRole::GAME_LOCAL &&
        inputMode() == 1) {
        const UString button = languageText(STR_ENUMCONTROLSMOUSEBUTTON0 + config->mouseButtonFire);
        showTip(0,
                formatString(languageText(STR_TIPFIRE).c_str(), button.c_str(),
                             keyName(config->keys[KEYACTION_FIRE][0]).c_str()),
                3.0);
    }
    enterState(STATE_WAVE_START, 4.0);
}

void GameController::prepareWave()
{
    if (currentWave) {
        Wave* old = currentWave;
        currentWave = nullptr;
        old->netDelete();
    }
    currentWave = createWaveObject();
}

void GameController::enterWaveStart()
{
    loadPlanetScenery();
    // The server created the wave just before the state was announced, so every peer has it here.
    ZEQ_ASSERT_TEXT(currentWave != nullptr, "currentWave!=NULL");
    // A skipped wave ends at once, the same way on every peer.
    if (currentWave->isStandIn()) {
        enterState(STATE_WAVE_END, 0.001);
        return;
    }
    currentWave->start();
    if (!currentLevel) {
        setCameraHeading(currentWave->heading, 1.0f / 3.0f);
        setCameraZoom(currentWave->zoom, 1.0f / 3.0f);
    }
    setStarfieldSpeed(currentWave->starfieldSpeed, false);
    if (currentWave->music != 0) setMusic(currentWave->music);
    topUpWeaponPower(currentWave->bBossWave);
    if (currentLevel) placeCameraForWave(waveInPlanet, 0.0);
    enterState(STATE_WAVE_BUILD, currentLevel ? 0.001 : 3.0);
}

void GameController::topUpWeaponPower(bool bBossWave)
{
    auto* root = MyRootObject::current();
    if (!root) return;
    root->forEachPlayer([&](PlayerInfo* p) {
        const int32_t missing = powerupsToGive(shipWeaponPower(p), bBossWave);
        if (missing <= 0) return;
        for (int32_t i = 0; i < missing; ++i)
            spawnPowerup(p, true);
        p->giveBonus(7, 0);
    });
}

void GameController::enterWaveEnd()
{
    if (ServerScope scope; scope.runs() && currentWave) {
        currentWave->end();
        // The sweep flags are the server's: they are not replicated.
        const int32_t killed = waveStatistics.enemiesKilled.get();
        if (currentWave->bCleanSweep && !currentWave->bCleanSweepExcluded &&
            killed == waveStatistics.enemiesSpawned.get()) {
            if (auto* root = MyRootObject::current())
                root->forEachPlayer([&](PlayerInfo* p) { p->giveBonus(9, killed); });
        }
    }
    waveStatistics.wavesFlown = waveStatistics.wavesFlown.get() + 1;
    // Decided before the wave advances: the number stays at the last wave once it is passed.
    bGameWon = wave >= LAST_WAVE;
    const int32_t ended = wave;
    local_setWave(wave + 1);
    ZEQ_LOG(u"Wave is now %d", wave);
    // The test switch closes the program as its close button would.
    if (ended == testSwitches().stopAfterWave && global && global->contextManager) {
        ZEQ_LOG(u"Wave %d has ended; closing.", ended);
        global->contextManager->bQuit = true;
    }
    if (bGameWon) {
        awardVictory();
        fadeOutMusic(2.0f);
        enterState(STATE_RESULTS, 3.0);
    } else if (waveInPlanet == 0) {
        fadeOutMusic(2.0f);
        enterState(STATE_PLANET_CLEARED, 3.0);
    } else if (waveInPlanet == 9) {
        fadeOutMusic(2.0f);
        enterState(STATE_RESULTS, 3.0);
    } else {
        enterState(STATE_RESULTS, currentLevel ? 0.001 : 1.5);
    }
}

void GameController::enterLeavingPlanet()
{
    const int32_t finished = std::max(planet - 1, 0);
    const UString text = PlanetData::getPlanetText(finished);
    if (!text.empty()) showTip(0, text, 5.0);
    if (PlanetData::enterHyperspace(finished)) {
        setCameraZoom(1.0f, 0.25f);
        setCameraHeading(HALF_PI, 0.25f);
        setStarfieldSpeed(3000.0f, true);
        playNamedSound(u"hyperspaceEngine");
        enterState(STATE_BETWEEN_PLANETS, 7.0);
    } else {
        setCameraHeading(HALF_PI, 0.25f);
        enterState(STATE_BETWEEN_PLANETS, 5.0);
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
