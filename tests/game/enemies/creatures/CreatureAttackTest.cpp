// The creatures' attacks on the two-peer bench: the server's timer, the call class each kind fires
// and is hit with, the same eggs and droppings on every peer from one shared draw, the heavy
// kind's egg pair and the armored kind's bolt within 22.5 degrees of straight down.
#include "engine/core/object/ClassRecord.h"
#include "engine/net/NetRole.h"
#include "game/enemies/creatures/Egg5.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/player/PlayerObject.h"
#include "game/projectiles/BulletBolt.h"
#include "game/projectiles/BulletDroppings.h"
#include "game/session/GameHelpers.h"
#include "tests/game/enemies/creatures/CreatureBench.h"

#include <cmath>
#include <functional>
#include <set>

namespace creature_attack_test
{

using namespace creaturetest;

namespace
{

// Fires creatures' attacks on the server and checks what was sent, what was launched and what was
// heard on each peer. Most tests stop the creature's own timer and call fire themselves, while one
// leaves the timer running to check its intervals. Since shots of earlier cases may still be
// flying, a test records the ids of the server's shots before firing and takes those with other
// ids as the new ones. Server shots exist as soon as fire returns, but the client's copies are
// looked up only after a step. Positions and angles are then compared with values worked out from
// the firing point and the camera or the ship.
constexpr float PI = 3.14159265358979f;
// Straight down with y pointing up, about 4.712 radians. A camera heading of pi / 2 gives the same
// direction, since down the screen is the heading plus pi.
constexpr float DOWN = 3.0f * PI / 2.0f;

// Walks the peer's enemy shot layer from its first child through the next links. The dynamic_cast
// also accepts classes derived from T. The pointers belong to the game, so they must not be used
// once a step has removed the shot.
template <class T> std::vector<T*> shotsOn(EnemyBench& bench, Peer peer)
{
    std::vector<T*> found;
    for (ZeqBase* c = bench.gc(peer)->enemyShotLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
    return found;
}

// Keeps ids rather than pointers, because the address of a deleted shot may be used again for a
// new one.
template <class T> std::set<int32_t> shotIds(EnemyBench& bench)
{
    std::set<int32_t> ids;
    for (T* t : shotsOn<T>(bench, Peer::SERVER))
        ids.insert(t->objectUID);
    return ids;
}

// The shots of the server's that are not among `earlier`, in the order they were made.
template <class T> std::vector<T*> newShots(EnemyBench& bench, const std::set<int32_t>& earlier)
{
    std::vector<T*> result;
    for (T* t : shotsOn<T>(bench, Peer::SERVER))
        if (!earlier.count(t->objectUID)) result.push_back(t);
    return result;
}

struct CreatureAttackTest : CreatureTest {
    // A creature held at the point, its attack timer stopped so that only the test fires.
    template <class T> T* spawnAt(const V3& at)
    {
        T* e = bench->spawn<T>();
        // Done on every peer's copy before the step below, so that no timed shot slips in between
        // a test's own. An interval of 0 turns the timer off.
        for (Peer peer : bench->peers())
            bench->twin(e, peer)->fireIntervalMin = 0.0;
        bench->place(e, at, PI / 2.0f);
        bench->step();
        return e;
    }
    void fire(Enemy* e, const V3& at)
    {
        // Sounds are cleared first, so whatever a test hears afterwards comes from this attack.
        bench->clearSounds();
        bench->onServer([&] { e->fire(at, 0); });
    }
};

} // namespace

TEST_F(CreatureAttackTest, EachKindFiresAndIsHitWithTheCallOfTheClassThatOverridesTheBody)
{
    struct Case {
        const char* kind;
        std::function<Enemy*()> spawn;
        const char* fireCall;
        const char* hitCall;
        const char* killCall;
    };
    // A kind that does not override a body uses the call of its parent. QuoblinHeavy has its own
    // fire call but shares the hit and kill calls of Quoblin, and QuoblingScuba shares all three
    // with Quobling. The lambdas spawn each creature only when its case runs.
    const Case cases[] = {
        {"Quoblin", [&] { return spawnAt<Quoblin>(V3()); }, "RPCQuoblinFire", "RPCQuoblinOnHit", "RPCQuoblinOnKilled"},
        {"QuoblinHeavy", [&] { return spawnAt<QuoblinHeavy>(V3()); }, "RPCQuoblinHeavyFire", "RPCQuoblinOnHit",
         "RPCQuoblinOnKilled"},
        {"QuoblinArmored", [&] { return spawnAt<QuoblinArmored>(V3()); }, "RPCQuoblinArmoredFire", "RPCQuoblinOnHit",
         "RPCQuoblinOnKilled"},
        {"QuoblinArmoredExtra", [&] { return spawnAt<QuoblinArmoredExtra>(V3()); }, "RPCQuoblinArmoredFire",
         "RPCQuoblinOnHit", "RPCQuoblinOnKilled"},
        {"Quobling", [&] { return spawnAt<Quobling>(V3()); }, "RPCQuoblingFire", "RPCQuoblingOnHit",
         "RPCQuoblingOnKilled"},
        {"QuoblingScuba", [&] { return spawnAt<QuoblingScuba>(V3()); }, "RPCQuoblingFire", "RPCQuoblingOnHit",
         "RPCQuoblingOnKilled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Enemy* e = c.spawn();
        const int32_t id = e->objectUID;
        // Cleared after the spawn, so that creating and placing the creature leaves no calls in
        // the list.
        bench->game->clearSentCalls();
        fire(e, V3(0.0f, 100.0f, 0.0f));
        bench->damage(e, nullptr, 1, e->position);
        // Far more than the creature can take. The killing blow still sends a hit call before the
        // kill call, which is why the expected list holds the hit call twice.
        bench->damage(e, nullptr, 100000, e->position);
        std::vector<std::string> sent;
        // Keeps only calls aimed at this creature, so calls to the shots it fires are left out.
        // The order of sending is kept and compared as well.
        for (const testsupport::SentCall& call : bench->game->sentCalls(Peer::SERVER))
            if (call.targetId == id && (call.className.find("Fire") != std::string::npos ||
                                        call.className.find("OnHit") != std::string::npos ||
                                        call.className.find("OnKilled") != std::string::npos))
                sent.push_back(call.className);
        EXPECT_EQ(sent, (std::vector<std::string>{c.fireCall, c.hitCall, c.hitCall, c.killCall}));
    }
}

TEST_F(CreatureAttackTest, TheServersTimerFiresTheFirstEggAfterAQuarterMoreThanTheInterval)
{
    auto* q = bench->spawn<Quoblin>();
    bench->place(q, V3(0.0f, 150.0f, 0.0f), PI / 2.0f);
    // 1.25 x (3 + 27 r) seconds after its first tick on the server, then 3 + 27 r.
    const double firstTick = bench->gc(Peer::SERVER)->worldContext->time;
    const double firstShot = q->nextFireTime;
    // With r from 0 to 1 the first shot comes 3.75 to 37.5 seconds after the first tick, so the
    // limit of 40 seconds below covers the longest wait.
    EXPECT_GE(firstShot - firstTick, 1.25 * 3.0);
    EXPECT_LE(firstShot - firstTick, 1.25 * 30.0);
    EXPECT_TRUE(bench->stepUntil([&] { return !shotsOn<Egg5>(*bench, Peer::SERVER).empty(); }, 40.0));
    const double firedAt = bench->gc(Peer::SERVER)->worldContext->time;
    // The timer is looked at once a step, so the shot comes in the first step whose time is past
    // the planned one, at most one step late.
    EXPECT_GT(firedAt, firstShot);
    EXPECT_LE(firedAt, firstShot + bench->STEP);
    // From the second shot on the extra quarter is gone: the wait is 3 to 30 seconds, counted from
    // the actual shot.
    EXPECT_GE(q->nextFireTime - firedAt, 3.0);
    EXPECT_LE(q->nextFireTime - firedAt, 30.0);
    // The egg exists on the server at once; this step brings it to the client.
    bench->step();
    EXPECT_EQ(shotsOn<Egg5>(*bench, Peer::CLIENT).size(), 1u);
    bench->game->expectSameRandom();
    // The clients never time an attack.
    EXPECT_EQ(bench->twin(q, Peer::CLIENT)->nextFireTime, 0.0);
}

TEST_F(CreatureAttackTest, EggsAndDroppingsFallDownTheScreenTheSameOnEveryPeer)
{
    struct Case {
        // Gets the fixture as an argument, as the lambdas in the table capture nothing.
        std::function<Enemy*(CreatureAttackTest&)> spawn;
        int32_t wave;
        float heading;
        size_t eggs;
        size_t droppings;
        float minSpeed, maxSpeed;
        float spread; // between the eggs, across the screen
        const char* sound;
        float minFrequency, maxFrequency;
    };
    // The wave moves the speed range in two ways: for the eggs only the upper limit grows, from
    // 100 to 300 by wave 119, while the droppings keep a range 10 wide that moves up from 75 to
    // 200. The third case turns the camera to heading 0, where down the screen is towards negative
    // x.
    const Case cases[] = {
        {[](CreatureAttackTest& t) { return t.spawnAt<Quoblin>(V3()); }, 0, PI / 2.0f, 1, 0, 50.0f, 100.0f, 0.0f,
         "eggDrop", 0.75f, 1.25f},
        {[](CreatureAttackTest& t) { return t.spawnAt<Quoblin>(V3()); }, 119, PI / 2.0f, 1, 0, 50.0f, 300.0f, 0.0f,
         "eggDrop", 0.75f, 1.25f},
        {[](CreatureAttackTest& t) { return t.spawnAt<Quoblin>(V3()); }, 0, 0.0f, 1, 0, 50.0f, 100.0f, 0.0f, "eggDrop",
         0.75f, 1.25f},
        {[](CreatureAttackTest& t) { return t.spawnAt<QuoblinHeavy>(V3()); }, 0, PI / 2.0f, 2, 0, 50.0f, 100.0f, 20.0f,
         "eggDrop", 1.0f, 1.5f},
        {[](CreatureAttackTest& t) { return t.spawnAt<Quobling>(V3()); }, 0, PI / 2.0f, 0, 1, 75.0f, 85.0f, 0.0f,
         "droppingsSound", 1.0f, 1.25f},
        {[](CreatureAttackTest& t) { return t.spawnAt<Quobling>(V3()); }, 119, PI / 2.0f, 0, 1, 200.0f, 210.0f, 0.0f,
         "droppingsSound", 1.0f, 1.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wave) + " " + std::to_string(c.heading) + " " + std::to_string(c.eggs));
        bench->setWave(c.wave);
        bench->setCameraHeading(c.heading);
        Enemy* e = c.spawn(*this);
        // Recorded before firing, since eggs and droppings of earlier cases may still be in the
        // layer.
        const std::set<int32_t> eggsBefore = shotIds<Egg5>(*bench);
        const std::set<int32_t> droppingsBefore = shotIds<BulletDroppings>(*bench);
        // Differs from the creature's own position on purpose: the shots must start from the point
        // given to fire.
        const V3 at(30.0f, 120.0f, 0.0f);
        fire(e, at);
        bench->step();
        bench->game->expectSameRandom();
        bench->game->expectSameObjects();
        const float down = c.heading + PI;
        // One step of flight after the launch.
        const float flown = static_cast<float>(bench->STEP);
        const std::vector<Egg5*> eggs = newShots<Egg5>(*bench, eggsBefore);
        const std::vector<BulletDroppings*> droppings = newShots<BulletDroppings>(*bench, droppingsBefore);
        ASSERT_EQ(eggs.size(), c.eggs);
        ASSERT_EQ(droppings.size(), c.droppings);
        for (Peer peer : bench->peers()) {
            for (const Egg5* original : eggs) {
                const Egg5* egg = bench->twin(original, peer);
                ASSERT_NE(egg, nullptr);
                EXPECT_NEAR(egg->position.x, original->position.x, 0.2f);
                EXPECT_NEAR(egg->position.y, original->position.y, 0.2f);
                const float speed = std::hypot(egg->velocity.x, egg->velocity.y);
                EXPECT_GE(speed, c.minSpeed - 0.1f);
                EXPECT_LE(speed, c.maxSpeed + 0.1f);
                // Straight down comes out of atan2 as about -1.571 while `down` is 4.712, a full
                // turn apart, so the angles are compared through angleDifference and not
                // subtracted. The tolerance leaves room for rounding in the launch call: half
                // floats between 4 and 8 are 1/256 apart, an error of up to about 0.002.
                EXPECT_NEAR(std::fabs(angleDifference(std::atan2(egg->velocity.y, egg->velocity.x), down)), 0.0f,
                            4e-3f);
                EXPECT_EQ(egg->playerOwner.get(), nullptr);
                // The pair falls at one speed.
                EXPECT_NEAR(speed, std::hypot(eggs[0]->velocity.x, eggs[0]->velocity.y), 0.1f);
                // Ten units down the screen from the creature, and half the spread to either side.
                const V3 d(egg->position.x - at.x, egg->position.y - at.y, 0.0f);
                // Splits the offset into a part along the fall and a part at right angles to it,
                // so the same checks hold for every camera heading.
                const float along = d.x * std::cos(down) + d.y * std::sin(down);
                const float across = -d.x * std::sin(down) + d.y * std::cos(down);
                // `flown` is a time of 0.125 s, not a distance: an egg at speed 80 should be 10 +
                // 80 x 0.125 = 20 units down the screen.
                EXPECT_NEAR(along, 10.0f + speed * flown, 0.3f);
                EXPECT_NEAR(std::fabs(across), c.spread / 2.0f, 0.3f);
            }
            // The check above ignores the side, so two eggs on the same side would pass it. Only a
            // distance of 20 between them shows that one lies 10 to the left and the other 10 to
            // the right.
            if (eggs.size() == 2) {
                const V3& a = bench->twin(eggs[0], peer)->position;
                const V3& b = bench->twin(eggs[1], peer)->position;
                EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y), 20.0f, 0.3f);
            }
            for (const BulletDroppings* original : droppings) {
                const BulletDroppings* shot = bench->twin(original, peer);
                ASSERT_NE(shot, nullptr);
                EXPECT_GE(shot->speed, c.minSpeed - 0.1f);
                EXPECT_LE(shot->speed, c.maxSpeed + 0.1f);
                EXPECT_NEAR(std::fabs(angleDifference(shot->travelAngle, down)), 0.0f, 4e-3f);
            }
        }
        EXPECT_TRUE(bench->sounds(Peer::SERVER).empty());
        const std::vector<HeardSound> heard = bench->sounds(Peer::CLIENT, c.sound);
        // Exactly one sound for each attack, also for the heavy kind that drops two eggs. The
        // assertion has to stop the test here before heard[0] is read.
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_GE(heard[0].frequency, c.minFrequency - 1e-5f);
        EXPECT_LE(heard[0].frequency, c.maxFrequency + 1e-5f);
    }
}

TEST_F(CreatureAttackTest, TheArmoredBoltFliesAtAPlayerButNoMoreThanAnEighthOfPiOffStraightDown)
{
    struct Case {
        const char* what;
        V3 ship;
        float angle;
    };
    const V3 creature(0.0f, 200.0f, 0.0f);
    // Seen from (0, 200), the second ship lies atan(100 / 400), about 14 degrees, off straight
    // down, so the bolt flies right at it. The third is about 87 degrees off and the fourth about
    // 49, so both are held to 22.5 degrees, each on its own side.
    const Case cases[] = {
        {"straight below", V3(0.0f, -200.0f, 0.0f), DOWN},
        {"a little to the right", V3(100.0f, -200.0f, 0.0f), DOWN + std::atan2(100.0f, 400.0f)},
        {"far to the right", V3(350.0f, 180.0f, 0.0f), DOWN + PI / 8.0f},
        {"far to the left", V3(-350.0f, -100.0f, 0.0f), DOWN - PI / 8.0f},
    };
    auto* armored = spawnAt<QuoblinArmored>(creature);
    // The bolts pass through the ship: it only shows where to aim.
    bench->onServer([&] { bench->ship(Peer::SERVER)->setIntangible(true); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bench->placeShip(c.ship);
        // The server aims, so the expected start is worked out from the ship's position there.
        const V3 ship = bench->ship(Peer::SERVER)->position;
        const std::set<int32_t> earlier = shotIds<BulletBolt4>(*bench);
        fire(armored, creature);
        const std::vector<BulletBolt4*> made = newShots<BulletBolt4>(*bench, earlier);
        ASSERT_EQ(made.size(), 1u);
        const BulletBolt4* bolt = made[0];
        bench->step();
        for (Peer peer : bench->peers()) {
            const BulletBolt4* copy = bench->twin(bolt, peer);
            ASSERT_NE(copy, nullptr);
            EXPECT_NEAR(angleDifference(copy->travelAngle, c.angle), 0.0f, 4e-3f);
            EXPECT_NEAR(copy->speed, 128.0f, 0.1f);
            EXPECT_EQ(copy->color, 0xFFFF00FFu);
        }
        // It left 10 units towards the ship.
        const float towards = std::atan2(ship.y - creature.y, ship.x - creature.x);
        // The start point uses the true direction to the ship, not the limited one. For the ship
        // at (350, 180) the bolt starts near (10, 199.4), almost level with the creature, and yet
        // flies off at 22.5 degrees from straight down.
        const V3 start(creature.x + 10.0f * std::cos(towards), creature.y + 10.0f * std::sin(towards), 0.0f);
        // One step at speed 128 is 16 units, added along the bolt's own travel angle.
        const float travelled = 128.0f * static_cast<float>(bench->STEP);
        EXPECT_NEAR(bolt->position.x, start.x + travelled * std::cos(bolt->travelAngle), 0.5f);
        EXPECT_NEAR(bolt->position.y, start.y + travelled * std::sin(bolt->travelAngle), 0.5f);
        EXPECT_EQ(bench->sounds(Peer::CLIENT, "zap3").size(), 1u);
        EXPECT_FLOAT_EQ(bench->sounds(Peer::CLIENT, "zap3")[0].frequency, 1.0f);
    }

    // With no ship left there is no one to aim at: only the zap.
    bench->dropShip();
    const std::set<int32_t> earlier = shotIds<BulletBolt4>(*bench);
    fire(armored, creature);
    // Checked before the step, as the server makes its bolts within fire itself.
    EXPECT_TRUE(newShots<BulletBolt4>(*bench, earlier).empty());
    bench->step();
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "zap3").size(), 1u);
}

} // namespace creature_attack_test
