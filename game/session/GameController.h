// The context that runs one game: its background, world and HUD contexts and the world's sixteen
// draw layers, the campaign position (12 planets of 10 waves, one global wave number), the
// difficulty and unlockables in effect, and the numbered states the game walks through: planet
// introduction, wave start and build, play, wave end, saving, leaving the planet, game over and
// victory. The same object lives on every peer; the server drives the states and every peer runs
// each state's entry action through a remote call.
#pragma once

#include "engine/media/graphics/Context.h"
#include "game/level/GameControllerView.h"

#include <cstdint>
#include <vector>

class Wave;

class GameController : public Context, public GameControllerView
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t NUMPLANETS = 12;
    static constexpr int32_t WAVES_PER_PLANET = 10;
    static constexpr int32_t LAST_WAVE = NUMPLANETS * WAVES_PER_PLANET - 1;
    static constexpr int32_t LAYER_COUNT = 16;

    enum FlowState : int32_t {
        STATE_RESUMED = 0,
        STATE_STARTING = 1,
        STATE_PLANET_INTRO = 2,
        STATE_ARRIVAL = 3,
        STATE_PLANET_TITLE = 4,
        STATE_WAVE_START = 5,
        STATE_WAVE_BUILD = 6,
        STATE_PLAYING = 7,
        STATE_WAVE_END = 8,
        STATE_RESULTS = 9,
        STATE_PLANET_CLEARED = 10,
        STATE_LEAVING_PLANET = 11,
        STATE_BETWEEN_PLANETS = 12,
        STATE_GAME_OVER = 13,
        STATE_GAME_OVER_MESSAGE = 14,
        STATE_VICTORY = 15,
        STATE_ENDING_SCENE = 16,
        STATE_AFTER_GAME_OVER = 17,
        STATE_LEAVE = 18,
    };

    GameController();
    ~GameController() override;

    void tickContents(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    // The state part switched state (on the server): every peer takes the state and runs its entry.
    void onStateChange() override;

    // Sent by the root object once the controller is registered.
    void startGame();
    void setWave(int32_t w);

    virtual void local_startGame();
    virtual void local_onStateChange();
    void local_setWave(int32_t w);

    // The minimum weapon power for the current planet (more on a boss wave), and how many
    // power-ups a ship of `power` gets at a wave's start.
    int32_t minimumPower(bool bBossWave) const;
    int32_t powerupsToGive(int32_t power, bool bBossWave) const;

    // The visible area at depth 0, the area the ships may fly in (clear of the HUD), that area
    // grown by 5 units, and the area beyond which objects are culled, for a screen of w x h pixels
    // seen from a camera at depth cameraZ.
    void computeWorldAreas(int32_t w, int32_t h, float cameraZ);
    // Whether every player is out while at least one player plays (a waiting record does not end a game).
    bool allPlayersOut() const;

    // Layer n, 1 to 16 in draw order.
    ZeqBase* layer(int32_t n) const { return n >= 1 && n <= LAYER_COUNT ? layers[n - 1] : nullptr; }

    FloatRect playAreaBorder;
    FloatRect cullArea;
    Context* backgroundContext = nullptr;
    Context* worldContext = nullptr;
    Context* overlayContext = nullptr;
    Context* hudContext = nullptr;
    Wave* currentWave = nullptr;
    ZeqBase* layers[LAYER_COUNT] = {};
    ZeqBase* pendingObjects = nullptr;
    ZeqBase* terrainLayer = nullptr;
    ZeqBase* pickupLayer = nullptr;
    ZeqBase* enemyLayer = nullptr;
    ZeqBase* playerShotLayer = nullptr;
    int32_t primaryEnemyCount = 0;
    int32_t secondaryEnemyCount = 0;
    double timeWithoutPrimaryEnemies = 0.0;
    int32_t waveInPlanet = 0;
    float waveProgress = 0.0f;
    float planetProgress = 0.0f;
    bool bResumedGame = false;
    bool bWingmanAllowed = false;
    // Set when the campaign's last wave has been passed: the wave number stays clamped at the last.
    bool bGameWon = false;
    float viewScale = 1.0f;
    // The states entered on this peer, oldest first.
    std::vector<int32_t> stateHistory;

private:
    void bindLayerNames();
    void enterState(int32_t next, double delay);
};
