// The sinking square dance on the enemy bench, played as global wave 93 through the start-wave
// switch on an 800 x 480 screen: its title, the formation every peer and a late joiner build
// alike, and each creature's queue, entry and sinking corners.
#include "game/waves/plain/WaveClassic2x2E.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/plain/PlainWaveBench.h"

#include <cmath>
#include <map>
#include <numbers>

namespace wave_classic2x2_e_test
{

using namespace plainwavetest;

namespace
{

// Six columns of two rows make 12 cells, with one queue and four creatures to a cell: 12 + 48 =
// 60.
const char* const FORMATION_LINE = "Wave 93 (WaveClassic2x2E): 60 objects: 12 EnemyQueueTimed, 48 Quoblin";

using WaveClassic2x2ETest = PlainWaveTest;

} // namespace

TEST_F(WaveClassic2x2ETest, PeersAndALateJoinerBuildTheSameCellsUnderItsTitle)
{
    makeBench(93, 800, 480, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Highly Irregular"));
    // Both peers must have logged the same formation before the late joiner is compared with it.
    ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), FORMATION_LINE) == 2; }, 20.0))
        << formationLines();
    expectLateJoinerAgrees(FORMATION_LINE);
}

TEST_F(WaveClassic2x2ETest, EveryCreatureEntersFromBelowAndWalksASinkingSquare)
{
    startBench(93, FORMATION_LINE);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<EnemyQueueTimed*> cells = all<EnemyQueueTimed>(peer);
        ASSERT_EQ(cells.size(), 12u);
        for (EnemyQueueTimed* cell : cells) {
            // Equal limits leave no spread: the separation is a fixed 0.25. The four creatures of
            // a cell share one starting point, so this delay is the only spacing between them
            // checked here.
            EXPECT_EQ(cell->separationDelayMin, 0.25);
            EXPECT_EQ(cell->separationDelayMax, 0.25);
            EXPECT_EQ(cell->batchCount, 1);
        }
        std::map<GameObject*, NavBezier*> entries;
        std::map<GameObject*, std::vector<NavFixedPoint*>> corners;
        for (auto* c : all<NavBezier>(peer))
            entries[c->getOwner()] = c;
        for (auto* c : all<NavFixedPoint>(peer))
            corners[c->getOwner()].push_back(c);
        // Four waits for each of the 48 creatures. Only their number is checked, not their owners.
        EXPECT_EQ(all<NavWait>(peer).size(), 192u);
        const std::vector<Quoblin*> creatures = all<Quoblin>(peer);
        ASSERT_EQ(creatures.size(), 48u);
        // Made column by column, row by row, four to a cell; at 800 x 480 the rows at 204 and 84.
        for (size_t i = 0; i < creatures.size(); ++i) {
            // Eight creatures make a column and four a cell. Creature 29 is column 3, row 1,
            // number 1 in its cell, so its centre is x = -300 + 360 = 60, y = 84. The list is not
            // sorted here, so this relies on all() giving the creatures in the order they were
            // made.
            const int32_t a = int32_t(i / 8), b = int32_t(i / 4 % 2), m = int32_t(i % 4);
            SCOPED_TRACE(testing::Message() << "cell " << a << "," << b << " creature " << m);
            Quoblin* q = creatures[i];
            const float x = -300.0f + 120.0f * float(a);
            const float y = b == 0 ? 204.0f : 84.0f;
            // The frame changes within the cell (0, -8, -16, -24), not from column to column.
            EXPECT_EQ(q->bodyFrame, -8 * m);
            EXPECT_EQ(q->lookMode, Quoblin::LOOK_AT_PLAYER);
            EXPECT_EQ(q->getNavigator()->loopMode, 2);
            // A creature without a curve yields null here, which the assertion stops before the
            // curve is read.
            NavBezier* entry = entries[q];
            ASSERT_NE(entry, nullptr);
            V3 start, end;
            // The tangents are not checked in this test, so null is passed in their place.
            entry->curve.getVertex(0, &start, nullptr);
            entry->curve.getVertex(1, &end, nullptr);
            // 440 is 1.1 x 400 and 276 is 1.15 x 240, just outside the nearer bottom corner.
            // Columns 0 to 2 come from the left, 3 to 5 from the right.
            EXPECT_EQ(start, V3(a >= 3 ? 440.0f : -440.0f, -276.0f, 0.0f));
            EXPECT_EQ(end, V3(x, y, 0.0f));
            EXPECT_EQ(entry->duration, 1.5);
            ASSERT_EQ(corners[q].size(), 4u);
            for (int32_t c = 0; c < 4; ++c) {
                NavFixedPoint* corner = corners[q][size_t(c)];
                // The square starts at 135 degrees, the top left, and creature m begins m corners
                // further round.
                const double phi = (m + c) * std::numbers::pi / 2.0 + 3.0 * std::numbers::pi / 4.0;
                EXPECT_NEAR(corner->position.x, x + 42.0 * std::cos(phi), 1e-4);
                // Each corner hangs 50 lower than the one before. For creature 0 of a cell at y =
                // 204 the heights are about 233.7, 124.3, 74.3 and 83.7: the last corner is an
                // upper one, but 150 down.
                EXPECT_NEAR(corner->position.y, y - 50.0 * c + 42.0 * std::sin(phi), 1e-4);
                EXPECT_EQ(corner->duration, 0.5);
                EXPECT_EQ(corner->influenceRate, 2.0f);
            }
        }
    }
}

TEST(WaveClassic2x2ECampaignTest, PlaysWaveNinetyThreeUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(93), WaveClassic2x2E::staticClass());
    // The call is looked up by its id and must exist before its name is read, so id and name are
    // held together.
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0xc4993660u);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWaveClassic2x2ECreateWave"));
}

} // namespace wave_classic2x2_e_test
