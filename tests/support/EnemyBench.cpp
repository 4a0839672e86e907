// The creature bench.
#include "support/EnemyBench.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/graphics/Context.h"
#include "engine/net/NetRole.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameObject.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/session/GameHelpers.h"
#include "support/TestGlobal.h"
#include "tests/tools/content/ContentManifest.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace testsupport
{

// Drives a game of two or three peers in fixed steps of STEP, so that tests can place, shoot and
// damage creatures and compare what each peer shows. Settings such as zoom or difficulty are
// written to every peer's controller, while acts on a creature run on the server alone and reach
// the others in later steps. One process-wide listener collects the sounds of all peers in
// `heard`, which sounds() filters and this printer makes readable in failure messages. The
// constructor returns after the ships have flown in or the wait has run out.
void PrintTo(const HeardSound& sound, std::ostream* os)
{
    *os << "{peer " << static_cast<int>(sound.peer) << ", " << sound.name;
    if (!sound.group.empty()) *os << " of " << sound.group;
    if (sound.bPositional)
        *os << ", frequency " << sound.frequency << ", pan " << sound.pan << "}";
    else
        *os << ", volume " << sound.volume << "}";
}

EnemyBench::EnemyBench(NetTestEngine& e, const PeerGameOptions& options, bool bUntilPlaying)
    : engine(e), savedMaxTickDelta(e.engine->maxTickDelta)
{
    // Every test starts from the same local generator, whichever tests ran before it: looks and
    // timings drawn from it (puffs' lifetimes, sound picks) are then the same in any order.
    gameRandom.seed(0);
    // Contexts tick at most this much per frame: a whole step.
    engine.engine->maxTickDelta = STEP;
    // A test that has made its own global keeps it; the bench owns one only when there is none.
    if (!global) ownGlobal = std::make_unique<TestGlobal>();
    game = std::make_unique<PeerGame>(engine, bUntilPlaying, options);
    // The listener reads `game`, so it is installed after the game is built and must be removed
    // before the game goes.
    worldSoundListener = [this](const WorldSound& decided) {
        HeardSound sound;
        const NetRoleBase* role = NetRoleBase::current();
        // The role current when the sound is decided tells which peer heard it; if none matches,
        // `peer` keeps its default.
        for (Peer peer : peers())
            if (role == &game->role(peer)) sound.peer = peer;
        sound.name = game->resourceName(decided.sound);
        sound.group = game->groupOf(decided.sound);
        sound.bPositional = decided.bPositional;
        sound.frequency = decided.frequency;
        sound.pan = decided.pan;
        sound.volume = decided.volume;
        heard.push_back(sound);
    };
    setScreenSize(800, 600);
    setZoom(1.0f);
    setCameraHeading(GameController::HALF_PI);
    // The ship flies in first: until then it is placed by its entry, not by the bench.
    const bool bShipIn = stepUntil(
        [this] {
            for (Peer peer : peers())
                if (!ship(peer) || ship(peer)->state != PlayerObject::ACTIVE) return false;
            return true;
        },
        10.0);
    EXPECT_TRUE(bShipIn) << "the player's ship did not arrive";
}

// The listener goes first because it uses the game. The engine belongs to the caller and outlives
// the bench, so its tick limit is put back, and the screen returns to the constructor's 800 by 600
// in case a test changed it.
EnemyBench::~EnemyBench()
{
    worldSoundListener = nullptr;
    game.reset();
    engine.engine->maxTickDelta = savedMaxTickDelta;
    setScreenSizeWithoutDevice(800, 600);
}

std::vector<Peer> EnemyBench::peers() const
{
    if (game->joiner) return {Peer::SERVER, Peer::CLIENT, Peer::JOINER};
    return {Peer::SERVER, Peer::CLIENT};
}

// Runs the change once per peer, with that peer as the current role. A peer without a controller
// is skipped silently, so a setting made before its controller exists does not reach it later.
void EnemyBench::forEachController(const std::function<void(GameController&)>& change)
{
    for (Peer peer : peers())
        game->on(peer, [&] {
            if (GameController* controller = gc(peer)) change(*controller);
        });
}

void EnemyBench::setDifficulty(int32_t difficulty)
{
    forEachController([&](GameController& c) { c.difficulty = difficulty; });
}

void EnemyBench::setWave(int32_t globalWave)
{
    forEachController([&](GameController& c) { c.local_setWave(globalWave); });
}

void EnemyBench::setZoom(float zoom)
{
    // A rate this high moves the cameras within the next step.
    forEachController([&](GameController& c) { c.local_setCameraZoom(zoom, 1000.0f); });
}

// The aspect is height over width, so 800 by 600 gives 0.75; the casts keep the integer division
// from yielding 0. The present zoom is then applied again at a high rate.
void EnemyBench::setScreenSize(int32_t width, int32_t height)
{
    setScreenSizeWithoutDevice(width, height);
    forEachController([&](GameController& c) {
        // A camera takes its aspect from the graphics device; here the screen gives it.
        if (c.worldContext && c.worldContext->camera)
            c.worldContext->camera->aspect = static_cast<float>(height) / static_cast<float>(width);
        c.local_setCameraZoom(c.zoom, 1000.0f);
    });
}

void EnemyBench::setCameraHeading(float heading)
{
    forEachController([&](GameController& c) { c.heading.setValue(heading); });
}

void EnemyBench::setDetailLevel(int32_t detail)
{
    global->configuration.detail = detail;
}

// An index outside the table is ignored on every peer.
void EnemyBench::setUnlockable(int32_t index, bool bOn)
{
    forEachController([&](GameController& c) {
        if (index >= 0 && index < GameControllerView::UNLOCKABLE_COUNT) c.unlockables[index] = bOn;
    });
}

// Null when the peer has no player record, or when its ship is gone or of another class, so this
// can be asked before the ship has arrived.
PlayerObject* EnemyBench::ship(Peer peer) const
{
    PlayerInfo* record = player(peer);
    return record ? dynamic_cast<PlayerObject*>(record->ship.get()) : nullptr;
}

void EnemyBench::placeShip(const V3& at)
{
    // The client steers its own ship and tells the server; both learn the place at once here.
    if (PlayerInfo* own = player(Peer::CLIENT)) own->localWantedPosition = at;
    for (Peer peer : peers())
        if (PlayerInfo* record = player(peer)) record->wantedPosition = at;
    // Input the client sent before may still arrive: the ship stands there once the new input has
    // made the round trip, and it has stood still for a step (its circle sweeps from where it was).
    step(3);
}

void EnemyBench::dropShip()
{
    for (Peer peer : peers())
        if (PlayerInfo* record = player(peer)) record->ship.set(nullptr);
}

// Moves the creature on the server only and does not step, so the caller must step before the
// other peers can show the new place. A creature without a navigator stays where it is.
void EnemyBench::place(Enemy* enemy, const V3& at, float heading)
{
    onServer([&] {
        if (Navigator* nav = enemy->getNavigator()) nav->gotoPoint(at, heading, nullptr);
    });
}

void EnemyBench::step(int n)
{
    game->frames(n, STEP);
}

// The condition is tested before each step and once more after the last. One that already holds
// costs no step, one that comes true in the final step still counts, and with zero seconds it is
// tested just once.
bool EnemyBench::stepUntil(const std::function<bool()>& done, double seconds)
{
    for (double t = 0.0; t < seconds; t += STEP) {
        if (done()) return true;
        step();
    }
    return done();
}

// The shot is made on the server with the server's own player record as owner, and one step gives
// it time to reach the others. Its three values are then written straight into each peer's copy.
// The returned pointer is the server's shot, the one that hit() expects.
Bullet* EnemyBench::playerShot(float knockbackFactor, int32_t damage, uint32_t kind)
{
    PlayerInfo* owner = player(Peer::SERVER);
    auto* shot = game->create<Bullet>([&](Bullet* b) { b->setPlayerOwner(owner); }, gc(Peer::SERVER)->playerShotLayer);
    step();
    for (Peer peer : peers()) {
        Bullet* copy = twin(shot, peer);
        EXPECT_NE(copy, nullptr) << "the shot did not reach every peer";
        if (!copy) continue;
        copy->knockbackFactor = knockbackFactor;
        copy->damage = damage;
        copy->damageKind = kind;
    }
    return shot;
}

// Calls the shot's own hit on the server with the creature's first circle, so the shot need not
// fly there or overlap it. The step afterwards lets the result reach the other peers.
void EnemyBench::hit(Enemy* enemy, Bullet* shot, const V3& at)
{
    onServer([&] {
        auto* circle = dynamic_cast<CollisionCircle*>(enemy->circles.getFirstChild());
        EXPECT_NE(circle, nullptr) << "the enemy has no circle to hit";
        if (circle) shot->hit(circle, at);
    });
    step();
}

// Goes straight to the creature's damage handling without a bullet, so attacker, amount and kind
// can be chosen freely.
void EnemyBench::damage(Enemy* enemy, GameObject* attacker, int32_t amount, const V3& at, int32_t kindMask)
{
    onServer([&] {
        auto* circle = dynamic_cast<CollisionCircle*>(enemy->circles.getFirstChild());
        EXPECT_NE(circle, nullptr) << "the enemy has no circle to hit";
        enemy->takeDamage(attacker, amount, kindMask, at, circle);
    });
    step();
}

// A name absent from the manifest fails the test and ends this call at once, leaving the names
// after it unadded.
void EnemyBench::addContent(const std::vector<std::string>& names, const std::map<std::string, int32_t>& frames)
{
    const std::vector<contentmanifest::Line> lines = contentmanifest::read();
    auto line = [&](const std::string& name) -> const contentmanifest::Line* {
        for (const auto& l : lines)
            if (l.name == name) return &l;
        return nullptr;
    };
    for (const std::string& name : names) {
        const contentmanifest::Line* l = line(name);
        ASSERT_NE(l, nullptr) << name << " is not made by the content build";
        const std::u16string wide(name.begin(), name.end());
        if (l->kind == "sound") {
            game->addSound(wide);
        } else if (l->kind == "group") {
            // Members are counted from 1 up to the first gap: with numbers 1, 2 and 4 listed, the
            // count is 2.
            int32_t members = 0;
            while (line(l->file + std::to_string(members + 1)))
                ++members;
            ASSERT_GT(members, 0) << name;
            const std::u16string base(l->file.begin(), l->file.end());
            game->addSoundGroup(wide, base, members);
        } else {
            int32_t count = 1;
            if (!l->key("count").empty()) count = std::atoi(l->key("count").c_str());
            const std::string skins = l->key("skins");
            // Semicolons part the skins, so "a;b;c" has two separators and gives 3 frames,
            // replacing any "count" value.
            if (!skins.empty()) count = static_cast<int32_t>(std::count(skins.begin(), skins.end(), ';') + 1);
            // The caller's number is applied last and wins over the manifest. Each frame is 64
            // wide, so 3 frames make a sheet of 192 by 64.
            if (auto own = frames.find(name); own != frames.end()) count = own->second;
            game->addSprite(wide, 64 * count, 64, count);
        }
    }
}

// Passing the log's length taken earlier as `fromLine` limits the search to what was logged since;
// a value past the end gives an empty list.
std::vector<std::string> EnemyBench::missingResources(size_t fromLine) const
{
    std::vector<std::string> missing;
    const std::vector<std::string> lines = engine.logLines();
    for (size_t i = fromLine; i < lines.size(); ++i)
        if (lines[i].find("Could not find resource") != std::string::npos) missing.push_back(lines[i]);
    return missing;
}

// An empty `nameOrGroup` matches every sound of the peer. The results are copies in the order they
// were heard.
std::vector<HeardSound> EnemyBench::sounds(Peer peer, const std::string& nameOrGroup) const
{
    std::vector<HeardSound> result;
    for (const HeardSound& s : heard)
        if (s.peer == peer && (nameOrGroup.empty() || s.name == nameOrGroup || s.group == nameOrGroup))
            result.push_back(s);
    return result;
}

// Each number is drawn from a copy first, so the state stops just before the one that fits. If the
// coming numbers are 7, 3 and 12 and `fits` wants at least 10, two are skipped and the next draw
// on each peer gives 12. After a million misses the search ends without a failure, so the
// predicate should not be too rare.
void EnemyBench::advanceSharedRandomUntil(const std::function<bool(uint32_t next)>& fits)
{
    NetRandom state = game->server->netRandom;
    for (int i = 0; i < 1000000; ++i) {
        NetRandom probe = state;
        if (fits(probe.next())) break;
        state.next();
    }
    for (Peer peer : peers())
        game->role(peer).netRandom = state;
}

// Writes the target and the caller's bytes into a packet, reads them back as a call of the named
// class in the client's role, and reports whether reading failed. The call is only read, not
// carried out. The target may come from any peer, as the client's own object is looked up by its
// id.
bool EnemyBench::clientRefuses(const char16_t* className, const ZeqBase* target,
                               const std::function<void(Packet&)>& write)
{
    bool bRefused = false;
    game->on(Peer::CLIENT, [&] {
        ClassRecord* record = RuntimeClassManager::getInstance()->findClassName(className);
        // This leaves only the lambda, so an unknown class fails the test and the method still
        // returns false.
        ASSERT_NE(record, nullptr) << "no class";
        Packet bytes(PACKET_NETWORK);
        ZeqBase* object = target ? game->client->lookupObject(target->objectUID) : nullptr;
        bytes.doPointer2(object);
        write(bytes);
        bytes.rewindToRead();
        std::unique_ptr<RPC> call(record->create<RPC>());
        call->serialize(bytes);
        bRefused = bytes.hasReadError();
    });
    return bRefused;
}

EnemyBenchTest::EnemyBenchTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
{
    bench = std::make_unique<EnemyBench>(engine);
}

// The bench refers to the engine and restores its tick limit on the way out, so it must go while
// the engine still exists.
EnemyBenchTest::~EnemyBenchTest()
{
    bench.reset();
}

} // namespace testsupport
