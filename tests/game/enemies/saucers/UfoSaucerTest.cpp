// The saucers on the two-peer bench: the pilots' health, points and damage kinds by planet, the
// kill with its coin and the wreck queued into the world, the wreck's flight, spin and removal,
// the cracked cockpit, ricochets, the pilots' attacks and their escapes.
#include "game/enemies/saucers/UfoSaucer.h"

#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundChannel.h"
#include "game/effects/ScrollingBeam.h"
#include "game/enemies/creatures/Egg5.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "game/enemies/saucers/UfoWreck.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/projectiles/BulletBolt.h"
#include "game/projectiles/BulletTaper.h"
#include "game/projectiles/pickups/CollectibleCoin.h"
#include "tests/game/enemies/saucers/SaucerBench.h"

#include <cmath>
#include <functional>

namespace ufo_saucer_test
{

using namespace saucertest;

namespace
{

// Pairs a name for the failure traces with a function that spawns the pilot, so that one table can
// run through different saucer classes.
struct Kind {
    const char* name;
    std::function<UfoSaucer*(EnemyBench&)> spawn;
};

// Hands back the base pointer, which gives every instantiation the one signature that Kind::spawn
// holds.
template <class T> UfoSaucer* spawnPilot(EnemyBench& bench)
{
    return bench.spawn<T>();
}

// The case tables below hold references to these four, so they live at namespace scope and outlast
// any table.
const Kind kPilot{"UfoPilot", spawnPilot<UfoPilot>};
const Kind kZapper{"UfoPilotZapper", spawnPilot<UfoPilotZapper>};
const Kind kZapperB{"UfoPilotZapperB", spawnPilot<UfoPilotZapperB>};
const Kind kBomber{"UfoPilotBomber", spawnPilot<UfoPilotBomber>};

// Tells the engine loops apart by identity with the looked-up resource, not by a stored name. An
// empty result means that nothing is on the channel, and "?" that some other sound is. Callers
// must wrap the result in a u16string to compare the text, since two raw pointers would be
// compared by address.
const char16_t* soundName(const LoopingSound& loop)
{
    if (!loop.pChannel || !loop.pChannel->pSound) return u"";
    if (static_cast<ZeqBase*>(loop.pChannel->pSound) == findOptionalResource(u"engineUfo")) return u"engineUfo";
    if (static_cast<ZeqBase*>(loop.pChannel->pSound) == findOptionalResource(u"engineUfoDamaged"))
        return u"engineUfoDamaged";
    return u"?";
}

// Makes a wreck without killing a saucer, so that a test can choose its angle and flight. One step
// has already run when it returns, so the wreck may have moved from the given point.
UfoWreck* spawnWreck(EnemyBench& bench, const V3& at, float angle, const V3& flight)
{
    return spawnWith<UfoWreck>(bench, [&](UfoWreck* w) { w->construct(at, angle, flight); });
}

} // namespace

using UfoSaucerTest = SaucerTest;

TEST_F(UfoSaucerTest, PilotsTakeHealthPointsAndDamageKindsByKindAndPlanet)
{
    struct Case {
        const Kind& kind;
        int32_t planet;
        int32_t health, points;
        uint32_t weak;
        double fireMin, fireMax;
        const char16_t* cockpit;
    };
    // The plain pilot gains 250 health a planet (1500 + 11 * 250 = 4250), the zapper 200 (500 + 5
    // * 200 = 1500), and the B zapper's 900 on planet 2 fits the zapper's line. The plain pilot
    // has no fire interval at all, while the B zapper differs from the zapper by a minimum of 0.
    const Case cases[] = {
        {kPilot, 0, 1500, 9999, 4, 0.0, 0.0, u"ufoPilot:0"},   {kPilot, 11, 4250, 9999, 4, 0.0, 0.0, u"ufoPilot:0"},
        {kZapper, 0, 500, 2500, 8, 5.0, 20.0, u"ufoPilot:2"},  {kZapper, 5, 1500, 2500, 8, 5.0, 20.0, u"ufoPilot:2"},
        {kZapperB, 2, 900, 2500, 8, 0.0, 20.0, u"ufoPilot:2"}, {kBomber, 3, 1600, 5000, 8, 5.0, 20.0, u"ufoPilot:4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.name) + " on planet " + std::to_string(c.planet));
        bench->setPlanet(c.planet);
        UfoSaucer* e = c.kind.spawn(*bench);
        for (Peer peer : bench->peers()) {
            UfoSaucer* copy = bench->twin(e, peer);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->health.get(), c.health);
            EXPECT_EQ(copy->maxHealth, c.health);
            EXPECT_EQ(copy->points, c.points);
            EXPECT_EQ(copy->weakMask, c.weak);
            EXPECT_EQ(copy->resistMask, 128u);
            EXPECT_EQ(copy->fireIntervalMin, c.fireMin);
            EXPECT_EQ(copy->fireIntervalMax, c.fireMax);
            EXPECT_EQ(copy->damageStage, 0);
            EXPECT_EQ(copy->pSkin, findOptionalSkin(c.cockpit));
            EXPECT_FLOAT_EQ(copy->coronaSize, 250.0f);
        }
    }
    // The armed pilots share one drop table; the plain pilot always drops one big coin.
    const float armed[17] = {0.02f, 0.02f, 0, 0, 0, 0, 0, 0, 0.02f, 0.025f, 1.0f / 30.0f, 0, 0, 0, 0, 0.05f, 0};
    // The bomber stands for the armed pilots here. The table is indexed by drop kind, so it needs
    // an entry for each of the DROP_KINDS, and a count of 1 is expected exactly where the chance
    // is above zero.
    UfoSaucer* bomber = bench->spawn<UfoPilotBomber>();
    UfoSaucer* pilot = bench->spawn<UfoPilot>();
    for (int32_t k = 0; k < Enemy::DROP_KINDS; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(bomber->dropChance[k], armed[k]);
        EXPECT_EQ(bomber->dropCount[k], armed[k] > 0 ? 1 : 0);
        EXPECT_FLOAT_EQ(pilot->dropChance[k], k == 6 ? 1.0f : 0.0f);
    }
}

TEST_F(UfoSaucerTest, APilotsKillCreditsItsPointsDropsACoinAndQueuesOneWreck)
{
    bench->gc(Peer::SERVER)->waveStatistics.flightTime = 10.0;
    auto* pilot = bench->spawn<UfoPilot>();
    bench->place(pilot, V3(0.0f, 100.0f, 0.0f), PI / 2.0f);
    bench->step(2);
    // The scores are compared as gains from here, so whatever the players held before the kill
    // does not matter.
    const int32_t before[2] = {bench->player(Peer::SERVER)->score.get(), bench->player(Peer::CLIENT)->score.get()};
    const size_t coinsBefore = childrenOf<CollectibleCoin>(bench->gc(Peer::CLIENT)->pickupLayer).size();
    bench->game->clearSentCalls();
    // 5000 damage is well over the pilot's 1500 health, so this single shot kills.
    bench->hit(pilot, bench->playerShot(1.0f, 5000), pilot->position);
    EXPECT_EQ(bench->player(Peer::SERVER)->score.get() - before[0], 9999);
    EXPECT_EQ(bench->player(Peer::CLIENT)->score.get() - before[1], 9999);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        std::vector<CollectibleCoin*> coins = childrenOf<CollectibleCoin>(bench->gc(peer)->pickupLayer);
        ASSERT_EQ(coins.size() - coinsBefore, 1u);
        EXPECT_EQ(coins.back()->coinType, 2);
        // The wreck waits, intangible, with the controller's pending objects.
        std::vector<UfoWreck*> pending = childrenOf<UfoWreck>(bench->gc(peer)->pendingObjects);
        std::vector<UfoWreck*> placed = childrenOf<UfoWreck>(bench->gc(peer)->enemyLayer);
        // The controller may or may not have moved the wreck on by now, so it may be in either
        // place, but there must be exactly one in the two together. Its intangibility is checked
        // just while it is still pending.
        ASSERT_EQ(pending.size() + placed.size(), 1u);
        if (!pending.empty()) {
            EXPECT_TRUE(pending[0]->bIntangible);
        }
    }
    // Gives the controller time to take the wreck out of the pending objects and put it in the
    // enemy layer, which the checks below require.
    bench->step(2);
    // Queued once (every peer makes it intangible there), and made tangible by the server when its
    // controller moved it on.
    std::vector<UfoWreck*> wrecks = bench->game->objectsOf<UfoWreck>(Peer::SERVER);
    ASSERT_EQ(wrecks.size(), 1u);
    EXPECT_EQ(bench->game->sentCalls(Peer::SERVER, "RPCGameControllerQueueObject").size(), 1u);
    std::vector<bool> tangibility;
    // Other objects may send the same call, so the calls are narrowed to the wreck's id, and each
    // one's argument is unpacked in the order sent.
    for (const auto& call : bench->game->sentCalls(Peer::SERVER, "RPCGameObjectSetIntangible"))
        if (call.targetId == wrecks[0]->objectUID) {
            bool value = false;
            call.readArguments()->doBool(value);
            tangibility.push_back(value);
        }
    // A single false means that the server sent the release but never the hiding, which each peer
    // did for itself; had that been sent too, the list would be {true, false}.
    EXPECT_EQ(tangibility, (std::vector<bool>{false}));
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        EXPECT_TRUE(childrenOf<UfoWreck>(bench->gc(peer)->pendingObjects).empty());
        std::vector<UfoWreck*> placed = childrenOf<UfoWreck>(bench->gc(peer)->enemyLayer);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(bench->gc(peer)->layer(8), bench->gc(peer)->enemyLayer);
        EXPECT_FALSE(placed[0]->bIntangible);
        EXPECT_EQ(placed[0]->health.get(), 1337);
        EXPECT_EQ(placed[0]->points, 1337);
        EXPECT_EQ(childrenOf<CollisionCircle>(&placed[0]->circles).size(), 2u);
    }
    bench->game->expectSameObjects();
}

TEST_F(UfoSaucerTest, TheWreckFliesOffAtRightAnglesToTheSaucersRotation)
{
    // A plain quarter turn and a tilt to either side give the sine and cosine terms different
    // sizes and the cosine both signs, so swapped terms or a wrong sign would show.
    for (float heading : {PI / 2.0f, PI / 2.0f + 0.7f, PI / 2.0f - 1.2f}) {
        SCOPED_TRACE(heading);
        auto* zapper = bench->spawn<UfoPilotZapper>();
        bench->place(zapper, V3(0.0f, 50.0f, 0.0f), heading);
        bench->step(2);
        float r = 0.0f;
        // Read from the saucer and not taken from the heading, since two steps have passed, and
        // read before the damage below destroys the saucer.
        bench->onServer([&] { r = zapper->rotation.z; });
        bench->damage(zapper, nullptr, 100000, zapper->position);
        std::vector<UfoWreck*> wrecks = bench->game->objectsOf<UfoWreck>(Peer::SERVER);
        ASSERT_FALSE(wrecks.empty());
        UfoWreck* wreck = wrecks.back();
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            UfoWreck* copy = bench->twin(wreck, peer);
            ASSERT_NE(copy, nullptr);
            // The flight as it arrived, before this step's gravity (16-bit floats on the wire).
            const float dt = static_cast<float>(EnemyBench::STEP);
            // Adds back the fall so far: 256 a second is 32 a step, and the time in the state
            // divided by the step length gives the number of steps, rounded to shed float error.
            // After one step, 32 is added.
            const float vy = copy->velocity.y + 256.0f * dt * std::round(copy->timeInState / EnemyBench::STEP);
            // The flight is 100 units a second, a quarter turn on from the rotation: at PI/2 it is
            // (-100, 0), and at PI/2 + 0.7 about (-76.5, -64.4).
            EXPECT_NEAR(copy->velocity.x, -100.0f * std::sin(r), 0.1f);
            EXPECT_NEAR(vy, 100.0f * std::cos(r), 0.2f);
            EXPECT_EQ(copy->velocity.z, 0.0f);
            EXPECT_EQ(copy->position.z, 0.0f);
        }
        bench->onServer([&] { wreck->netDelete(); });
        bench->step();
    }
}

TEST_F(UfoSaucerTest, TheWreckFallsSpinsAwayFromUprightAndGoesOnceOutOfView)
{
    struct Case {
        float angle;
        float spin;
    };
    // A wreck starting exactly upright turns the negative way.
    for (const Case& c : {Case{0.0f, -6.0f}, Case{0.3f, 6.0f}, Case{-0.3f, -6.0f}}) {
        SCOPED_TRACE(c.angle);
        UfoWreck* wreck = spawnWreck(*bench, V3(0.0f, 0.0f, 0.0f), c.angle, V3(20.0f, 100.0f, 0.0f));
        for (Peer peer : bench->peers()) {
            UfoWreck* copy = bench->twin(wreck, peer);
            // Each bench step moves both peers, so the second peer is tested one step later than
            // the first. The values to compare with must therefore be read inside this loop, just
            // before the step.
            const float a = copy->rotation.z;
            const float vy = copy->velocity.y;
            const float y = copy->position.y;
            SCOPED_TRACE(static_cast<int>(peer));
            bench->step();
            // Six radians a second make 0.75 radians in a step, and the sign follows the side the
            // wreck already leans to.
            EXPECT_NEAR(copy->rotation.z - a, c.spin * 0.125f, 1e-4f);
            EXPECT_NEAR(copy->velocity.y - vy, -32.0f, 1e-4f);
            // The position moves by the velocity after gravity, not before it: falling from 100 to
            // 68, the wreck rises by 68 * 0.125 = 8.5 units and not by 12.5.
            EXPECT_NEAR(copy->position.y - y, copy->velocity.y * 0.125f, 1e-3f);
            EXPECT_NEAR(copy->velocity.x, 20.0f, 1e-4f);
        }
        bench->onServer([&] { wreck->netDelete(); });
        bench->step();
    }
    // Far below the view: the server removes it, and the clients with it.
    int32_t id = 0;
    // The id is taken inside the construct callback because the server may remove the wreck during
    // the step that spawnWith makes; the returned pointer is dropped for the same reason.
    spawnWith<UfoWreck>(*bench, [&](UfoWreck* w) {
        id = w->objectUID;
        w->construct(V3(0.0f, -2000.0f, 0.0f), 0.0f, V3());
    });
    bench->step(3);
    // A zero id would mean that the callback never ran, and the look-ups below would then find
    // nothing for the wrong reason.
    ASSERT_NE(id, 0);
    for (Peer peer : bench->peers())
        EXPECT_EQ(bench->game->role(peer).lookupObject(id), nullptr);
}

TEST_F(UfoSaucerTest, HalfHealthCracksTheCockpitEverywhereAndSoundsOnlyOnTheClient)
{
    auto* pilot = bench->spawn<UfoPilot>();
    bench->place(pilot, V3(0.0f, 100.0f, 0.0f), PI / 2.0f);
    bench->step(2);
    // The engine loop belongs to the peer that plays sound. The spawned pointer is the server's
    // object, so the next line checks that the server stays silent, and the twin is needed to hear
    // the client.
    EXPECT_EQ(soundName(bench->twin(pilot, Peer::CLIENT)->engineSound), std::u16string(u"engineUfo"));
    EXPECT_FALSE(pilot->engineSound.isPlaying());
    bench->clearSounds();
    // 1500 health: 749 leaves 751, still intact; one more brings it to half.
    bench->hit(pilot, bench->playerShot(1.0f, 749), pilot->position);
    for (Peer peer : bench->peers())
        EXPECT_EQ(bench->twin(pilot, peer)->pSkin, findOptionalSkin(u"ufoPilot:0"));
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "ricochets").size(), 1u);
    EXPECT_TRUE(bench->sounds(Peer::CLIENT, "glassShatterLight").empty());
    // The damage now adds up to 750 of 1500, so exactly half counts as damaged.
    bench->hit(pilot, bench->playerShot(1.0f, 1), pilot->position);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        EXPECT_EQ(bench->twin(pilot, peer)->damageStage, 1);
        EXPECT_EQ(bench->twin(pilot, peer)->pSkin, findOptionalSkin(u"ufoPilot:1"));
    }
    // The sounds were not cleared between the two hits. As no glass was heard after the first, the
    // one found here belongs to the second, and the empty server list below covers both hits.
    const std::vector<HeardSound> glass = bench->sounds(Peer::CLIENT, "glassShatterLight");
    ASSERT_EQ(glass.size(), 1u);
    EXPECT_FLOAT_EQ(glass[0].frequency, 0.75f);
    EXPECT_TRUE(bench->sounds(Peer::SERVER).empty());
    // The running loop itself must have been exchanged for the damaged one, not joined by a second
    // sound.
    EXPECT_EQ(soundName(bench->twin(pilot, Peer::CLIENT)->engineSound), std::u16string(u"engineUfoDamaged"));
    EXPECT_FALSE(pilot->engineSound.isPlaying());
    // The killing hit plays no ricochet, but the crash and the sputter.
    bench->clearSounds();
    bench->hit(pilot, bench->playerShot(1.0f, 5000), pilot->position);
    EXPECT_TRUE(bench->sounds(Peer::CLIENT, "ricochets").empty());
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "impactMetal2s").size(), 1u);
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "engineSputter").size(), 1u);
}

TEST_F(UfoSaucerTest, AnIntangibleSaucerIsSilent)
{
    // Made intangible in the creation callback, before the first step, so the engine has no step
    // in which it could start while the saucer is tangible.
    auto* zapper = bench->spawn<UfoPilotZapper>([](UfoPilotZapper* z) {
        z->construct();
        z->setIntangible(true);
    });
    bench->step(2);
    EXPECT_FALSE(bench->twin(zapper, Peer::CLIENT)->engineSound.isPlaying());
    // The loop must start within one step of this change, so sound cannot be settled once at
    // creation.
    bench->onServer([&] { zapper->setIntangible(false); });
    bench->step();
    EXPECT_TRUE(bench->twin(zapper, Peer::CLIENT)->engineSound.isPlaying());
}

TEST_F(UfoSaucerTest, TheZappersTwoBoltsFlyOppositeTheCameraHeadingAtZoomedSpeed)
{
    // The zoom is set before any bolt is fired, because the speed of 300 expected below belongs to
    // a zoom of 2.
    bench->setZoom(2.0f);
    bench->step();
    // Just attack 0 fires. The neighbours 1 and -1 must make neither a bolt nor a sound.
    for (int32_t kind : {0, 1, -1}) {
        SCOPED_TRACE(kind);
        auto* zapper = bench->spawn<UfoPilotZapperB>();
        bench->place(zapper, V3(0.0f, 100.0f, 0.0f), PI / 2.0f);
        bench->step();
        bench->clearSounds();
        // Bolts from an earlier pass may still be about, so the new pair is found by index from
        // this count on.
        const size_t before = bench->game->objectsOf<BulletBolt1>(Peer::SERVER).size();
        bench->onServer([&] { zapper->fire(V3(10.0f, 100.0f, 0.0f), kind); });
        bench->step();
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            std::vector<BulletBolt1*> bolts = bench->game->objectsOf<BulletBolt1>(peer);
            if (kind != 0) {
                EXPECT_EQ(bolts.size(), before);
                continue;
            }
            ASSERT_EQ(bolts.size(), before + 2);
            // Straight down is 3PI/2, and each bolt leaves it by PI/16, or 11.25 degrees: 258.75
            // for the first and 281.25 for the second. The order matters, since the bolts are
            // matched by index; whole turns do not, because the remainder folds them away.
            const float expected[2] = {3.0f * PI / 2.0f - PI / 16.0f, 3.0f * PI / 2.0f + PI / 16.0f};
            for (int i = 0; i < 2; ++i) {
                BulletBolt1* bolt = bolts[before + static_cast<size_t>(i)];
                EXPECT_NEAR(std::remainder(bolt->travelAngle - expected[i], 2.0f * PI), 0.0f, 2e-3f);
                EXPECT_NEAR(bolt->speed, 300.0f, 0.5f);
            }
        }
        EXPECT_EQ(bench->sounds(Peer::CLIENT, "zap4").size(), kind == 0 ? 1u : 0u);
    }
}

TEST_F(UfoSaucerTest, ThePilotWarnsOnDrawingPeersOnlyThenBeamsOnEveryPeer)
{
    auto* pilot = bench->spawn<UfoPilot>();
    bench->place(pilot, V3(0.0f, 100.0f, 0.0f), PI / 2.0f);
    bench->step();
    // The warning is an effect that a peer draws for itself, so it is counted in that peer's
    // layer. The beam that does harm must exist on both, so it is counted among each peer's
    // objects.
    auto beams = [&](Peer peer) { return childrenOf<ScrollingBeam>(bench->gc(peer)->lowEffectLayer).size(); };
    auto tapers = [&](Peer peer) { return bench->game->objectsOf<BulletTaperBlue>(peer).size(); };
    bench->onServer([&] { pilot->fire(pilot->position, UfoPilot::ATTACK_WARNING); });
    bench->step();
    EXPECT_EQ(beams(Peer::CLIENT), 1u);
    EXPECT_EQ(beams(Peer::SERVER), 0u);
    const ScrollingBeam* warning = childrenOf<ScrollingBeam>(bench->gc(Peer::CLIENT)->lowEffectLayer)[0];
    EXPECT_FLOAT_EQ(warning->rotation.z, -PI / 2.0f);
    EXPECT_EQ(warning->color, 0xff0080ffu);
    for (Peer peer : bench->peers())
        EXPECT_EQ(tapers(peer), 0u);
    // The warning is still expected after this attack, so firing the beam neither removes it nor
    // adds another.
    bench->onServer([&] { pilot->fire(pilot->position, UfoPilot::ATTACK_BEAM); });
    bench->step();
    for (Peer peer : bench->peers())
        EXPECT_EQ(tapers(peer), 1u);
    EXPECT_EQ(beams(Peer::CLIENT), 1u);
    // Any other attack does nothing.
    bench->onServer([&] { pilot->fire(pilot->position, 3); });
    bench->step();
    // At most one and not exactly one, since the beam fired earlier may have ended by now; a
    // second would mean that attack 3 fired.
    for (Peer peer : bench->peers())
        EXPECT_LE(tapers(peer), 1u);
    // The warning goes with its pilot.
    bench->onServer([&] { pilot->fire(pilot->position, UfoPilot::ATTACK_WARNING); });
    bench->step();
    // The warning fired just before has had a single step, so its vanishing within the next two is
    // put down to the pilot's death.
    bench->damage(pilot, nullptr, 100000, pilot->position);
    bench->step(2);
    EXPECT_EQ(beams(Peer::CLIENT), 0u);
}

TEST_F(UfoSaucerTest, TheBomberAimsAnEggAtThePlayersShipOrOnlySoundsWithoutOne)
{
    bench->placeShip(V3(-200.0f, -200.0f, 0.0f));
    auto* bomber = bench->spawn<UfoPilotBomber>();
    bench->place(bomber, V3(100.0f, 150.0f, 0.0f), PI / 2.0f);
    bench->step();
    const V3 at(100.0f, 150.0f, 0.0f);
    // Several shots are fired because the start may lie to either side of the line of fire, and
    // each must stay within the limit.
    for (int shot = 0; shot < 4; ++shot) {
        bench->clearSounds();
        const size_t before = bench->game->objectsOf<Egg5>(Peer::SERVER).size();
        V3 ship;
        // Read on the server right before it fires, so the expected aim uses the position that the
        // bomber itself sees.
        bench->onServer([&] { ship = bench->ship(Peer::SERVER)->position; });
        bench->onServer([&] { bomber->fire(at, 0); });
        bench->step();
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            std::vector<Egg5*> eggs = bench->game->objectsOf<Egg5>(peer);
            ASSERT_EQ(eggs.size(), before + 1);
            const Egg5* egg = eggs.back();
            // With the ship still at (-200, -200) the offset is (-300, -350), and atan2 gives
            // about -2.28 radians, down and to the left. It takes both signs, so it needs no case
            // for a ship on the left.
            const float aim = std::atan2(ship.y - at.y, ship.x - at.x);
            EXPECT_NEAR(std::remainder(egg->travelAngle - aim, 2.0f * PI), 0.0f, 2e-3f);
            // Sideways from the line of fire by at most 30 units.
            const V3 start(egg->position.x - egg->velocity.x * 0.125f, egg->position.y - egg->velocity.y * 0.125f,
                           0.0f);
            // Measures the start point across the line of fire by projecting it on the unit vector
            // a quarter turn from the aim; with an aim of 0 this is simply the difference in y.
            // The start is the egg's position less one step of flight, 150 * 0.125 = 18.75 units.
            // The limit of 30 gets half a unit of slack for rounding.
            const float side = -(start.x - at.x) * std::sin(aim) + (start.y - at.y) * std::cos(aim);
            EXPECT_LE(std::fabs(side), 30.5f);
            EXPECT_NEAR(std::hypot(egg->velocity.x, egg->velocity.y), 150.0f, 0.5f);
        }
        EXPECT_EQ(bench->sounds(Peer::CLIENT, "eggDrop").size(), 1u);
    }
    // A player without a ship is no target: no egg, but the sound.
    bench->dropShip();
    // Cleared after the ship is dropped, so that the single eggDrop counted below can come just
    // from the shot without a target.
    bench->clearSounds();
    const size_t before = bench->game->objectsOf<Egg5>(Peer::SERVER).size();
    bench->onServer([&] { bomber->fire(at, 0); });
    bench->step();
    EXPECT_EQ(bench->game->objectsOf<Egg5>(Peer::SERVER).size(), before);
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "eggDrop").size(), 1u);
}

TEST_F(UfoSaucerTest, AKilledZapperOrBomberReleasesItsPilotFromTheCockpit)
{
    // Says which creature climbs out: the bomber lets out a Quoblin, both zappers a Quobling.
    struct Case {
        const Kind& kind;
        bool bQuoblin;
    };
    for (const Case& c : {Case{kZapper, false}, Case{kBomber, true}, Case{kZapperB, false}}) {
        SCOPED_TRACE(c.kind.name);
        UfoSaucer* saucer = c.kind.spawn(*bench);
        bench->place(saucer, V3(30.0f, 80.0f, 0.0f), PI / 2.0f + 0.4f);
        bench->step(2);
        V3 cockpit;
        // Worked out before the kill, as the saucer cannot be asked afterwards. The extra tilt of
        // 0.4 keeps the cockpit's offset from lying along one axis, so both x and y put it to the
        // test.
        bench->onServer([&] { cockpit = saucer->local2world(V3(0.0f, 10.0f, 0.0f)); });
        const size_t quoblins = bench->game->objectsOf<Quoblin>(Peer::SERVER).size();
        const size_t quoblings = bench->game->objectsOf<Quobling>(Peer::SERVER).size();
        // Cleared before the kill, so that the last RPCNavigatorGotoPoint read below comes from
        // the released pilot and not from earlier flying.
        bench->game->clearSentCalls();
        const size_t curves = bench->game->objectsOf<NavCurveFollow>(Peer::CLIENT).size();
        bench->damage(saucer, nullptr, 100000, saucer->position);
        bench->step();
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            std::vector<Quoblin*> grown = bench->game->objectsOf<Quoblin>(peer);
            std::vector<Quobling*> young = bench->game->objectsOf<Quobling>(peer);
            // Both kinds are counted, so a saucer that lets out the wrong creature, or one of
            // each, fails too.
            ASSERT_EQ(grown.size(), quoblins + (c.bQuoblin ? 1 : 0));
            ASSERT_EQ(young.size(), quoblings + (c.bQuoblin ? 0 : 1));
            // The cast on one arm gives the conditional the common type Enemy*, to which the other
            // arm converts; two unrelated pointer types would not compile.
            Enemy* pilot = c.bQuoblin ? static_cast<Enemy*>(grown.back()) : young.back();
            Navigator* nav = pilot->getNavigator();
            ASSERT_NE(nav, nullptr);
            EXPECT_EQ(nav->orientationMode, 1);
            if (c.bQuoblin) {
                // Body and look settings are checked for the Quoblin alone. Its frame may be any
                // from 0 to 47, so the range is tested and not a value.
                auto* q = static_cast<Quoblin*>(pilot);
                EXPECT_EQ(q->bodyStyle, 0);
                EXPECT_GE(q->bodyFrame, 0);
                EXPECT_LT(q->bodyFrame, 48);
                EXPECT_EQ(q->lookMode, 2);
            }
        }
        // It starts where the cockpit was and flies off on its curve.
        Enemy* pilot = c.bQuoblin ? static_cast<Enemy*>(bench->game->objectsOf<Quoblin>(Peer::SERVER).back())
                                  : bench->game->objectsOf<Quobling>(Peer::SERVER).back();
        // Counted on the client, which shows that the curve is not just the server's own.
        EXPECT_EQ(bench->game->objectsOf<NavCurveFollow>(Peer::CLIENT).size(), curves + 1);
        // Its navigator was sent to hold the cockpit point before the curve.
        const auto holds = bench->game->sentCalls(Peer::SERVER, "RPCNavigatorGotoPoint");
        ASSERT_FALSE(holds.empty());
        EXPECT_EQ(holds.back().targetId, pilot->getNavigator()->objectUID);
        std::unique_ptr<Packet> args = holds.back().readArguments();
        float x = 0.0f, y = 0.0f;
        // The arguments must be read in the order they were written, x before y. They travel as
        // 16-bit floats, hence the tolerance of 0.1.
        args->doFloat16(x);
        args->doFloat16(y);
        EXPECT_NEAR(x, cockpit.x, 0.1f);
        EXPECT_NEAR(y, cockpit.y, 0.1f);
        // Removes the released pilot, so that it does not fly on into the next case.
        bench->onServer([&] { pilot->netDelete(); });
        bench->step();
    }
}

} // namespace ufo_saucer_test
