// The squares on the enemy bench, played as global wave 92 through the start-wave switch on an
// 800 x 480 screen at zoom 1: the formation every peer and a late joiner build alike, the hover
// points drawn from the shared generator (x before y), the squares' flights and their exits by
// turns to the left and right, and a square's members going with its grid.
#include "game/waves/traffic/Wave3x3Squares.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/net/NetRandom.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/plain/PlainWaveBench.h"

#include <cmath>

namespace wave3x3_squares_test
{

using namespace plainwavetest;

const char* const FORMATION_LINE = "Wave 92 (Wave3x3Squares): 121 objects: 1 EnemyQueueTimed, 10 GridFormation, "
                                   "20 NavEnemy, 30 QuoblinArmored, 60 Quobling";

using Wave3x3SquaresTest = PlainWaveTest;

// A square's flight as its grid's navigator holds it: the start, the hover point and the exit.
struct Flight {
    V3 start;
    V3 hover;
    V3 exit;
};

Flight flightOf(GridFormation* grid)
{
    Navigator* navigator = grid->getNavigator();
    Flight f;
    if (auto* point = dynamic_cast<NavFixedPoint*>(navigator->getPreviousCommand())) f.start = point->position;
    std::vector<NavGoto*> gotos;
    for (ZeqBase* c = navigator->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (auto* g = dynamic_cast<NavGoto*>(c)) gotos.push_back(g);
    if (gotos.size() == 2) {
        f.hover = gotos[0]->to;
        f.exit = gotos[1]->to;
    }
    return f;
}

TEST_F(Wave3x3SquaresTest, PeersAndALateJoinerBuildTheSameSquaresFromTheSharedDraws)
{
    makeBench(92, 800, 480, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Three by Three"));
    // The generator as it stands just before the build.
    NetRandom before;
    ASSERT_TRUE(bench->stepUntil(
        [&] {
            if (gc(Peer::SERVER)->state < GameController::STATE_WAVE_BUILD) before = role(Peer::SERVER).netRandom;
            return countLines(engine.logLines(), FORMATION_LINE) == 2;
        },
        20.0))
        << formationLines();
    // The first square's hover point: the build's first two draws, x then y.
    float x0 = 0.0f, y0 = 0.0f;
    bench->onServer([&] {
        // Drawn as a body that every peer runs draws.
        NetRole& server = role(Peer::SERVER);
        const bool bServer = server.bExecutesOnServer, bClient = server.bExecutesOnClient;
        server.bExecutesOnServer = server.bExecutesOnClient = true;
        x0 = -300.0f + before.getF(600.0f);
        y0 = -60.0f + before.getF(180.0f);
        server.bExecutesOnServer = bServer;
        server.bExecutesOnClient = bClient;
    });
    const std::vector<GridFormation*> grids = all<GridFormation>(Peer::SERVER);
    ASSERT_EQ(grids.size(), 10u);
    EXPECT_EQ(flightOf(grids[0]).hover, V3(x0, y0, 0.0f));
    // Every peer holds the same ten points, each in the middle band, no two alike.
    for (size_t s = 0; s < grids.size(); ++s) {
        const Flight f = flightOf(grids[s]);
        EXPECT_GE(f.hover.x, -300.0f) << s;
        EXPECT_LT(f.hover.x, 300.0f) << s;
        EXPECT_GE(f.hover.y, -60.0f) << s;
        EXPECT_LT(f.hover.y, 120.0f) << s;
        for (size_t o = 0; o < s; ++o)
            EXPECT_NE(flightOf(grids[o]).hover.x, f.hover.x) << s << " " << o;
        GridFormation* copy = bench->twin(grids[s], Peer::CLIENT);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(flightOf(copy).hover, f.hover) << s;
    }
    expectLateJoinerAgrees(FORMATION_LINE);
}

TEST_F(Wave3x3SquaresTest, EachSquareDropsHoversAndLeavesByTurnsLeftAndRight)
{
    startBench(92, FORMATION_LINE);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<EnemyQueueTimed*> queues = all<EnemyQueueTimed>(peer);
        ASSERT_EQ(queues.size(), 1u);
        EXPECT_TRUE(queues[0]->bForceSpawnIfEmpty);
        EXPECT_EQ(queues[0]->separationDelayMin, 1.0);
        EXPECT_EQ(queues[0]->separationDelayMax, 3.0);
        const std::vector<GridFormation*> grids = all<GridFormation>(peer);
        ASSERT_EQ(grids.size(), 10u);
        for (size_t s = 0; s < grids.size(); ++s) {
            SCOPED_TRACE(s);
            GridFormation* grid = grids[s];
            EXPECT_EQ(grid->settings.knotsX, 3);
            EXPECT_EQ(grid->settings.knotsY, 3);
            EXPECT_EQ(grid->settings.gridWidth, 120.0f);
            EXPECT_EQ(grid->settings.waveAmplitude, 20.0f);
            EXPECT_EQ(grid->settings.waveIntensity[1], 0.25f);
            // From 1.35 x 240 above the centre, out at 1.25 x 400 to the left for even squares.
            const Flight f = flightOf(grid);
            EXPECT_EQ(f.start, V3(f.hover.x, 324.0f, 0.0f));
            EXPECT_EQ(f.exit, V3(s % 2 == 0 ? -500.0f : 500.0f, f.hover.y, 0.0f));
            Navigator* navigator = grid->getNavigator();
            auto* wait = dynamic_cast<NavWait*>(static_cast<ZeqBase*>(navigator->getFirstChild()->next));
            ASSERT_NE(wait, nullptr);
            EXPECT_EQ(wait->duration, 1.0);
            EXPECT_NE(dynamic_cast<NavKill*>(static_cast<ZeqBase*>(navigator->lastChild)), nullptr);
            // Linked to the members' leader; armoured creatures down the middle column.
            auto* members = grid->linkedObject.as<NavEnemy>();
            ASSERT_NE(members, nullptr);
            int32_t count = 0;
            members->forEachMember([&](Enemy* m) {
                ++count;
                Navigator* nav = m->getNavigator();
                auto* glue = dynamic_cast<NavGlueToGrid*>(nav->getActiveCommand() ? nav->getActiveCommand()
                                                                                  : nav->getFirstChild());
                ASSERT_NE(glue, nullptr);
                EXPECT_EQ(glue->grid.get(), grid);
                auto* armoured = dynamic_cast<QuoblinArmored*>(m);
                EXPECT_EQ(armoured != nullptr, glue->column == 1);
                if (armoured) {
                    EXPECT_EQ(armoured->bodyStyle, Quoblin::BODY_METAL);
                    EXPECT_EQ(armoured->bodyFrame, -2);
                    EXPECT_EQ(armoured->lookMode, Quoblin::LOOK_AT_PLAYER);
                }
            });
            EXPECT_EQ(count, 9);
        }
    }
}

TEST_F(Wave3x3SquaresTest, ASquareFliesItsCourseAndItsMembersGoWithItsGrid)
{
    startBench(92, FORMATION_LINE);
    const std::vector<GridFormation*> grids = all<GridFormation>(Peer::SERVER);
    ASSERT_EQ(grids.size(), 10u);
    const Flight first = flightOf(grids[0]);
    const int32_t gridId = grids[0]->objectUID;
    std::vector<int32_t> members;
    grids[0]->linkedObject.as<NavEnemy>()->forEachMember([&](Enemy* m) { members.push_back(m->objectUID); });
    ASSERT_EQ(members.size(), 9u);
    // The squares' groups, to see when each leaves the queue.
    std::vector<int32_t> squares;
    for (GridFormation* g : grids)
        squares.push_back(static_cast<ZeqBase*>(g->parent)->objectUID);
    const auto released = [&](size_t s) {
        auto* square = lookup<NavEnemy>(Peer::SERVER, squares[s]);
        return !square || dynamic_cast<EnemyQueueTimed*>(static_cast<ZeqBase*>(square->parent)) != nullptr;
    };
    double releasedAt[3] = {-1.0, -1.0, -1.0};
    bool bHovered = false;
    float lastX = first.hover.x;
    double elapsed = 0.0;
    ASSERT_TRUE(bench->stepUntil(
        [&] {
            for (size_t s = 0; s < 3; ++s)
                if (releasedAt[s] < 0.0 && released(s)) releasedAt[s] = elapsed;
            elapsed += EnemyBench::STEP;
            auto* grid = lookup<GridFormation>(Peer::SERVER, gridId);
            if (!grid) return true;
            if (std::fabs(grid->position.x - first.hover.x) < 0.01f &&
                std::fabs(grid->position.y - first.hover.y) < 0.5f)
                bHovered = true;
            lastX = grid->position.x;
            return false;
        },
        20.0));
    EXPECT_TRUE(bHovered);
    // Square 0 left to the left, beyond the edge.
    EXPECT_LT(lastX, -480.0f);
    // The next squares came out 1 to 3 s apart.
    EXPECT_LE(releasedAt[0], 0.25);
    for (size_t s = 1; s < 3; ++s) {
        ASSERT_GE(releasedAt[s], 0.0) << s;
        EXPECT_GE(releasedAt[s] - releasedAt[s - 1], 0.875) << s;
        EXPECT_LE(releasedAt[s] - releasedAt[s - 1], 3.125) << s;
    }
    // Its members go with it, on every peer.
    bench->step(2);
    for (Peer peer : bench->peers()) {
        EXPECT_EQ(lookup(peer, gridId), nullptr);
        for (int32_t id : members)
            EXPECT_EQ(lookup(peer, id), nullptr) << id;
    }
}

TEST(Wave3x3SquaresCampaignTest, PlaysWaveNinetyTwoUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(92), Wave3x3Squares::staticClass());
    EXPECT_EQ(Wave3x3Squares::staticClass()->classId, 0xe258ff95u);
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0x02e0f19fu);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWave3x3SquaresCreateWave"));
}

} // namespace wave3x3_squares_test
