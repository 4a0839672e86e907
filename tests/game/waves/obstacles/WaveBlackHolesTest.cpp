// The black holes on the enemy bench, played as global wave 7 (three holes) and its repeat, wave 98
// (four, at zoom 1.25), through the start-wave switch on an 800 x 480 screen: the title, the
// formation every peer and a late joiner build alike, the holes and their boxes, the squads and
// their routes from hole to hole, and the squads coming out one at a time and skipping between holes.
#include "game/waves/obstacles/WaveBlackHoles.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/obstacles/Portal.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/obstacles/ObstacleWaveBench.h"

#include <cmath>

namespace wave_black_holes_test
{

using namespace obstaclewavetest;

const char* const WAVE_7_LINE = "Wave 7 (WaveBlackHoles): 37 objects: 1 EnemyQueueKeepN, 3 EnemyQueueTimed, 3 Portal, "
                                "15 Quoblin, 15 Quobling";
const char* const WAVE_98_LINE = "Wave 98 (WaveBlackHoles): 49 objects: 1 EnemyQueueKeepN, 4 EnemyQueueTimed, "
                                 "4 Portal, 15 Quoblin, 15 Quobling, 10 UfoPilotBomber";

using WaveBlackHolesTest = ObstacleWaveTest;

// The squads' members in the order they were made: the enemies that are neither holes, queues
// nor the player's.
std::vector<Enemy*> members(ObstacleWaveTest& t, Peer peer)
{
    std::vector<Enemy*> found;
    for (Enemy* e : t.all<Enemy>(peer))
        if (dynamic_cast<Quobling*>(e) || dynamic_cast<Quoblin*>(e) || dynamic_cast<UfoPilotBomber*>(e))
            found.push_back(e);
    return found;
}

TEST_F(WaveBlackHolesTest, PeersAndALateJoinerBuildTheSameHolesAndSquadsUnderItsTitle)
{
    makeBench(7, 800, 480, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Black Hole Skipping"));
    ASSERT_TRUE(bench->stepUntil([&] { return logged(WAVE_7_LINE) == 2; }, 20.0)) << formationLines();
    EXPECT_EQ(logged("Wave 7 (WaveBlackHoles)"), 2) << formationLines();
    expectLateJoinerAgrees(WAVE_7_LINE);
}

TEST_F(WaveBlackHolesTest, HolesSpreadAlongTheTopAndEveryMemberSkipsFromHoleZero)
{
    struct Case {
        int32_t wave;
        const char* line;
        float zoom;
        float hw, hh;
        // The holes' x from left to right; the route's holes, appear then glide to the next.
        std::vector<float> holeX;
        std::vector<int32_t> route;
    };
    const Case cases[] = {
        {7, WAVE_7_LINE, 1.0f, 400.0f, 240.0f, {-400.0f, 0.0f, 400.0f}, {0, 1, 2, 0, 1, 2}},
        {98,
         WAVE_98_LINE,
         1.25f,
         500.0f,
         300.0f,
         {-500.0f, -500.0f / 3.0f, 500.0f / 3.0f, 500.0f},
         {0, 1, 2, 3, 0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wave);
        bench.reset();
        startBench(c.wave, c.line);
        EXPECT_EQ(gc(Peer::SERVER)->currentWave->zoom, c.zoom);
        EXPECT_EQ(gc(Peer::SERVER)->currentWave->repeatIndex, c.wave == 98 ? 1 : 0);
        const size_t numHoles = c.holeX.size();
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            const std::vector<Portal*> holes = all<Portal>(peer);
            ASSERT_EQ(holes.size(), numHoles);
            auto points = commandsByOwner<NavFixedPoint>(peer);
            auto wanders = commandsByOwner<NavCurveFollow>(peer);
            for (size_t h = 0; h < numHoles; ++h) {
                SCOPED_TRACE(h);
                const float t = float(h) / float(numHoles - 1);
                Navigator* nav = holes[h]->getNavigator();
                EXPECT_EQ(nav->loopMode, 2);
                // Waiting above the top edge until its first wander ends.
                auto* start = dynamic_cast<NavFixedPoint*>(nav->getPreviousCommand());
                ASSERT_NE(start, nullptr);
                EXPECT_FLOAT_EQ(start->position.x, c.holeX[h]);
                EXPECT_FLOAT_EQ(start->position.y, 1.15f * c.hh);
                // Its box: the first hole's ends at the middle, the last one's starts there.
                ASSERT_EQ(wanders[holes[h]].size(), 1u);
                NavCurveFollow* wander = wanders[holes[h]][0];
                EXPECT_FLOAT_EQ(wander->x1, 0.9f * t - 0.9f);
                EXPECT_FLOAT_EQ(wander->x2, 0.9f * t);
                EXPECT_EQ(wander->y1, 0.9f);
                EXPECT_EQ(wander->y2, -0.6f);
                EXPECT_EQ(wander->speed, 75.0f);
                EXPECT_FALSE(wander->bTimeBased);
                EXPECT_FALSE(wander->bAbsolute);
                EXPECT_EQ(wander->tangentLength, 200.0f);
            }
            EXPECT_EQ(holes.front()->getNavigator()->getPreviousCommand()->position.x, -c.hw);
            EXPECT_EQ(holes.back()->getNavigator()->getPreviousCommand()->position.x, c.hw);

            const std::vector<Enemy*> squadMembers = members(*this, peer);
            ASSERT_EQ(squadMembers.size(), 10 * numHoles);
            for (size_t i = 0; i < squadMembers.size(); ++i) {
                const int32_t h = int32_t(i / 10);
                const int32_t m = int32_t(i % 10);
                SCOPED_TRACE(testing::Message() << "squad " << h << " member " << m);
                Enemy* e = squadMembers[i];
                const bool bYoung = h == 0 || (h == 1 && m % 2 == 0);
                if (h == 3) {
                    EXPECT_NE(dynamic_cast<UfoPilotBomber*>(e), nullptr);
                } else if (bYoung) {
                    EXPECT_EQ(e->getClass(), Quobling::staticClass());
                } else {
                    auto* grown = dynamic_cast<Quoblin*>(e);
                    ASSERT_NE(grown, nullptr);
                    EXPECT_EQ(grown->bodyFrame, 2 * m + 16 * h);
                    EXPECT_EQ(grown->lookMode, Quoblin::LOOK_AT_PLAYER);
                }
                EXPECT_EQ(e->getNavigator()->loopMode, 1);
                const std::vector<NavFixedPoint*>& route = points[e];
                ASSERT_EQ(route.size(), 2 * numHoles);
                for (size_t k = 0; k < route.size(); ++k) {
                    SCOPED_TRACE(k);
                    NavFixedPoint* point = route[k];
                    EXPECT_EQ(point->getParentObject(), holes[size_t(c.route[k])]);
                    EXPECT_EQ(point->position, V3());
                    const bool bGlide = k % 2 == 1;
                    EXPECT_EQ(point->duration, bGlide ? 2.0 : 0.1);
                    EXPECT_EQ(point->influenceInterpolation, bGlide ? 6 : 0);
                    if (bGlide) {
                        EXPECT_EQ(point->influenceRate, 0.5f);
                    }
                }
            }
        }
    }
}

TEST_F(WaveBlackHolesTest, SquadsComeOutOfTheFirstHoleOneAtATimeAndSkipToTheNext)
{
    startBench(7, WAVE_7_LINE);
    const std::vector<Portal*> holes = all<Portal>(Peer::SERVER);
    std::vector<int32_t> squads;
    for (EnemyQueueTimed* q : all<EnemyQueueTimed>(Peer::SERVER))
        squads.push_back(q->objectUID);
    ASSERT_EQ(squads.size(), 3u);
    std::vector<int32_t> ids;
    for (Enemy* e : members(*this, Peer::SERVER))
        ids.push_back(e->objectUID);
    const auto out = [&](size_t squad) {
        auto* q = lookup<EnemyQueueTimed>(Peer::SERVER, squads[squad]);
        return q && dynamic_cast<EnemyQueueKeepN*>(static_cast<ZeqBase*>(q->parent));
    };
    EXPECT_TRUE(out(0));
    EXPECT_FALSE(out(1));
    // The first member appears at the first hole and glides over to the second in under 2 s; then
    // it appears at the third, whose glide leads back to the first.
    ASSERT_EQ(holes.size(), 3u);
    const auto expectAt = [&](size_t hole) {
        for (Peer peer : bench->peers()) {
            auto* e = lookup<Enemy>(peer, ids[0]);
            const Portal* at = lookup<Portal>(peer, holes[hole]->objectUID);
            EXPECT_LT(std::hypot(e->position.x - at->position.x, e->position.y - at->position.y), 15.0f)
                << "peer " << static_cast<int>(peer) << " hole " << hole;
        }
    };
    auto* first = lookup<Enemy>(Peer::SERVER, ids[0]);
    ASSERT_TRUE(bench->stepUntil([&] { return !first->bIntangible; }, 2.0));
    bench->step();
    expectAt(0);
    bench->step(14);
    expectAt(1);
    bench->step(3);
    expectAt(2);
    // The players bring the first squad down: the second comes out.
    for (size_t i = 0; i < 10; ++i)
        bench->onServer([&] { lookup<Enemy>(Peer::SERVER, ids[i])->onKilled(nullptr); });
    ASSERT_TRUE(bench->stepUntil([&] { return out(1); }, 5.0));
    EXPECT_FALSE(out(2));
}

TEST(WaveBlackHolesCampaignTest, PlaysWavesSevenAndNinetyEightUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(7), WaveBlackHoles::staticClass());
    EXPECT_EQ(Campaign::findWaveClass(98), WaveBlackHoles::staticClass());
    EXPECT_EQ(Campaign::waveEntry(98).repeatIndex, 1);
    EXPECT_EQ(WaveBlackHoles::holeCount(0), 3);
    EXPECT_EQ(WaveBlackHoles::holeCount(1), 4);
    EXPECT_EQ(WaveBlackHoles::staticClass()->parent, Wave::staticClass());
    for (auto [id, name] :
         {std::pair{0x0b95f3fcu, u"RPCWaveBlackHolesStart"}, std::pair{0xcd61a695u, u"RPCWaveBlackHolesCreateWave"}}) {
        ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(id);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->getReadableName(), UString(name));
    }
}

} // namespace wave_black_holes_test
