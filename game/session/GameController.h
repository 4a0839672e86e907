// The context that runs one game: its background, world and HUD contexts and the world's sixteen
// draw layers, the campaign position (12 planets of 10 waves, one global wave number), the
// difficulty and unlockables in effect, and the numbered states the game walks through: planet
// introduction, wave start and build, play, wave end, saving, leaving the planet, game over and
// victory. The same object lives on every peer; the server drives the states and every peer runs
// each state's entry action through a remote call.
#pragma once

#include "engine/core/text/SecureInt.h"
#include "engine/media/animation/InterpolatedValue.h"
#include "engine/media/graphics/Context.h"
#include "game/level/GameControllerView.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

class LevelView;
class ObjectPacket;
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

    // ---- Wave results, awards and saving; the cameras, the camera rail, music and scenery ----
    // (GameControllerAwards.cpp, GameControllerCamera.cpp)
    static constexpr int32_t MAX_MEDALS = 13;
    // The camera heading: an angle that turns the shorter way round, starting up the screen.
    struct CameraHeading : InterpolatedValue {
        CameraHeading();
    };

    // The controller's part of a saved game (kind 0 after a wave, 1 after a planet), both ways.
    // A reader keeps what it reads in range; the caller checks the packet's read error.
    virtual void serializeSaveState(int32_t kind, ObjectPacket& packet);
    // The medals the statistics earn, in index order; returns how many were written to `out`.
    static int32_t medalsEarned(const GameStatistics& waveStats, const GameStatistics& planetStats,
                                const GameStatistics& gameStats, bool planetFinished, bool gameWon,
                                int32_t out[MAX_MEDALS]);
    void awardWaveMedals(bool planetFinished, bool gameWon);
    // The end of a game, won or lost; the records are made once per game.
    void finalizeGame(bool gameWon);
    // Every player's lives and missiles left become points.
    void awardVictory();
    // The end of a wave's bookkeeping: statistics, medals, the saved games and the user data.
    void recordWaveResults();
    // The wave that has just been flown (the number has already moved on, unless the game is won).
    int32_t finishedWave() const { return bGameWon ? wave : std::max(wave - 1, 0); }

    // Senders of the view's remote calls, each run on every peer (the shake on the clients only).
    void setCameraZoom(float newZoom, float rate);
    void setCameraHeading(float angle, float rate);
    void shakeCamera(float amplitude, float duration);
    void setMusic(int32_t newMusic);
    void fadeOutMusic(float seconds);
    void loadPlanetScenery();
    void syncCameraRail(bool arrived, int32_t nodeIndex, float segmentDistance, float totalDistance, float speed,
                        bool waiting);
    void placeCameraForWave(int32_t waveNumber, double leadTime);
    void resetTriggers();

    virtual void local_setCameraZoom(float newZoom, float rate);
    virtual void local_setCameraHeading(float angle, float rate);
    virtual void local_shakeCamera(float amplitude, float duration);
    virtual void local_setMusic(int32_t newMusic);
    virtual void local_fadeOutMusic(float seconds);
    virtual void local_loadPlanetScenery();
    virtual void local_syncCameraRail(bool arrived, int32_t nodeIndex, float segmentDistance, float totalDistance,
                                      float speed, bool waiting);
    virtual void local_placeCameraForWave(int32_t waveNumber, double leadTime);
    virtual void local_resetTriggers();
    void netPostReplicate() override;

    // Frame steps: the heading's animation before the world ticks, the camera rail after it.
    void tickCameraHeading(double time, double dt);
    void updateCameraRail(double dt);
    // Takes a level read for the current planet: its parallax layers join the controller's layers
    // and the rail starts at its first node.
    void adoptLevel(LevelView* level);
    // Whether the current wave reports that it is finished; the wave installs the test.
    bool isCurrentWaveFinished() const;
    // The rail distance at which the camera must be to reach the wave's first node after leadTime
    // seconds at the rail's speeds; `segmentNode` is the node whose segment holds it (-1 when
    // the walk reached the rail's start).
    float cameraTargetForWave(int32_t waveNumber, double leadTime, int32_t* segmentNode) const;
    // The view's part of the replicated state: zoom, heading, music, cheats and the rail.
    void netSerializeViewState(Packet& packet);
    // The world camera's and the background camera's eye depths for a zoom.
    static float worldCameraDepth(float zoom, int32_t screenWidth);
    static float backgroundCameraDepth(float zoom, int32_t screenWidth);
    // At the end of the game: the level goes and the music stops.
    void releaseView();

    // The level named by a level file's first object reference, or null (logged, and whatever
    // was read deleted) when the bytes are damaged or name something that is not a level.
    static LevelView* readLevel(const uint8_t* bytes, int32_t size);
    // The level file every level planet reads.
    static const UChar* const LEVEL_FILE;
    // The background mode of each planet (1 layer blend, 2 underwater, 4 storm).
    static int32_t backgroundMode(int32_t planetNumber);

    GameStatistics planetStatistics{};
    GameStatistics gameStatistics{};
    SecureInt cheatCount{0};
    bool bGameFinalized = false;
    CameraHeading heading;
    float zoom = 3.0f;
    int32_t music = 0;
    LevelView* currentLevel = nullptr;
    int32_t cameraRailCurrentNodeIndex = 0;
    float cameraRailDistanceTravelledSegment = 0.0f;
    float cameraRailDistanceTravelledTotal = 0.0f;
    float cameraRailSpeed = 0.0f;
    float cameraRailTargetSpeed = 0.0f;
    float cameraRailAcceleration = 0.0f;
    bool bCameraRailWaitingForEnemies = false;
    // Where the rail put the camera this frame (depth: the world camera's).
    V3 cameraRailPosition;
    std::function<bool()> waveFinishedTest;
    // ---- end of the view, awards and saving block ----

private:
    void bindLayerNames();
    void enterState(int32_t next, double delay);
};
