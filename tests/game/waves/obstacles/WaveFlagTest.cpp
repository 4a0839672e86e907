// The waving flag on the enemy bench, played as global wave 20 through the start-wave switch on an
// 800 x 480 screen: the title, the formation every peer and a late joiner build alike, what sits on
// each knot and how it flies in, an egg's creature wandering once it hatches, and the wave ending
// while its optional barriers still wave.
#include "game/waves/obstacles/WaveFlag.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/enemies/obstacles/EggShell.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/obstacles/ObstacleWaveBench.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wave_flag_test
{

using namespace obstaclewavetest;

const char* const FORMATION_LINE = "Wave 20 (WaveFlag): 72 objects: 6 Barrier5Type1, 6 EggShellBonus, "
                                   "5 EnemyQueueTimed, 1 GridFormation, 24 Quoblin, 30 Quobling";

using WaveFlagTest = ObstacleWaveTest;

// The flag's knot (c, r) as it stood when the wave was built (phase 0): 600/11 apart across and
// 50 apart down, moved by the wave as its corners weigh it (sideways at the top left and bottom
// right, up and down at the other two).
V3 knotAtBuild(int32_t c, int32_t r)
{
    const double u = c / 11.0, v = r / 4.0;
    const double w = u * 2.0 * std::numbers::pi + v * std::numbers::pi / 4.0;
    const double across = (1.0 - u) * (1.0 - v) + u * v;
    const double up = 1.0 - across;
    return V3(float(-300.0 + 600.0 * u + 50.0 * std::cos(w) * across),
              float(100.0 - 200.0 * v + 50.0 * std::sin(w) * up), 0.0f);
}

TEST_F(WaveFlagTest, PeersAndALateJoinerBuildTheSameFlagUnderItsTitle)
{
    makeBench(20, 800, 480, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Waving Flag"));
    ASSERT_TRUE(bench->stepUntil([&] { return logged(FORMATION_LINE) == 2; }, 20.0)) << formationLines();
    EXPECT_EQ(logged("Wave 20 (WaveFlag)"), 2) << formationLines();
    expectLateJoinerAgrees(FORMATION_LINE);
}

TEST_F(WaveFlagTest, EachKnotsMemberDivesInFromItsRowsSideAndHoldsIt)
{
    startBench(20, FORMATION_LINE);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        GridFormation* flag = all<GridFormation>(peer).at(0);
        EXPECT_EQ(flag->settings.knotsX, 12);
        EXPECT_EQ(flag->settings.knotsY, 5);
        EXPECT_EQ(flag->settings.gridWidth, 600.0f);
        EXPECT_EQ(flag->settings.gridHeight, 200.0f);
        EXPECT_EQ(flag->position, V3(0.0f, 84.0f, 0.0f));
        ASSERT_EQ(all<EnemyQueueTimed>(peer).size(), 5u);

        // Every knot's member, and its row's members in the order they fly in.
        std::map<std::pair<int32_t, int32_t>, Enemy*> byKnot;
        std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> flyInOrder;
        for (auto& [owner, holds] : commandsByOwner<NavGlueToGrid>(peer)) {
            ASSERT_EQ(holds.size(), 1u);
            NavGlueToGrid* hold = holds[0];
            EXPECT_EQ(hold->grid.as<GridFormation>(), flag);
            EXPECT_FALSE(hold->bUseLocalCoordinates);
            EXPECT_EQ(hold->influenceInterpolation, 2);
            EXPECT_EQ(hold->influenceRate, 1.0f);
            byKnot[{hold->column, hold->row}] = dynamic_cast<Enemy*>(owner);
            flyInOrder[hold->row].push_back({owner->objectUID, hold->column});
        }
        ASSERT_EQ(byKnot.size(), 60u);
        auto flyIns = commandsByOwner<NavBezier>(peer);
        auto wanders = commandsByOwner<NavCurveFollow>(peer);
        for (int32_t r = 0; r < 5; ++r) {
            // Even rows from the upper left, filling from column 11; odd rows from the upper
            // right, filling from column 0.
            const bool bOdd = r % 2 == 1;
            std::vector<std::pair<int32_t, int32_t>>& order = flyInOrder[r];
            std::sort(order.begin(), order.end());
            ASSERT_EQ(order.size(), 12u);
            EXPECT_EQ(order.front().second, bOdd ? 0 : 11) << "row " << r;
            EXPECT_EQ(order.back().second, bOdd ? 11 : 0) << "row " << r;
            for (int32_t c = 0; c < 12; ++c) {
                SCOPED_TRACE(testing::Message() << "knot " << c << "," << r);
                Enemy* m = byKnot.at({c, r});
                ASSERT_EQ(flyIns[m].size(), 1u);
                NavBezier* flyIn = flyIns[m][0];
                V3 p[2], t[2];
                for (int32_t v = 0; v < 2; ++v)
                    flyIn->curve.getVertex(v, &p[v], &t[v]);
                EXPECT_EQ(p[0], V3(bOdd ? 360.0f : -360.0f, 276.0f, 0.0f));
                EXPECT_EQ(t[0], V3(0.0f, -400.0f, 0.0f));
                const V3 knot = knotAtBuild(c, r);
                EXPECT_NEAR(p[1].x, knot.x, 1e-3f);
                EXPECT_NEAR(p[1].y, knot.y, 1e-3f);
                EXPECT_EQ(t[1], V3(bOdd ? -100.0f : 100.0f, 0.0f, 0.0f));
                EXPECT_EQ(flyIn->duration, 1.0);
                EXPECT_EQ(flyIn->speed, 0.5f);

                if (c % 2 == 0) {
                    EXPECT_EQ(m->getClass(), Quobling::staticClass());
                    continue;
                }
                if (r == 4) {
                    auto* barrier = dynamic_cast<Barrier5Type1*>(m);
                    ASSERT_NE(barrier, nullptr);
                    EXPECT_TRUE(barrier->bOptional);
                    EXPECT_NEAR(barrier->mount.rotationOffset, -std::numbers::pi_v<float>, 2e-3f);
                    continue;
                }
                Quoblin* grown = nullptr;
                if (r == 0) {
                    auto* egg = dynamic_cast<EggShellBonus*>(m);
                    ASSERT_NE(egg, nullptr);
                    grown = dynamic_cast<Quoblin*>(egg->getContents());
                    ASSERT_NE(grown, nullptr);
                    EXPECT_TRUE(grown->bIntangible);
                    Navigator* nav = grown->getNavigator();
                    EXPECT_EQ(nav->loopMode, 2);
                    EXPECT_EQ(nav->orientationMode, Navigator::ORIENT_TILT_HALF);
                    ASSERT_EQ(wanders[grown].size(), 1u);
                    NavCurveFollow* wander = wanders[grown][0];
                    EXPECT_EQ(V3(wander->x1, wander->y1, 0.0f), V3(-0.8f, 0.8f, 0.0f));
                    EXPECT_EQ(V3(wander->x2, wander->y2, 0.0f), V3(0.8f, -0.5f, 0.0f));
                    EXPECT_EQ(wander->speed, 100.0f);
                    EXPECT_FALSE(wander->bAbsolute);
                } else {
                    grown = dynamic_cast<Quoblin*>(m);
                    ASSERT_NE(grown, nullptr);
                }
                EXPECT_EQ(grown->getClass(), Quoblin::staticClass());
                EXPECT_EQ(grown->bodyFrame, -12 - c);
                EXPECT_EQ(grown->lookMode, Quoblin::LOOK_AT_PLAYER);
            }
        }
    }
}

TEST_F(WaveFlagTest, AnEggsCreatureWandersOffAndTheWaveEndsWhileTheBarriersWave)
{
    startBench(20, FORMATION_LINE);
    // Every row in and on its knots by 7 s (give or take a creature's bob and a step's wave).
    bench->step(56);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        GridFormation* flag = all<GridFormation>(peer).at(0);
        for (auto& [owner, holds] : commandsByOwner<NavGlueToGrid>(peer)) {
            const V3 knot = flag->getKnotPosition(holds[0]->column, holds[0]->row, nullptr, false);
            EXPECT_NEAR(owner->position.x, knot.x, 8.0f) << owner->objectUID;
            EXPECT_NEAR(owner->position.y, knot.y, 8.0f) << owner->objectUID;
        }
    }
    // The players break an egg: its creature starts where the egg was (a step's wander away from
    // it at most), then wanders on.
    EggShellBonus* egg = exactly<EggShellBonus>(Peer::SERVER).at(0);
    const int32_t hatchling = egg->getContents()->objectUID;
    const V3 eggAt = egg->position;
    bench->onServer([&] { egg->onKilled(nullptr); });
    bench->step();
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        auto* grown = lookup<Quoblin>(peer, hatchling);
        ASSERT_NE(grown, nullptr);
        EXPECT_FALSE(grown->bIntangible);
        EXPECT_EQ(grown->getParent(), enemyLayer(peer));
        EXPECT_LT(std::hypot(grown->position.x - eggAt.x, grown->position.y - eggAt.y), 25.0f);
    }
    bench->step(16);
    for (Peer peer : bench->peers()) {
        auto* grown = lookup<Quoblin>(peer, hatchling);
        ASSERT_NE(grown, nullptr);
        EXPECT_NE(dynamic_cast<NavCurveFollow*>(grown->getNavigator()->getActiveCommand()), nullptr);
    }

    // Everything else goes: the barriers, which nobody shot, were all there when the last of it
    // went, and leave with the wave instead of holding it.
    size_t barriersAtLastKill = 0;
    ASSERT_TRUE(bench->stepUntil(
        [&] {
            if (gc(Peer::CLIENT)->wave == 21) return true;
            for (Enemy* e : all<Enemy>(Peer::SERVER))
                if (!e->bDead && !e->bIntangible &&
                    (dynamic_cast<Quoblin*>(e) || dynamic_cast<Quobling*>(e) || dynamic_cast<EggShell*>(e))) {
                    barriersAtLastKill = exactly<Barrier5Type1>(Peer::SERVER).size();
                    bench->onServer([&] { e->onKilled(nullptr); });
                }
            return false;
        },
        20.0));
    EXPECT_EQ(barriersAtLastKill, 6u);
    EXPECT_EQ(logged("Wave is now 21"), 2);
}

TEST(WaveFlagCampaignTest, PlaysWaveTwentyUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(20), WaveFlag::staticClass());
    EXPECT_EQ(WaveFlag::staticClass()->parent, Wave::staticClass());
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0x8f206997u);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWaveFlagCreateWave"));
}

} // namespace wave_flag_test
