// The sphere ship on the two-peer bench: health by planet, the damage cap, the star of three
// bolts drawn alike on every peer, the clang on every hit and the wreckage.
#include "game/enemies/saucers/SphereShip.h"

#include "game/projectiles/BulletBolt.h"
#include "tests/game/enemies/saucers/SaucerBench.h"

#include <cmath>

namespace sphere_ship_test
{

using namespace saucertest;

using SphereShipTest = SaucerTest;

TEST_F(SphereShipTest, TheSphereShipsHealthFollowsThePlanet)
{
    // Health grows by 500 a planet from 5000: planet 3 gives 5000 + 1500 = 6500 and planet 11
    // gives 5000 + 5500 = 10500.
    for (auto [planet, health] : {std::pair{0, 5000}, std::pair{3, 6500}, std::pair{11, 10500}}) {
        SCOPED_TRACE(planet);
        bench->setPlanet(planet);
        auto* ship = bench->spawn<SphereShip>();
        for (Peer peer : bench->peers()) {
            SphereShip* copy = bench->twin(ship, peer);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->health.get(), health);
            EXPECT_EQ(copy->points, 11000);
            EXPECT_EQ(copy->pSkin, findOptionalSkin(u"sphereship5:0"));
            EXPECT_FLOAT_EQ(copy->dropChance[0], 0.2f);
            EXPECT_FLOAT_EQ(copy->dropChance[1], 0.2f);
        }
    }
}

TEST_F(SphereShipTest, NoHitOnTheSphereShipRemovesMoreThanAThousandAndEachClangs)
{
    auto* ship = bench->spawn<SphereShip>();
    bench->place(ship, V3(0.0f, 100.0f, 0.0f), PI / 2.0f);
    bench->step();
    struct Case {
        int32_t damage;
        int32_t healthAfter;
    };
    // The cases run in order on one ship, so each result builds on the one before: 5000 - 400 =
    // 4600, then 2500 is cut to 1000 and leaves 3600, exactly 1000 leaves 2600, and 100000 is cut
    // again and leaves 1600. Reordering or adding a case changes the values after it.
    for (const Case& c : {Case{400, 4600}, Case{2500, 3600}, Case{1000, 2600}, Case{100000, 1600}}) {
        SCOPED_TRACE(c.damage);
        bench->clearSounds();
        bench->hit(ship, bench->playerShot(1.0f, c.damage), ship->position);
        for (Peer peer : bench->peers())
            EXPECT_EQ(bench->twin(ship, peer)->health.get(), c.healthAfter);
        EXPECT_EQ(bench->sounds(Peer::CLIENT, "impactIrons").size(), 1u);
        EXPECT_TRUE(bench->sounds(Peer::SERVER).empty());
    }
    // The killing hit clangs as well, beside the explosion.
    const int32_t id = ship->objectUID;
    // Takes the ship from 1600 to 600, so that the next 1000 kills it; clearing the sounds in
    // between leaves just the killing hit's to be counted.
    bench->hit(ship, bench->playerShot(1.0f, 1000), ship->position);
    bench->clearSounds();
    bench->hit(ship, bench->playerShot(1.0f, 1000), ship->position);
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "impactIrons").size(), 1u);
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "explosionMedium").size(), 1u);
    // Looked up by the id saved earlier, since the ship's pointer is no longer to be used after
    // the kill.
    EXPECT_EQ(bench->game->role(Peer::CLIENT).lookupObject(id), nullptr);
}

TEST_F(SphereShipTest, AVolleyIsThreeBoltsAThirdOfATurnApartAlikeOnEveryPeer)
{
    auto* ship = bench->spawn<SphereShip>();
    bench->place(ship, V3(0.0f, 100.0f, 0.0f), PI / 2.0f);
    bench->step();
    for (int volley = 0; volley < 3; ++volley) {
        SCOPED_TRACE(volley);
        // Bolts of earlier volleys may still be flying, so the new ones are found by their index
        // from this count on.
        const size_t before = bench->game->objectsOf<BulletBolt5>(Peer::SERVER).size();
        bench->clearSounds();
        bench->onServer([&] { ship->fire(ship->position, 0); });
        bench->step();
        bench->game->expectSameRandom();
        std::vector<float> first;
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            std::vector<BulletBolt5*> bolts = bench->game->objectsOf<BulletBolt5>(peer);
            ASSERT_EQ(bolts.size(), before + 3);
            std::vector<float> angles;
            for (size_t i = before; i < bolts.size(); ++i) {
                angles.push_back(bolts[i]->travelAngle);
                EXPECT_NEAR(bolts[i]->speed, 256.0f, 0.5f);
            }
            // The remainder folds whole turns away, so a pair that crosses the end of the circle
            // still passes: from 5.0 to 0.811 the difference is -4.189, and taking off a third of
            // a turn gives -2PI, which folds to 0.
            for (size_t i = 1; i < 3; ++i)
                EXPECT_NEAR(std::remainder(angles[i] - angles[i - 1] - 2.0f * PI / 3.0f, 2.0f * PI), 0.0f, 2e-3f);
            // The star may point anywhere, so no fixed angle is expected. The first peer's angles
            // become the reference, and the other peer must match them exactly, with no tolerance.
            if (first.empty())
                first = angles;
            else
                for (size_t i = 0; i < 3; ++i)
                    EXPECT_EQ(angles[i], first[i]);
        }
        EXPECT_EQ(bench->sounds(Peer::CLIENT, "zap8").size(), 1u);
    }
}

TEST_F(SphereShipTest, TheSphereShipsTimerFiresItsFirstVolleyWithinAQuarterMoreThanFiveSeconds)
{
    auto* ship = bench->spawn<SphereShip>();
    bench->place(ship, V3(0.0f, 100.0f, 0.0f), PI / 2.0f);
    bench->game->clearSentCalls();
    // A quarter more than five seconds is 6.25; the 0.25 on top leaves room for two more steps.
    const bool bFired = bench->stepUntil(
        [&] { return !bench->game->sentCalls(Peer::SERVER, "RPCSphereShipFire").empty(); }, 6.25 + 0.25);
    EXPECT_TRUE(bFired);
    // Tests for whole volleys and not for a set number of bolts: 3 or 6 pass, 4 would not.
    EXPECT_EQ(bench->game->objectsOf<BulletBolt5>(Peer::CLIENT).size() % 3, 0u);
}

} // namespace sphere_ship_test
