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
#include <numbers>
#include <vector>

class ClassRecord;
class ContextBackgroundBlender;
struct TestSwitches;
class GameObject;
class LevelView;
class ObjectPacket;
class PlayerInfo;
class Wave;

class GameController : public Context, public GameControllerView
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t NUMPLANETS = 12;
    static constexpr int32_t WAVES_PER_PLANET = 10;
    static constexpr int32_t LAST_WAVE = NUMPLANETS * WAVES_PER_PLANET - 1;
    static constexpr int32_t LAYER_COUNT = 16;
    // The layers a wave's formation goes into: its enemies, groups and queues, and behind them
    // its path runners. The wave's end empties both.
    static constexpr int32_t ENEMY_LAYER = 8;
    static constexpr int32_t ENEMY_BACK_LAYER = 7;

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

    // The HUD's message lines: titles on 1 to 3, tips and player hints on 9.
    static constexpr int32_t MESSENGER_TIPS = 9;
    static bool isMessenger(int32_t m) { return (m >= 1 && m <= 3) || m == MESSENGER_TIPS; }
    static constexpr int32_t MAX_MESSAGE = 256;
    static constexpr float HALF_PI = std::numbers::pi_v<float> / 2.0f;

    GameController();
    ~GameController() override;

    // The controller of the current role's world, or null.
    static GameController* current();

    void tickContents(double time, double dt) override;
    void renderContents() override;
    void netSerializeState(Packet& packet) override;
    // The state part switched state (on the server): every peer takes the state and runs its entry.
    void onStateChange() override;

    // Sent by the root object once the controller is registered; a start-wave test switch of the
    // server moves the game to its wave.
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

    // The wave of the current global wave number: created by its class, registered, told its
    // repeat index and replicated. Server only. Under autoplay a class the program lacks is
    // skipped: the bare base stands in and the wave ends as it starts.
    Wave* createWaveObject();
    // The test switches in effect (none without the game's global object).
    static const TestSwitches& testSwitches();
    // Game time the current wave may run under autoplay before it is ended: longer for a boss fight.
    double autoplayWaveLimit() const;
    // A peer that joined has the initial state: when a formation stands, it logs it as the
    // others did when they built it.
    void onJoinedWithState();
    // Which class plays a global wave and how often that class came before it, when set in place of
    // the campaign's table; returning null is the fatal error for a wave without a class.
    using WaveFactory = std::function<ClassRecord*(int32_t globalWave, int32_t& repeatIndex)>;
    static WaveFactory waveFactory;

    // Play services of world objects. Queued objects join the enemy layer on the next server
    // frame, intangible until then.
    void queueObject(ZeqBase* object);
    void local_queueObject(ZeqBase* object);
    // Every enemy in view once, however many of its circles follow each other in the list.
    void damageAllEnemies(GameObject* attacker, int32_t amount, int32_t kindMask, const V3& position);
    void local_damageAllEnemies(GameObject* attacker, int32_t amount, int32_t kindMask, const V3& position);
    // Just beyond the screen edge ahead of the camera's heading, within 45 degrees of it (server).
    void spawnPowerup(PlayerInfo* player, bool sharedRandom);
    void spawnGift(int32_t giftType, bool sharedRandom);
    // Where spawnPowerup and spawnGift place a pickup: the angle is drawn from the shared
    // generator or the game's local one.
    V3 pickupSpawnPosition(bool sharedRandom);
    // Whether an enemy may drop a key now; the first lucky call of a game only arms the timer.
    bool mayDropKey();
    FloatRect getVisibleArea() const;
    // Half the visible area's width and height in world units at the current zoom, from the
    // screen the world is presented on; wave formations are laid out in fractions of them.
    float halfVisibleWidth() const;
    float halfVisibleHeight() const;
    // Half a screen side: its pixels halved toward zero, then times the zoom (in float).
    static float halfVisibleSize(int32_t screenPixels, float zoom);
    bool isDestructionMeterVisible() const;

    // Makes the pickups of the pickup classes: type -1 a power-up for `player` (or anyone), 0 to
    // 12 a weapon gift. It creates, registers and places the object; the controller replicates it
    // and files it on the pickup layer. Unset: no pickup appears (the draws are still made).
    using PickupFactory = std::function<ZeqBase*(int32_t giftType, const V3& position, PlayerInfo* player)>;
    static PickupFactory pickupFactory;
    static constexpr int32_t PICKUP_POWERUP = -1;

    // Messages on the HUD's lines, shown by the clients. A text id above 0 shows that language
    // text and ignores the literal.
    void setMessage(int32_t messenger, int32_t textId, float duration, const UString& text);
    void setMessageForPlayer(uint32_t connectionId, int32_t messenger, int32_t textId, float duration,
                             const UString& text);
    virtual void local_setMessage(int32_t messenger, int32_t textId, float duration, const UString& text);
    void local_setMessageForPlayer(uint32_t connectionId, int32_t messenger, int32_t textId, float duration,
                                   const UString& text);
    // Only in a solo game with the tutorial on.
    void showTip(int32_t textId, const UString& text, double duration);
    // The solo player's ship says it (only in a solo game).
    void soloPlayerSay(int32_t textId, const UString& text, double duration);

    struct HudMessage {
        UString text;
        double timeLeft = 0.0;
        double duration = 0.0;
    };
    // The message line of a messenger (1, 2, 3 or 9); null for any other number.
    HudMessage* hudMessage(int32_t messenger);

    // Plays a sound effect or a stream found under `name`, whichever it is, where the game is presented.
    static void playNamedSound(const UString& name, float volume = 1.0f);

    // ---- Seams: what the ships and the front end's interludes provide -----------------------
    // Defaults in GameControllerSeams.cpp do nothing (or what the flow needs to go on); the code
    // that owns each one replaces its default there.
    // Whether the camera rail's current node belongs to a later wave than the one being played.
    bool cameraRailPastWave() const;
    // The background's starfield (target speed, blend of the layers) and the front end's
    // interlude screens (scene 1 to 12 a planet, 13 the ending), handed to the root object.
    void setStarfieldSpeed(float speed, bool bLayerBlend);
    // The in-game background (the first context), when it is one.
    ContextBackgroundBlender* background() const;
    float backgroundBlendLevel() const override;
    LevelView* loadedLevel() const override { return currentLevel; }
    // Under the autoplay switch in a local game: yes, counted as a cheat, with a log line.
    bool givesLastLifeBack() override;
    float playCameraRoll() const override;
    V3 levelToWorld(const V3& levelPoint) const override;
    V3 worldToLevel(const V3& worldPoint) const override;
    // Deletes what the level's polyp spawners and cave plants put into play (before the level).
    void emptyLevelLists();
    static constexpr int32_t ENDING_INTERLUDE = 13;
    void showInterlude(int32_t scene);
    // The power level of a player's ship weapon.
    int32_t shipWeaponPower(PlayerInfo* player) const;
    // The ship of a player says a text in a bubble.
    void shipSay(PlayerInfo* player, const UString& text, double duration);
    // -----------------------------------------------------------------------------------------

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
    ZeqBase* enemyBackLayer = nullptr;
    ZeqBase* playerShotLayer = nullptr;
    // The runtime objects of the level's polyp spawners and cave plants, emptied before the level
    // that they are bound to goes.
    ZeqBase* polypSpawnerList = nullptr;
    ZeqBase* cavePlantList = nullptr;
    int32_t primaryEnemyCount = 0;
    int32_t secondaryEnemyCount = 0;
    double timeWithoutPrimaryEnemies = 0.0;
    double nextKeyTime = 0.0;
    SecureInt cheatCount;
    GameStatistics planetStatistics{};
    GameStatistics gameStatistics{};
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
    HudMessage hudMessages[4];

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
    // Whether a game of this type saves its progress at the end of each wave: a solo game does; a
    // network game, two players on one machine and a replay leave the profile alone.
    static bool savesProgress(int32_t gameType);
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
    // and the rail starts at its first node, unless its position was received with the controller.
    void adoptLevel(LevelView* level, bool bKeepRail = false);
    // The scenery body; a joining peer keeps the rail position it received.
    void loadScenery(bool bKeepRail);
    // Whether the current wave reports that it is finished (a test may install its own answer).
    bool isCurrentWaveFinished() const;
    // The rail distance at which the camera must be to reach the wave's first node after leadTime
    // seconds at the rail's speeds; `segmentNode` is the node whose segment holds it (-1 when
    // the walk reached the rail's start).
    float cameraTargetForWave(int32_t waveNumber, double leadTime, int32_t* segmentNode) const;
    // The view's parts of the replicated state: zoom and heading; then music, cheats, the
    // destruction meter and the rail.
    void netSerializeCameraState(Packet& packet);
    // Received contexts, queue and layers: each a different object, the queue and the layers
    // plain holders.
    bool worldPartsFit(Context* const (&contexts)[4], ZeqBase* const (&holders)[LAYER_COUNT + 1]) const;
    void netSerializeViewState(Packet& packet);
    // The world camera's and the background camera's eye depths for a zoom.
    static float worldCameraDepth(float zoom, int32_t screenWidth);
    static float backgroundCameraDepth(float zoom, int32_t screenWidth);
    // At the end of the game: the level goes and the music stops.
    void releaseView();

    // The level named by a level file's first object reference, or null (logged, and whatever
    // was read deleted) when the bytes are damaged or name something that is not a level.
    static LevelView* readLevel(const uint8_t* bytes, int32_t size);
    // A zone's strip where the level's point shows on the play screen, on the warning layer.
    void showLevelZoneStrip(const V3& levelPoint, float radius, bool bSafe);
    // The level file every level planet reads.
    static const UChar* const LEVEL_FILE;
    // The background mode of each planet (1 layer blend, 2 underwater, 4 storm).
    static int32_t backgroundMode(int32_t planetNumber);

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
    // Entry actions of the longer states.
    void enterPlanetIntro();
    void enterArrival();
    void enterPlanetTitle();
    void prepareWave();
    void enterWaveStart();
    void enterWaveEnd();
    void enterLeavingPlanet();
    void topUpWeaponPower(bool bBossWave);
    // The frame's server steps: queued objects, cheat keys, game over, flight time.
    void serverFrame(double dt);
    void cheatKeys();
    void pruneCircleLinks(ZeqBase& list);
    void endWaveWhenDone();
    void tickMessages(double dt);
};
