// The bench of the creature tests, built on the two-peer bed: the solo pair (or a network game
// that a second client joins later), the controller's planet, difficulty, campaign wave, zoom,
// camera heading and screen size set alike on every peer, the player's ship placed at will, and
// creatures made by the creation protocol of the waves. Steps are 0.125 s. The bench hears every
// sound a peer decides to play (no audio device is needed), and the bed's records give the calls
// each role sent with their argument bytes and the peers' shared generators.
#pragma once

#include "engine/core/stream/Packet.h"
#include "game/enemies/Enemy.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class PlayerObject;

namespace testsupport
{

struct TestGlobal;

// A sound as one peer decided to play it.
struct HeardSound {
    Peer peer = Peer::SERVER;
    // The sound's resource name, and the bed's group that holds it ("" when none).
    std::string name;
    std::string group;
    bool bPositional = false;
    float frequency = 1.0f;
    float pan = 0.0f;
    float volume = 1.0f;
};
void PrintTo(const HeardSound& sound, std::ostream* os);

class EnemyBench
{
public:
    static constexpr double STEP = 0.125;

    // With `bUntilPlaying` false the bench is ready once the ship is in, before the first wave's
    // formation is built (at the bench's screen size and zoom).
    explicit EnemyBench(NetTestEngine& engine, const PeerGameOptions& options = {}, bool bUntilPlaying = true);
    ~EnemyBench();
    EnemyBench(const EnemyBench&) = delete;
    EnemyBench& operator=(const EnemyBench&) = delete;

    // The peers there are: server and client, and the joiner once it joined.
    std::vector<Peer> peers() const;

    // ---- The world, alike on every peer ----
    // The global wave number: the planet (wave / 10) and the campaign progress (wave / 119).
    void setWave(int32_t globalWave);
    // The planet's first wave.
    void setPlanet(int32_t planet) { setWave(planet * GameController::WAVES_PER_PLANET); }
    void setDifficulty(int32_t difficulty);
    // The zoom and the screen size (800 x 600 to begin with) make the visible area: half the
    // screen times the zoom either side of the centre, which the world camera sees. Both take
    // effect at the next step.
    void setZoom(float zoom);
    void setScreenSize(int32_t width, int32_t height);
    // Down the screen is the heading + pi.
    void setCameraHeading(float heading);
    void setDetailLevel(int32_t detail);
    void setUnlockable(int32_t index, bool bOn);
    GameController* gc(Peer peer) const { return game->controller(peer); }

    // ---- The player ----
    PlayerInfo* player(Peer peer) const { return game->player(peer); }
    // The player's ship on that peer, or none.
    PlayerObject* ship(Peer peer) const;
    // The bench starts once the ship has flown in. Moves the ship there on every peer (within the
    // play area) and steps until it stands there.
    void placeShip(const V3& at);
    // The player loses the ship, as after its last life: the record names none on every peer.
    void dropShip();

    // ---- Creatures ----
    // The creation protocol of the server's creators: register, the construct call (the class's
    // own `construct` unless given), the two post-replicate calls, then the container (the
    // enemy layer unless given). Steps once so that every peer holds the creature.
    template <class T> T* spawn(const std::function<void(T*)>& construct = {}, ZeqBase* container = nullptr)
    {
        T* made = game->create<T>(
            [&](T* e) {
                if (construct)
                    construct(e);
                else
                    e->construct();
            },
            container ? container : gc(Peer::SERVER)->enemyLayer);
        step();
        return made;
    }
    // The server's code, as a creator sends its set-up calls.
    void onServer(const std::function<void()>& code) { game->on(Peer::SERVER, code); }
    // Holds the enemy at the point, heading `heading` (the navigator's gotoPoint), from the next step.
    void place(Enemy* enemy, const V3& at, float heading = 0.0f);
    // The object of the same id on that peer, when it is of the class.
    template <class T> T* twin(const T* object, Peer peer = Peer::CLIENT) const { return game->copyOn(peer, object); }
    void step(int n = 1);
    // Steps until `done` holds, at most `seconds`; whether it held.
    bool stepUntil(const std::function<bool()>& done, double seconds);

    // ---- Hits ----
    // A shot of the player's on every peer, with that push, damage and damage kind; steps once.
    Bullet* playerShot(float knockbackFactor = 1.0f, int32_t damage = 1, uint32_t kind = Bullet::DAMAGE_NONE);
    // The server's hit of the shot on the enemy's first circle at the point: every peer takes it
    // (the shot goes). Steps once.
    void hit(Enemy* enemy, Bullet* shot, const V3& at);

    // The enemy's damage routine run by the server alone, outside any call that every peer runs:
    // its hit and kill calls then travel to the clients. Steps once.
    void damage(Enemy* enemy, GameObject* attacker, int32_t amount, const V3& at, int32_t kindMask = 0);

    // ---- Records ----
    // The sounds a peer decided to play since the last clear, all or those of one name or group.
    std::vector<HeardSound> sounds(Peer peer, const std::string& nameOrGroup = "") const;
    void clearSounds() { heard.clear(); }
    // Calls and generators: the bed's sentCalls, clearSentCalls, expectSameRandom.
    // Moves every peer's shared generator alike to the first state, from the current one on, whose
    // next word `fits` (so that a test can arrange what the next shared draw gives).
    void advanceSharedRandomUntil(const std::function<bool(uint32_t next)>& fits);
    // Whether the client refuses a call of the class whose arguments `write` puts down after the
    // target, as damaged server data.
    bool clientRefuses(const char16_t* className, const ZeqBase* target, const std::function<void(Packet&)>& write);

    NetTestEngine& engine;
    std::unique_ptr<PeerGame> game;
    std::vector<HeardSound> heard;

private:
    std::unique_ptr<TestGlobal> ownGlobal;
    double savedMaxTickDelta;
    void forEachController(const std::function<void(GameController&)>& change);
};

// A test on the solo bench, with its own engine.
struct EnemyBenchTest : ::testing::Test {
    EnemyBenchTest();
    ~EnemyBenchTest() override;
    NetTestEngine engine;
    std::unique_ptr<EnemyBench> bench;
};

} // namespace testsupport
