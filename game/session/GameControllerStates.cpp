// The states of the game controller's flow: what each state does when it is entered, on every
// peer through the server's announcement, and which state follows it and when: a planet's
// arrival and title, a wave's start, build and end, the results, leaving a planet, game over and
// the won campaign.
#include "game/session/GameController.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/Language.h"
#include "engine/language/LanguageStringId.h"
#include "engine/net/NetRole.h"
#include "game/level/PlanetData.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameConfiguration.h"
#include "game/session/MyRootObject.h"
#include "game/session/TestSwitches.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"
#include "game/waves/Wave.h"

#include <algorithm>

namespace
{

// Gives an empty text when there are no services, no language or no such string, so callers can
// pass the result straight to formatString or setMessage without testing for null.
UString languageText(int32_t id)
{
    const UChar* text = zeq && zeq->pLanguage ? zeq->pLanguage->getString(id) : nullptr;
    return text ? UString(text) : UString();
}

// A code below 0 or at INPUT_CODE_COUNT and beyond gives an empty name instead of reading outside
// the key name table.
UString keyName(int32_t code)
{
    return zeq && zeq->pKeyNames && code >= 0 && code < INPUT_CODE_COUNT ? zeq->pKeyNames[code] : UString();
}

// 1 mouse, 2 touch (0 before any input).
int32_t inputMode()
{
    return zeq && zeq->pZeqInput ? zeq->pZeqInput->inputMode : 0;
}

} // namespace

void GameController::enterState(int32_t next, double delay)
{
    netGotoState(next, delay);
}

// Does the entry work of the state already stored in `state`, and usually schedules the successor
// before returning. STATE_RESUMED, STATE_PLAYING and STATE_LEAVE schedule nothing, so the flow
// rests there until other code moves it on. An ordinary wave runs WAVE_START, WAVE_BUILD, PLAYING,
// WAVE_END, RESULTS and back to WAVE_START.
void GameController::local_onStateChange()
{
    // Recorded before the switch, so states whose case does nothing are in the history too.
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
        // Time counted during the previous wave must not carry over into this one.
        timeWithoutPrimaryEnemies = 0.0;
        // The wave's contents are built on the server only, while the state itself is entered on
        // every peer.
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
        // These tests read values that enterWaveEnd left behind after advancing the wave:
        // waveInPlanet is that of the next wave, so 0 means a planet has just been finished. The
        // won game is tested first because there is no next wave to go to.
        if (bGameWon)
            enterState(STATE_VICTORY, 1.0);
        else if (waveInPlanet == 0)
            enterState(STATE_LEAVING_PLANET, 1.0);
        else
            enterState(STATE_WAVE_START, currentLevel ? 0.001 : 1.0);
        break;
    case STATE_PLANET_CLEARED:
        playNamedSound(u"soundMinorWin");
        // A message is given either as a string number with an empty text, as here, or as number 0
        // with a finished text, as in enterPlanetTitle. showTip follows the same pattern.
        setMessage(2, STR_WAVESYSTEMCLEAR, 3.0f, UString());
        // The wave has already advanced, so `planet` is the next planet and planet - 1 the one
        // just cleared: with planet at 3, planet 2 is asked about.
        if (PlanetData::enterHyperspace(std::max(planet - 1, 0))) setMessage(3, STR_WAVESYSTEMCLEARB, 3.0f, UString());
        enterState(STATE_RESULTS, 3.0);
        break;
    case STATE_LEAVING_PLANET:
        enterLeavingPlanet();
        break;
    case STATE_BETWEEN_PLANETS:
        // Closing only sets the rings' target, and they need time to get there. The 2.0 delay
        // below gives them that time before the next planet's intro changes the picture.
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
        // showInterlude lets this number past its range check, which would otherwise turn it into
        // the star map.
        showInterlude(ENDING_INTERLUDE);
        enterState(STATE_LEAVE, 0.001);
        break;
    case STATE_AFTER_GAME_OVER:
        if (ClientScope scope; scope.runs()) closeTransitionRings();
        enterState(STATE_LEAVE, 2.0);
        break;
    case STATE_LEAVE:
        // Both endings come through here, the lost game by way of STATE_AFTER_GAME_OVER and the
        // won one by way of STATE_ENDING_SCENE, and both leave the same quit reason.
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
    // Planets count from 0 but their interlude scenes from 1, so planet 0 shows scene 1. Scene 0
    // is the star map.
    showInterlude(planet + 1);
    if (playerShotLayer) playerShotLayer->netDeleteChildren();
    setCameraZoom(1.0f, 0.25f);
    setCameraHeading(HALF_PI, 0.25f);
    loadPlanetScenery();
    // The last argument matches the delay left until the wave starts: 1.0 to the arrival, 3.0 to
    // the title and 4.0 to the wave make 8.0. enterPlanetTitle passes the remaining 4.0 and
    // enterWaveStart 0.0, so a changed state delay needs these numbers changed with it.
    if (currentLevel) placeCameraForWave(waveInPlanet, 8.0);
    enterState(STATE_ARRIVAL, 1.0);
}

void GameController::enterArrival()
{
    setStarfieldSpeed(25.0f, false);
    NetRole* role = THEROLE;
    // Without a network role the game counts as a local one.
    const int32_t type = role ? role->gameType : NetRole::GAME_LOCAL;
    GameConfiguration* config = global ? &global->configuration : nullptr;
    if (planet == 0 && config) {
        // Network games get the chat key hint whatever the tutorial setting is; a local game gets
        // a control hint that suits the input in use, and only with the tutorial on.
        if (type == NetRole::GAME_LAN || type == NetRole::GAME_INTERNET) {
            setMessage(MESSENGER_TIPS, 0, 4.0f,
                       formatString(languageText(STR_TIPCHAT).c_str(), keyName(config->chatKey).c_str()));
        } else if (type == NetRole::GAME_LOCAL && config->bTutorial) {
            const int32_t mode = inputMode();
            if (mode == 2) {
                // The description strings must stay consecutive and in the order of the
                // firingMethod values, since the method is used as an offset.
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
    // The same test on the same planet started the engine sound in enterLeavingPlanet, so the stop
    // sound is its counterpart. Planet 0 has no predecessor, and the first condition keeps -1 out
    // of the lookup.
    if (planet >= 1 && PlanetData::enterHyperspace(planet - 1)) playNamedSound(u"hyperspaceEngineStop");
    enterState(STATE_PLANET_TITLE, 3.0);
}

void GameController::enterPlanetTitle()
{
    loadPlanetScenery();
    if (currentLevel) placeCameraForWave(waveInPlanet, 4.0);
    setMessage(1, 0, 3.0f, formatString(languageText(STR_CHAPTERX).c_str(), planet + 1));
    setMessage(2, 0, 3.0f, languageText(STR_PLANETNAME0 + planet));
    // Planets 3, 5 and 7 map to artifact strings 0, 1 and 2; for planet 5, (5 - 3) / 2 is 1.
    if (planet == 3 || planet == 5 || planet == 7) setMessage(3, STR_ARTIFACT0 + (planet - 3) / 2, 3.0f, UString());
    setMusic(PlanetData::getPlanetMusic(planet));
    GameConfiguration* config = global ? &global->configuration : nullptr;
    NetRole* role = THEROLE;
    // The firing hint is for mouse players in a newly started local game. Unlike in enterArrival,
    // a missing role means no hint here.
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
        // The member is cleared before the deletion, so code that runs during netDelete does not
        // find the old wave through it.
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
        // Building and playing are passed over, but enterWaveEnd still runs and advances the wave
        // number, so the flow does not stick on a skipped wave.
        enterState(STATE_WAVE_END, 0.001);
        return;
    }
    currentWave->start();
    // Without a level the wave itself supplies heading and zoom; with one, placeCameraForWave
    // below sets the camera instead.
    if (!currentLevel) {
        setCameraHeading(currentWave->heading, 1.0f / 3.0f);
        setCameraZoom(currentWave->zoom, 1.0f / 3.0f);
    }
    setStarfieldSpeed(currentWave->starfieldSpeed, false);
    // A wave with music 0 leaves the current music playing.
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
        // A player without a ship counts as weapon level 0. If 3 are missing, three powerups are
        // spawned, but the bonus after the loop is given once.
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
        // The bonus needs a full count: 24 killed of 24 spawned gives every player bonus 9 with
        // the value 24, while 23 of 24 gives nothing.
        if (currentWave->bCleanSweep && !currentWave->bCleanSweepExcluded &&
            killed == waveStatistics.enemiesSpawned.get()) {
            if (auto* root = MyRootObject::current())
                root->forEachPlayer([&](PlayerInfo* p) { p->giveBonus(9, killed); });
        }
    }
    waveStatistics.wavesFlown = waveStatistics.wavesFlown.get() + 1;
    // Decided before the wave advances: the number stays at the last wave once it is passed.
    bGameWon = wave >= LAST_WAVE;
    // Kept because the next call changes `wave`, and the stop switch names the wave that has just
    // ended.
    const int32_t ended = wave;
    // From here on `planet` and `waveInPlanet` describe the coming wave, and the choice of the
    // next state below depends on that.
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
        // The wave about to come is number 9 of its planet, so the old music fades out ahead of
        // it.
        fadeOutMusic(2.0f);
        enterState(STATE_RESULTS, 3.0);
    } else {
        enterState(STATE_RESULTS, currentLevel ? 0.001 : 1.5);
    }
}

void GameController::enterLeavingPlanet()
{
    // `planet` is already the next one; the limit at 0 keeps the index valid.
    const int32_t finished = std::max(planet - 1, 0);
    const UString text = PlanetData::getPlanetText(finished);
    if (!text.empty()) showTip(0, text, 5.0);
    if (PlanetData::enterHyperspace(finished)) {
        setCameraZoom(1.0f, 0.25f);
        setCameraHeading(HALF_PI, 0.25f);
        // The high speed lasts through the flight between planets, until enterArrival sets it back
        // to 25.
        setStarfieldSpeed(3000.0f, true);
        playNamedSound(u"hyperspaceEngine");
        enterState(STATE_BETWEEN_PLANETS, 7.0);
    } else {
        setCameraHeading(HALF_PI, 0.25f);
        enterState(STATE_BETWEEN_PLANETS, 5.0);
    }
}
