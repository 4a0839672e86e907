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
#include <functional>
#include <numbers>
#include <vector>

class ClassRecord;
class GameObject;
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

    // The wave of the current global wave number: created by its class, registered, told its
    // repeat index and replicated. Server only.
    Wave* createWaveObject();
    // Which class plays a global wave and how often that class came before it. Unset or failing:
    // the fatal error for a wave without a class.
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

    // ---- Seams: what the campaign, camera, music, scenery and awards code provides ----------
    // Defaults in GameControllerSeams.cpp do nothing (or what the flow needs to go on); the code
    // that owns each one replaces its default there.
    void setCameraZoom(float newZoom, float rate);
    void setCameraHeading(float angle, float rate);
    void loadPlanetScenery();
    void placeCameraForWave(int32_t forWaveInPlanet, double leadTime);
    void setMusic(int32_t newMusic);
    void fadeOutMusic(float seconds);
    // The camera rail: advanced each frame with a level; whether its current node belongs to a
    // later wave than the one being played.
    void tickCameraRail(double time, double dt);
    bool cameraRailPastWave() const;
    // Victory points for every player, the wave results of state 9 (statistics, medals, saving),
    // the end of the game's records.
    void awardVictory();
    void recordWaveResults();
    void saveProgress();
    void finalizeGame(bool gameWon);
    // The saved-game part of the controller (kind 0 a wave save, 1 a planet save), both ways.
    virtual void serializeSaveState(int32_t kind, ObjectPacket& packet);
    // The background's starfield (target speed, blend of the layers) and the front end's
    // interlude screens (scene 1 to 12 a planet, 13 the ending), handed to the root object.
    void setStarfieldSpeed(float speed, bool bLayerBlend);
    void showInterlude(int32_t scene);
    // The power level of a player's ship weapon.
    int32_t shipWeaponPower(PlayerInfo* player) const;
    // The ship of a player says a text in a bubble.
    void shipSay(PlayerInfo* player, const UString& text, double duration);
    int32_t music = 0;
    // The planet's loaded level, owned by the controller; none on planets without one.
    ZeqBase* currentLevel = nullptr;
    float zoom = 3.0f;
    // Where the camera heading is going (up is pi/2).
    float headingTarget = HALF_PI;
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
    ZeqBase* playerShotLayer = nullptr;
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
