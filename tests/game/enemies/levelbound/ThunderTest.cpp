// The thunder on the two-peer bench: its warning at the first step, the strike a second later,
// which hits each ship circle on the curve once (and misses what lies just out of reach), the
// bolt, flare and thunderclap on the drawing peer only, a curve without length, and placements
// refused for their curve or their UID.
#include "game/enemies/levelbound/Thunder.h"

#include "engine/media/effects/FlareFlash.h"
#include "game/effects/HazardBeams.h"
#include "tests/game/enemies/levelbound/LevelboundBench.h"

namespace thunder_test
{

using namespace levelboundtest;

namespace
{

struct ThunderTest : LevelboundTest {
    // The standard level with the thunder's curve through the points; the strike it spawns.
    Thunder* thunderAlong(const std::vector<V3>& curve)
    {
        adoptLevels([&](EditorLevel& level) { placementIn<TestThunderPlacement>(&level, THUNDER_UID)->curve = curve; });
        return spawnFrom<Thunder>(THUNDER_UID);
    }
    std::vector<int32_t> states(int32_t id)
    {
        std::vector<int32_t> s;
        for (Peer peer : bench->peers()) {
            auto* t = dynamic_cast<Thunder*>(bench->game->role(peer).lookupObject(id));
            s.push_back(t ? t->state : -1);
        }
        return s;
    }
};

} // namespace

TEST_F(ThunderTest, ItWarnsAtTheFirstStepAndStrikesASecondLaterOnTheDrawingPeersScreen)
{
    bench->clearSounds();
    Thunder* t = thunderAlong({V3(-200.0f, 0.0f, 0.0f), V3(200.0f, 0.0f, 0.0f)});
    ASSERT_NE(t, nullptr);
    const int32_t id = t->objectUID;
    EXPECT_FALSE(t->bCountsInStatistics);
    EXPECT_TRUE(t->circles.getFirstChild() == nullptr) << "nothing of it can be shot";
    // 0.1 s to the warning: the spawn's own step.
    EXPECT_EQ(states(id), (std::vector<int32_t>{Thunder::STATE_WARNING, Thunder::STATE_WARNING}));
    EXPECT_EQ(countOf<WarningBeam>(bench->gc(Peer::CLIENT)->effectsLayer), 1u);
    EXPECT_EQ(countOf<WarningBeam>(bench->gc(Peer::SERVER)->effectsLayer), 0u);
    bench->step(7);
    EXPECT_EQ(states(id), (std::vector<int32_t>{Thunder::STATE_WARNING, Thunder::STATE_WARNING}));
    EXPECT_TRUE(bench->sounds(Peer::CLIENT, "thunder2").empty());
    // 1.0 s later the strike, and the thunder is gone.
    bench->step(2);
    EXPECT_FALSE(alive(Peer::SERVER, id));
    EXPECT_FALSE(alive(Peer::CLIENT, id));
    EXPECT_EQ(countOf<ElectroBeam>(bench->gc(Peer::CLIENT)->effectsLayer), 1u);
    EXPECT_EQ(countOf<FlareFlash>(bench->gc(Peer::CLIENT)->effectsLayer), 1u);
    EXPECT_EQ(countOf<ElectroBeam>(bench->gc(Peer::SERVER)->effectsLayer), 0u);
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "thunder2").size(), 1u);
    EXPECT_TRUE(bench->sounds(Peer::SERVER, "thunder2").empty());
}

TEST_F(ThunderTest, TheStrikeHitsEachShipCircleWithinReachOfASampleOnce)
{
    struct Case {
        const char* what;
        std::vector<V3> curve;
        V3 at;
        float radius;
        std::vector<int32_t> damage;
    };
    const Case cases[] = {
        // 40 from the first sample: within 25 + 16, not within 24 + 16.
        {"radius 25, 40 away", {V3(-200.0f, 0.0f, 0.0f), V3(200.0f, 0.0f, 0.0f)}, V3(-200.0f, 40.0f, 0.0f), 25.0f, {1}},
        {"radius 24, 40 away", {V3(-200.0f, 0.0f, 0.0f), V3(200.0f, 0.0f, 0.0f)}, V3(-200.0f, 40.0f, 0.0f), 24.0f, {}},
        // On the curve near many samples, still one hit.
        {"on the curve", {V3(-200.0f, 0.0f, 0.0f), V3(200.0f, 0.0f, 0.0f)}, V3(0.0f, 0.0f, 0.0f), 60.0f, {1}},
        // Between two samples 36 apart, a small circle 15 off the curve is out of reach of both.
        {"between samples", {V3(-200.0f, 0.0f, 0.0f), V3(200.0f, 0.0f, 0.0f)}, V3(-182.0f, 15.0f, 0.0f), 1.0f, {}},
        // A curve without length has no samples.
        {"no length", {V3(0.0f, 0.0f, 0.0f), V3(0.0f, 0.0f, 0.0f)}, V3(0.0f, 0.0f, 0.0f), 25.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShipStandIn* ship = addShipStandIn(c.at, c.radius);
        Thunder* t = thunderAlong(c.curve);
        ASSERT_NE(t, nullptr);
        bench->step(10);
        for (Peer peer : bench->peers())
            EXPECT_EQ(bench->twin(ship, peer)->damage, c.damage);
        bench->onServer([&] { ship->bDead = true; });
        bench->step();
    }
}

TEST_F(ThunderTest, ACurveBeyondMeasureOrAnUnknownPlacementStrikesNothingAndIsRemoved)
{
    ShipStandIn* ship = addShipStandIn(V3(0.0f, 0.0f, 0.0f), 25.0f);
    const size_t from = engine.logLines().size();
    EXPECT_EQ(thunderAlong({V3(0.0f, 0.0f, 0.0f), V3(1e9f, 0.0f, 0.0f)}), nullptr);
    EXPECT_EQ(logLinesWith("Level error: thunder 102", from).size(), 2u);
    EXPECT_EQ(bench->game->objectsOf<Thunder>(Peer::CLIENT).size(), 0u);

    bench->spawn<Thunder>([](Thunder* made) { made->construct(999); });
    EXPECT_EQ(logLinesWith("Cannot find editor UID 999", from).size(), 2u);
    bench->step(10);
    for (Peer peer : bench->peers()) {
        EXPECT_TRUE(bench->game->objectsOf<Thunder>(peer).empty());
        EXPECT_TRUE(bench->twin(ship, peer)->damage.empty());
    }
}

} // namespace thunder_test
