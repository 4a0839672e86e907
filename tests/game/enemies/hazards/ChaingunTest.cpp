// The turret on the two-peer bench: its construct call's bytes, the aim-and-fire script's timing
// and eggs on every peer, turning onto the target's ship (at once without a turning time, not at
// all while the ship is gone), health, the per-hit cap and the gauge, the hit and death as a
// drawing peer shows them, and what a late joiner learns.
#include "game/enemies/hazards/Chaingun.h"

#include "game/effects/SparkEffects.h"
#include "game/enemies/creatures/Egg5.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "tests/game/enemies/hazards/HazardBench.h"

#include <cmath>

namespace chaingun_test
{

using namespace hazardtest;

namespace
{

constexpr float PI = 3.14159265358979f;

struct ChaingunTest : HazardTest {
    // The eggs may hit the ship: it bursts, and comes back with its ring.
    explicit ChaingunTest(const PeerGameOptions& options = {}) : HazardTest(options)
    {
        addManifestResources({"ringA", "debrisNut", "debrisScrew", "explosionPlayer"});
    }

    // The construct call runs inside the spawn callback, and the position is set only once spawn
    // has returned. By then the bench has taken a step, so a test that counts time must count that
    // step as the script's first. The pointer returned is the server's copy; the other peers'
    // copies are reached through bench->twin.
    Chaingun* gunAt(const V3& at, double initial, double acquire, double burst, int32_t count, float heading)
    {
        auto* gun = bench->spawn<Chaingun>([&](Chaingun* g) { g->construct(initial, acquire, burst, count, heading); });
        bench->place(gun, at);
        return gun;
    }
    // The heading from the turret to the ship, in [0, 2 pi).
    float aimAt(const V3& from, const V3& ship) const
    {
        // atan2 gives angles from -pi to pi, so a ship straight below the turret comes out as
        // -pi/2 and is wrapped to 1.5 pi, the form in which the turret keeps its heading.
        // EXPECT_NEAR knows nothing of the wrap, so positions chosen for a test should keep the
        // aim away from zero.
        return wrapAngle(std::atan2(ship.y - from.y, ship.x - from.x));
    }
};

} // namespace

TEST_F(ChaingunTest, TheConstructSendsTheDelaysCountAndHeading)
{
    bench->game->clearSentCalls();
    Chaingun* gun = gunAt(V3(0.0f, 200.0f, 0.0f), 1.0, 2.0, 0.25, 3, -PI / 2.0f);
    const auto calls = bench->game->sentCalls(Peer::SERVER, "RPCChaingunConstruct");
    ASSERT_EQ(calls.size(), 1u);
    // The three delays and the heading travel as little-endian half floats with the count as one
    // byte between them: 1.0 is 0x3C00, 2.0 is 0x4000, 0.25 is 0x3400, then 3, then -pi/2 as
    // 0xBE48. The length is spelled out because the first zero byte would otherwise end the
    // string.
    EXPECT_EQ(calls[0].arguments, std::string("\x00\x3C\x00\x40\x00\x34\x03\x48\xBE", 9));
    for (Peer peer : bench->peers()) {
        Chaingun* copy = bench->twin(gun, peer);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->state, Chaingun::WAITING);
        EXPECT_EQ(copy->shotsPerBurst, 3);
        // Sent as -pi/2, kept wrapped as 1.5 pi. The half float holds pi/2 as 1.5703125, about
        // 0.0005 short, which the tolerance has to allow.
        EXPECT_NEAR(copy->heading.value, 1.5f * PI, 2e-3f);
        EXPECT_EQ(copy->points, 13000);
        EXPECT_EQ(copy->maxDamagePerHit, 2500);
        ASSERT_NE(copy->circles.getFirstChild(), nullptr);
        EXPECT_EQ(static_cast<CollisionCircle*>(copy->circles.getFirstChild())->baseRadius, 30.0f);
    }
}

TEST_F(ChaingunTest, BurstsOfEggsFollowTheAimOnEveryPeerAtTheScriptsTimes)
{
    const V3 at(0.0f, 200.0f, 0.0f);
    Chaingun* gun = gunAt(at, 1.0, 2.0, 0.25, 3, -PI / 2.0f);
    bench->game->clearSentCalls();
    bench->clearSounds();
    // The spawn's step was the first after the construct call.
    std::vector<double> fired;
    size_t seen = 0;
    for (int step = 2; step <= 56; ++step) {
        bench->step();
        // The list of sent calls grows from the clear before the loop, so seen marks how much of
        // it was already read and only the calls new in this step are given this step's time.
        const auto calls = bench->game->sentCalls(Peer::SERVER, "RPCChaingunFireEgg");
        for (; seen < calls.size(); ++seen)
            fired.push_back(step * EnemyBench::STEP);
        if (step == 24) {
            // The turn took the whole acquire time: the heading is on the ship.
            const V3 ship = bench->ship(Peer::SERVER)->position;
            for (Peer peer : bench->peers())
                EXPECT_NEAR(bench->twin(gun, peer)->heading.value, aimAt(at, ship), 2e-3f);
            for (Peer peer : bench->peers()) {
                const auto eggs = bench->game->objectsOf<Egg5>(peer);
                ASSERT_EQ(eggs.size(), 1u);
                EXPECT_NEAR(std::hypot(eggs[0]->velocity.x, eggs[0]->velocity.y), 200.0f, 0.5f);
                EXPECT_NEAR(wrapAngle(std::atan2(eggs[0]->velocity.y, eggs[0]->velocity.x)), aimAt(at, ship), 4e-3f);
            }
        }
    }
    // Step 24 is second 3.0, so a step is an eighth of a second. The first wait is spent once,
    // then each burst costs a turn and two pauses: 1.0 + 2.0 = 3.0, 3.25, 3.5, then 3.5 + 2.0 =
    // 5.5, 5.75, 6.0. The loop stops at 7.0, before a third burst is due at 8.0. Eighths are exact
    // in binary, so the times can be compared for equality.
    EXPECT_EQ(fired, (std::vector<double>{3.0, 3.25, 3.5, 5.5, 5.75, 6.0}));
    // The target must resolve to the peer's own copy of the player, not to the server's object.
    for (Peer peer : bench->peers())
        EXPECT_EQ(bench->twin(gun, peer)->target.get(), bench->player(peer));
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "tubePop").size(), 6u);
    EXPECT_EQ(bench->sounds(Peer::SERVER, "tubePop").size(), 0u);
    bench->game->expectSameRandom();
}

TEST_F(ChaingunTest, WithoutATurningTimeTheTurretAimsAtOnceAndFiresOnTheNextTick)
{
    struct Case {
        const char* name;
        double burstDelay;
        int32_t count;
    };
    // With no pause anywhere a burst of one would aim and fire for ever within one tick.
    const Case cases[] = {{"bursts of three", 0.25, 3}, {"bursts of one", 0.0, 1}, {"no pause", 0.0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const V3 at(100.0f, 200.0f, 0.0f);
        Chaingun* gun = gunAt(at, 0.5, 0.0, c.burstDelay, c.count, 0.0f);
        bench->game->clearSentCalls();
        bench->step(16);
        const V3 ship = bench->ship(Peer::SERVER)->position;
        for (Peer peer : bench->peers()) {
            const float h = bench->twin(gun, peer)->heading.value;
            // A turn of zero length must still end in a proper number on both peers.
            EXPECT_TRUE(std::isfinite(h));
            EXPECT_NEAR(h, aimAt(at, ship), 2e-3f);
        }
        const size_t eggs = bench->game->sentCalls(Peer::SERVER, "RPCChaingunFireEgg").size();
        EXPECT_GT(eggs, 0u);
        // One burst a step is the most allowed: 16 eggs for a count of one, 48 for a count of
        // three. With the check above, this shows that the script neither stalls nor runs through
        // several bursts in a tick.
        EXPECT_LE(eggs, 16u * static_cast<size_t>(c.count));
        // The turret goes before the next case, so that its eggs are not counted there; the step
        // lets the removal take effect.
        bench->onServer([&] { gun->netDelete(); });
        bench->step();
    }
}

TEST_F(ChaingunTest, WhileTheTargetsShipIsGoneTheTurretHoldsItsHeading)
{
    // The ship goes before the turret is made, so the very first aim already has nothing to turn
    // to. The first egg is due after 0.25 + 0.5 = 0.75 seconds, well within the 24 steps.
    bench->dropShip();
    Chaingun* gun = gunAt(V3(0.0f, 200.0f, 0.0f), 0.25, 0.5, 0.25, 2, -PI / 2.0f);
    bench->step(24);
    EXPECT_FALSE(bench->game->sentCalls(Peer::SERVER, "RPCChaingunFireEgg").empty()) << "it fires all the same";
    for (Peer peer : bench->peers()) {
        Chaingun* copy = bench->twin(gun, peer);
        // The target is the player and not the ship, so it stays set while the ship is gone.
        EXPECT_EQ(copy->target.get(), bench->player(peer));
        EXPECT_NEAR(copy->heading.value, 1.5f * PI, 2e-3f);
    }
}

TEST_F(ChaingunTest, HealthFollowsThePlanetAHitIsCappedAndTheGaugeLosesItsTopWithTheDamage)
{
    bench->setPlanet(2);
    // The wait of 9.0 seconds keeps the turret from turning and firing while its health is being
    // checked.
    Chaingun* gun = gunAt(V3(0.0f, 200.0f, 0.0f), 9.0, 1.0, 1.0, 1, 0.0f);
    bench->step();
    Chaingun* client = bench->twin(gun, Peer::CLIENT);
    ASSERT_NE(client->gaugeQuad.pSource, nullptr);
    const Vertex* source = client->gaugeQuad.pSource->vertexBuffer.vertices;
    // Vertex 0 lies on the gauge's top edge and vertex 2 on its bottom edge. The source quad
    // serves as the uncut measure for the drawn one.
    const float top = source[0].y, bottom = source[2].y;
    EXPECT_EQ(gun->health.get(), 12000);
    EXPECT_EQ(client->fullHealth, 12000);
    EXPECT_FLOAT_EQ(client->gaugeQuad.vertexBuffer.vertices[0].y, top);
    bench->clearSounds();
    bench->hit(gun, bench->playerShot(1.0f, 5000), gun->position);
    // Of the 5000 only the cap of 2500 counts: 12000 - 2500 = 9500.
    for (Peer peer : bench->peers())
        EXPECT_EQ(bench->twin(gun, peer)->health.get(), 9500);
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "impactIrons").size(), 1u);
    EXPECT_EQ(bench->sounds(Peer::SERVER, "impactIrons").size(), 0u);
    bench->hit(gun, bench->playerShot(1.0f, 2500), gun->position);
    bench->hit(gun, bench->playerShot(1.0f, 1000), gun->position);
    bench->step();
    // A hit right at the cap and one below it count in full: 9500 - 2500 - 1000 = 6000. That is
    // half of 12000, so the top edge sinks to the middle of the gauge while the bottom edge stays
    // put.
    EXPECT_EQ(client->health.get(), 6000);
    EXPECT_FLOAT_EQ(client->gaugeCut(), 0.5f);
    EXPECT_NEAR(client->gaugeQuad.vertexBuffer.vertices[0].y, (top + bottom) / 2.0f, 1e-3f);
    EXPECT_NEAR(client->gaugeQuad.vertexBuffer.vertices[2].y, bottom, 1e-3f);
}

TEST_F(ChaingunTest, ItsDeathThrowsSparksBangsAndShakesTheViewOnADrawingPeer)
{
    bench->setDetailLevel(1);
    Chaingun* gun = gunAt(V3(0.0f, 200.0f, 0.0f), 9.0, 1.0, 1.0, 1, 0.0f);
    const int32_t gunId = gun->objectUID;
    bench->step();
    bench->clearSounds();
    // Each shot is right at the cap, so the four take 10000 together; one larger shot would be cut
    // to 2500.
    for (int i = 0; i < 4; ++i)
        bench->hit(gun, bench->playerShot(1.0f, 2500), gun->position);
    bench->step();
    for (Peer peer : bench->peers())
        EXPECT_FALSE(alive(peer, gunId));
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "explosionMedium").size(), 1u);
    EXPECT_EQ(bench->sounds(Peer::SERVER, "explosionMedium").size(), 0u);
    EXPECT_EQ(childrenOf<SparkTrailEffect>(bench->gc(Peer::CLIENT)->effectsLayer).size(), 1u);
    EXPECT_EQ(childrenOf<SparkStreakEffect>(bench->gc(Peer::CLIENT)->effectsLayer).size(), 1u);
    EXPECT_TRUE(childrenOf<SparkTrailEffect>(bench->gc(Peer::SERVER)->effectsLayer).empty());
}

struct ChaingunLateJoinerTest : ChaingunTest {
    // Static because the constructor calls it to build the base's argument, before any part of
    // this object exists.
    static PeerGameOptions network()
    {
        PeerGameOptions o;
        o.gameType = NetRole::GAME_LAN;
        return o;
    }
    ChaingunLateJoinerTest() : ChaingunTest(network()) {}
};

TEST_F(ChaingunLateJoinerTest, ALateJoinerGetsTheStateTargetAndHeading)
{
    // The turn runs from 0.5 to 4.5 seconds. The spawn's step and the 20 below make 21 steps, or
    // 2.625 seconds, so the join falls in mid-turn, where a state alone would not tell the joiner
    // the heading.
    Chaingun* gun = gunAt(V3(0.0f, 200.0f, 0.0f), 0.5, 4.0, 0.5, 2, -PI / 2.0f);
    // Halfway through the turn.
    bench->step(20);
    ASSERT_EQ(gun->state, Chaingun::AIM);
    ASSERT_TRUE(bench->game->join());
    lookUpsFromHereOn();
    Chaingun* late = bench->twin(gun, Peer::JOINER);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->state, Chaingun::AIM);
    EXPECT_EQ(late->target.get(), bench->player(Peer::JOINER));
    // The end of the turn and the progress along it must both arrive, or the joiner's copy would
    // swing differently from the server's; the two steps below check that it goes on in line.
    EXPECT_NEAR(late->heading.to, gun->heading.to, 2e-3f);
    EXPECT_NEAR(late->heading.progress, gun->heading.progress, 0.05f);
    EXPECT_EQ(late->acquireTargetDelay, 4.0);
    EXPECT_EQ(late->interBurstDelay, 0.5);
    EXPECT_EQ(late->shotsPerBurst, 2);
    EXPECT_EQ(late->fullHealth, gun->fullHealth);
    bench->step(2);
    EXPECT_NEAR(late->heading.value, gun->heading.value, 0.05f);
}

} // namespace chaingun_test
