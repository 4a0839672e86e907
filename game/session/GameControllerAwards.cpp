// The game controller's bookkeeping at the end of a wave and of a game: the wave, planet and
// game statistics, the career medals, the saved games, the victory awards, the final records
// (career statistics and the high score; in a network game the high score of each machine's own
// player) and the controller's part of a saved game.
#include "game/session/GameController.h"

#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/system/Log.h"
#include "engine/net/NetRole.h"
#include "game/player/PlayerInfo.h"
#include "game/session/MyRootObject.h"
#include "game/session/ProfileManager.h"
#include "game/shell/Global.h"

#include <algorithm>

namespace
{

// Bonus kind of the "Career medals awarded" award.
constexpr int32_t BONUS_CAREER_MEDALS = 11;
constexpr int32_t VICTORY_POINTS_PER_LIFE = 25000;
constexpr int32_t VICTORY_POINTS_PER_MISSILE = 10000;
// The whole-game medals ask for this many waves flown (the campaign has one more).
constexpr int32_t WHOLE_GAME_WAVES = 119;

// The current profile of a solo game on its server; null anywhere else (a network game leaves
// the profile alone).
ProfileData* soloServerProfile()
{
    NetRole* role = THEROLE;
    if (!global || (role && (!role->isServer() || !GameController::savesProgress(role->gameType)))) return nullptr;
    return &global->profiles.getCurrentProfile();
}

GameStatistics& profileWaveRecord(ProfileData& profile, int32_t difficulty, int32_t wave)
{
    const int32_t d = std::clamp(difficulty, 0, DIFFICULTY_COUNT - 1);
    const int32_t w = std::clamp(wave, 0, STATISTICS_WAVE_COUNT - 1);
    return profile.waveStatistics[d * STATISTICS_WAVE_COUNT + w];
}

// "At least 90 per cent", counted only over `minimum` or more.
bool ratioAtLeast(int32_t part, int32_t whole, int32_t minimum)
{
    return whole >= minimum && whole > 0 && static_cast<float>(part) / static_cast<float>(whole) >= 0.9f;
}

// This machine's own player in a network game, on its client role; null anywhere else.
PlayerInfo* networkLocalPlayer()
{
    NetRole* role = THEROLE;
    MyRootObject* root = MyRootObject::current();
    if (!root || !role || !role->isClient() || role->isServer()) return nullptr;
    if (role->gameType != NetRole::GAME_LAN && role->gameType != NetRole::GAME_INTERNET) return nullptr;
    return root->findLocalPlayerInfo();
}

// The one player of a solo game; none in a network game, which has no one player to speak for.
PlayerInfo* soloPlayer()
{
    NetRole* role = THEROLE;
    MyRootObject* root = MyRootObject::current();
    if (!root || !role || role->gameType != NetRole::GAME_LOCAL || root->countPlayers() != 1) return nullptr;
    return root->findSoloPlayerInfo();
}

// Raw bytes of a float: saved games keep the exact value.
void doRawFloat(Packet& packet, float& value)
{
    packet.doBytes(&value, 4);
}

} // namespace

int32_t GameController::medalsEarned(const GameStatistics& w, const GameStatistics& p, const GameStatistics& g,
                                     bool planetFinished, bool gameWon, int32_t out[MAX_MEDALS])
{
    const bool wholeGame = gameWon && g.wavesFlown >= WHOLE_GAME_WAVES;
    const bool earned[MAX_MEDALS] = {
        w.largestMultikill >= 30,
        ratioAtLeast(w.coinsCollected, w.coinsSpawned, 10),
        ratioAtLeast(w.shotsImpacted, w.shotsFired, 10),
        ratioAtLeast(w.foodCollected, w.foodSpawned, 10),
        planetFinished && ratioAtLeast(p.enemiesKilled, p.enemiesSpawned, 10),
        planetFinished && p.livesLost == 0,
        planetFinished && p.missilesUsed == 0,
        planetFinished && p.satelliteShotsFired == 0,
        planetFinished && p.powerupsSpawned > 0 && p.powerupsCollected == 0,
        wholeGame && g.missilesUsed == 0,
        wholeGame && g.satelliteShotsFired == 0,
        wholeGame && g.livesLost == 0,
        gameWon,
    };
    int32_t n = 0;
    for (int32_t m = 0; m < MAX_MEDALS; ++m) {
        if (earned[m]) out[n++] = m;
    }
    return n;
}

void GameController::awardWaveMedals(bool planetFinished, bool gameWon)
{
    ServerScope scope;
    if (!scope.runs()) return;
    ProfileData* profile = soloServerProfile();
    if (!profile) return;
    int32_t medals[MAX_MEDALS];
    const int32_t n = medalsEarned(waveStatistics, planetStatistics, gameStatistics, planetFinished, gameWon, medals);
    const int32_t d = std::clamp(difficulty, 0, DIFFICULTY_COUNT - 1);
    for (int32_t i = 0; i < n; ++i)
        profile->medals[d * MEDAL_COUNT + medals[i]].counter.add(1);
    if (n > 0) {
        if (PlayerInfo* player = soloPlayer()) player->giveBonus(BONUS_CAREER_MEDALS, n);
    }
}

void GameController::awardVictory()
{
    MyRootObject* root = MyRootObject::current();
    if (!root) return;
    root->forEachPlayer([](PlayerInfo* p) {
        p->addScore(p->lives * VICTORY_POINTS_PER_LIFE);
        p->addScore(p->missiles * VICTORY_POINTS_PER_MISSILE);
    });
}

bool GameController::savesProgress(int32_t gameType)
{
    return gameType == NetRole::GAME_LOCAL;
}

void GameController::recordWaveResults()
{
    const bool planetFinished = waveInPlanet == 0 && !bGameWon;
    const bool gameWon = bGameWon;

    planetStatistics.add(waveStatistics);
    gameStatistics.add(waveStatistics);
    if (ServerScope scope; scope.runs()) {
        ProfileData* profile = soloServerProfile();
        if (profile && cheatCount == 0) profileWaveRecord(*profile, difficulty, finishedWave()).add(waveStatistics);
    }
    if (cheatCount == 0) awardWaveMedals(planetFinished, gameWon);
    waveStatistics.clear();
    if (planetFinished) planetStatistics.clear();

    if (gameWon) {
        finalizeGame(true);
    } else if (ServerScope scope; scope.runs()) {
        ProfileData* profile = soloServerProfile();
        PlayerInfo* player = soloPlayer();
        if (profile && player) {
            const UString profilesPath = global->profiles.getProfilesFilePath();
            ZEQ_LOG(u"Saving progress: WAVE (%d)", wave);
            ObjectPacket wavePacket;
            serializeSaveState(SAVEGAME_WAVE, wavePacket);
            player->serializeSaveState(SAVEGAME_WAVE, wavePacket);
            if (!profile->saveSavegamePacket(SAVEGAME_WAVE, wavePacket, profilesPath))
                ZEQ_LOG(u"Could not save progress.");
            if (planetFinished) {
                ZEQ_LOG(u"Saving progress: PLANET (%d)", planet);
                ObjectPacket planetPacket;
                serializeSaveState(SAVEGAME_PLANET, planetPacket);
                player->serializeSaveState(SAVEGAME_PLANET, planetPacket);
                if (!profile->saveSavegamePacket(SAVEGAME_PLANET, planetPacket, profilesPath))
                    ZEQ_LOG(u"Could not save progress.");
            }
        }
    }
    if (ServerScope scope; scope.runs()) {
        if (global) global->saveUserData();
    }
}

void GameController::finalizeGame(bool gameWon)
{
    // A game ends once: its statistics reach the career and its score the table only once.
    if (bGameFinalized) return;
    bGameFinalized = true;
    ZEQ_LOG(u"Finalizing game.");

    // In a network game each machine's table takes its own player's score, as a solo game's does.
    if (PlayerInfo* own = networkLocalPlayer(); own && global) {
        global->newHighScoreIndex = global->configuration.insertHighScore(
            own->score.get(), wave + 1, difficulty, cheatCount == 0, global->profiles.getCurrentProfile().getName());
        if (global->newHighScoreIndex >= 0) global->saveUserData();
    }

    ServerScope scope;
    if (!scope.runs()) return;
    ProfileData* profile = soloServerProfile();
    if (!profile) return;
    waveStatistics.missionsFlown.add(1);
    if (gameWon) waveStatistics.missionsCompleted.add(1);
    planetStatistics.add(waveStatistics);
    gameStatistics.add(waveStatistics);
    if (cheatCount == 0) {
        profile->careerStatistics.add(gameStatistics);
        profileWaveRecord(*profile, difficulty, wave).add(waveStatistics);
    }
    PlayerInfo* player = soloPlayer();
    global->newHighScoreIndex = global->configuration.insertHighScore(player ? player->score.get() : 0, wave + 1,
                                                                      difficulty, cheatCount == 0, profile->getName());
    profile->bSavedWave = false;
    if (gameWon) profile->bSavedPlanet = false;
}

void GameController::serializeSaveState(int32_t kind, ObjectPacket& packet)
{
    packet.doVarInt(wave);
    packet.doVarInt(planet);
    packet.doVarInt(waveInPlanet);
    packet.doVarInt(difficulty);
    doRawFloat(packet, waveProgress);
    doRawFloat(packet, planetProgress);
    cheatCount.netSerialize(packet);
    for (bool& flag : missionUnlockables)
        packet.doBool(flag);
    if (kind == SAVEGAME_WAVE) {
        packet.doBytes(static_cast<void*>(&planetStatistics), sizeof(GameStatistics));
        packet.doBytes(static_cast<void*>(&gameStatistics), sizeof(GameStatistics));
    }
    if (packet.isReading()) {
        // The position is derived again from the wave number, so the saved copies cannot disagree.
        local_setWave(wave);
        difficulty = std::clamp(difficulty, 0, DIFFICULTY_COUNT - 1);
        if (cheatCount < 0) cheatCount = 0;
    }
}
