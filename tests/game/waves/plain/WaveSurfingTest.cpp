// The surf on the enemy bench, played as global wave 5 through the start-wave switch on an
// 800 x 480 screen: the formation every peer and a late joiner build alike, the five curves, the
// rides of the four stages, and the stages following one another until the wave ends untouched.
#include "game/waves/plain/WaveSurfing.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/plain/PlainWaveBench.h"

#include <cmath>

namespace wave_surfing_test
{

using namespace plainwavetest;

namespace
{

const char* const FORMATION_LINE = "Wave 5 (WaveSurfing): 234 objects: 1 EnemyQueueKeepN, 4 EnemyQueueTimed, "
                                   "64 NavEnemy, 5 PathRunner, 96 Quoblin, 64 Quobling";

using WaveSurfingTest = PlainWaveTest;

} // namespace

TEST_F(WaveSurfingTest, PeersAndALateJoinerBuildTheSameSurfUnderItsTitle)
{
    makeBench(5, 800, 480, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Surfing the Wave"));
    ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), FORMATION_LINE) == 2; }, 20.0))
        << formationLines();
    EXPECT_EQ(countLines(engine.logLines(), "Wave 5 (WaveSurfing)"), 2) << formationLines();
    expectLateJoinerAgrees(FORMATION_LINE);
}

TEST_F(WaveSurfingTest, FiveCurvesFromTheCentreLineToTheHighArchAndEveryRideOnOne)
{
    startBench(5, FORMATION_LINE);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<PathRunner*> curves = all<PathRunner>(peer);
        ASSERT_EQ(curves.size(), 5u);
        // At 800 x 480: ends at x = 1.1 x 400, 1.15 x 240 x t below the centre; the top 0.75 x 240 x t.
        struct Row {
            float depth;
            float peak;
        };
        const Row rows[] = {{0.0f, 0.0f}, {-69.0f, 45.0f}, {-138.0f, 90.0f}, {-207.0f, 135.0f}, {-276.0f, 180.0f}};
        for (size_t k = 0; k < 5; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(curves[k]->rate, 0.0f);
            V3 p[3], t[3];
            for (int32_t v = 0; v < 3; ++v)
                curves[k]->path.getVertex(v, &p[v], &t[v]);
            EXPECT_FLOAT_EQ(p[0].x, -440.0f);
            EXPECT_FLOAT_EQ(p[2].x, 440.0f);
            EXPECT_EQ(p[1].x, 0.0f);
            EXPECT_FLOAT_EQ(p[0].y, rows[k].depth);
            EXPECT_EQ(p[2].y, p[0].y);
            EXPECT_FLOAT_EQ(p[1].y, rows[k].peak);
            EXPECT_EQ(t[0], V3(0.0f, 200.0f, 0.0f));
            EXPECT_EQ(t[1], V3(200.0f, 0.0f, 0.0f));
            EXPECT_EQ(t[2], V3(0.0f, -200.0f, 0.0f));
        }
        // Curve 0 lies on the centre line: only its tangents bend it.
        for (int32_t v = 0; v < 3; ++v) {
            V3 at;
            curves[0]->path.getVertex(v, &at, nullptr);
            EXPECT_EQ(at.y, 0.0f);
        }
        // Each member rides one curve (even stages forwards, odd ones back with the half turn),
        // then is removed.
        const std::vector<EnemyQueueTimed*> stages = all<EnemyQueueTimed>(peer);
        ASSERT_EQ(stages.size(), 4u);
        std::vector<NavPathSegment*> rides = all<NavPathSegment>(peer);
        ASSERT_EQ(rides.size(), 160u);
        EXPECT_EQ(all<NavKill>(peer).size(), 160u);
        for (size_t r = 0; r < rides.size(); ++r) {
            const size_t stage = r / 40;
            NavPathSegment* ride = rides[r];
            const bool bBack = stage % 2 == 1;
            EXPECT_EQ(ride->segmentFrom, bBack ? 1.0f : 0.0f) << r;
            EXPECT_EQ(ride->segmentTo, bBack ? 0.0f : 1.0f) << r;
            EXPECT_EQ(ride->bHalfTurn, bBack) << r;
            auto* grown = dynamic_cast<Quoblin*>(ride->getOwner());
            const size_t curve = std::find(curves.begin(), curves.end(), ride->getRunner()) - curves.begin();
            ASSERT_LT(curve, 5u);
            EXPECT_EQ(grown != nullptr, curve % 2 == 0) << r;
            if (grown) {
                EXPECT_EQ(grown->bodyFrame, -8 * int32_t(stage));
            }
        }
    }
}

TEST_F(WaveSurfingTest, StagesFollowOneAnotherAndTheWaveEndsUntouched)
{
    startBench(5, FORMATION_LINE);
    std::vector<int32_t> stages;
    for (EnemyQueueTimed* q : all<EnemyQueueTimed>(Peer::SERVER))
        stages.push_back(q->objectUID);
    ASSERT_EQ(stages.size(), 4u);
    const auto released = [&](size_t b) {
        auto* q = lookup<EnemyQueueTimed>(Peer::SERVER, stages[b]);
        return q && q->parent != nullptr && dynamic_cast<EnemyQueueKeepN*>(static_cast<ZeqBase*>(q->parent));
    };
    const auto gone = [&](size_t b) { return lookup<EnemyQueueTimed>(Peer::SERVER, stages[b]) == nullptr; };
    // A row's ride: out, then removed 6 s later at the far end.
    for (size_t b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        ASSERT_TRUE(bench->stepUntil([&] { return released(b); }, 30.0));
        for (size_t later = b + 1; later < 4; ++later)
            EXPECT_FALSE(released(later));
        for (size_t earlier = 0; earlier < b; ++earlier)
            EXPECT_TRUE(gone(earlier));
    }
    ASSERT_TRUE(bench->stepUntil([&] { return gc(Peer::CLIENT)->wave == 6; }, 40.0));
    EXPECT_EQ(countLines(engine.logLines(), "Wave is now 6"), 2);
}

TEST_F(WaveSurfingTest, ARowRidesItsCurveInSixSecondsAndIsRemovedAtTheFarEnd)
{
    startBench(5, FORMATION_LINE);
    // The first row of the first stage: out at once.
    NavPathSegment* first = all<NavPathSegment>(Peer::SERVER).front();
    const int32_t owner = first->getOwner()->objectUID;
    ASSERT_TRUE(bench->stepUntil([&] { return !lookup<Enemy>(Peer::SERVER, owner)->bIntangible; }, 5.0));
    bench->step(40);
    for (Peer peer : bench->peers()) {
        auto* e = lookup<Enemy>(peer, owner);
        ASSERT_NE(e, nullptr) << "still riding after 5 s";
        EXPECT_GT(e->position.x, 0.0f) << "past the middle";
    }
    ASSERT_TRUE(bench->stepUntil([&] { return lookup<Enemy>(Peer::CLIENT, owner) == nullptr; }, 2.0));
}

TEST(WaveSurfingCampaignTest, PlaysWaveFiveUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(5), WaveSurfing::staticClass());
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0x2d00c25bu);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWaveSurfingCreateWave"));
}

} // namespace wave_surfing_test
