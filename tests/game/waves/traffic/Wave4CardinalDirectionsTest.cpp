// The compass on the enemy bench, played as global wave 45 through the start-wave switch on an
// 800 x 480 screen at zoom 1: state 1 built at once on every peer, the next states only once the
// server's enemy layer is empty (each formation built by the client from the state call, under
// the next camera heading), the finish only in state 5, the formation's shape and its rows'
// timing, and what a player joining in state 2 learns.
#include "game/waves/traffic/Wave4CardinalDirections.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/obstacles/EggShell.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/plain/PlainWaveBench.h"

#include <cmath>
#include <numbers>

namespace wave4_cardinal_directions_test
{

using namespace plainwavetest;

// The kinds add up to the 37 objects. The 2 NavEnemy are the outer group and the group of rows
// inside it, and the 12 QuoblinHeavy are the six of row 1 plus one inside each of row 0's six
// eggs, so an egg and its contents count separately.
const char* const FORMATION_LINE = "Wave 45 (Wave4CardinalDirections): 37 objects: 6 EggShellBonus, 4 EnemyQueueTimed, "
                                   "1 GridFormation, 2 NavEnemy, 6 Quoblin, 12 QuoblinHeavy, 6 Quobling";
constexpr float PI = std::numbers::pi_v<float>;

// The camera's target heading is kept as any turn of the angle (it turns the shorter way).
void expectHeading(float to, float expected)
{
    // Taking the remainder by a full turn drops whole turns before comparing: a heading kept as
    // 3/2 PI against an expected -PI/2 differs by 2 PI, which leaves 0 and passes.
    EXPECT_NEAR(std::remainder(to - expected, 2.0f * PI), 0.0f, 1e-5f) << to << " for " << expected;
}

struct Wave4CardinalDirectionsTest : PlainWaveTest {
    // Gives null when the peer is playing a wave of another class, so a test should check the
    // result before relying on it where the wave may have changed.
    Wave4CardinalDirections* wave(Peer peer) const
    {
        return dynamic_cast<Wave4CardinalDirections*>(gc(peer)->currentWave);
    }
    // Everything of the formation goes at once on the server; the wave moves on at its next tick.
    void clearFormation()
    {
        bench->onServer([&] { enemyLayer(Peer::SERVER)->netDeleteChildren(); });
    }
};

TEST_F(Wave4CardinalDirectionsTest, TheFirstFormationStandsAtOnceAndAJoinerAgrees)
{
    makeBench(45, 800, 480, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Cardinality of Four"));
    // Two lines are one from each peer, server and client, so the wait ends only when both have
    // logged exactly this formation.
    ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), FORMATION_LINE) == 2; }, 20.0))
        << formationLines();
    // The shorter text matches whatever this wave logs. A count that is still 2 shows that no peer
    // logged a further formation with different contents.
    EXPECT_EQ(countLines(engine.logLines(), "Wave 45 (Wave4CardinalDirections)"), 2) << formationLines();
    for (Peer peer : bench->peers()) {
        ASSERT_NE(wave(peer), nullptr);
        EXPECT_EQ(wave(peer)->state, 1);
        expectHeading(gc(peer)->heading.to, PI / 2.0f);
    }
    expectLateJoinerAgrees(FORMATION_LINE);
}

TEST_F(Wave4CardinalDirectionsTest, EachStateFollowsOnlyOnAnEmptyLayerUnderItsHeadingAndOnlyTheLastFinishes)
{
    startBench(45, FORMATION_LINE);
    // Entry s - 1 is the heading during state s and entry s the one after the move. The last 0 is
    // there because state 5 keeps the heading of state 4.
    const float headings[5] = {PI / 2.0f, PI, -PI / 2.0f, 0.0f, 0.0f};
    for (int32_t s = 1; s <= 4; ++s) {
        SCOPED_TRACE(s);
        // While anything of the formation is left the state stays, however the counts stand.
        bench->step(4);
        for (Peer peer : bench->peers()) {
            EXPECT_EQ(wave(peer)->state, s);
            expectHeading(gc(peer)->heading.to, headings[s - 1]);
        }
        // With both enemy counts forced to zero, the state and the layer are what is left to hold
        // the wave open, so this fails if the finish ever goes by the counts alone.
        bench->onServer([&] {
            gc(Peer::SERVER)->primaryEnemyCount = gc(Peer::SERVER)->secondaryEnemyCount = 0;
            EXPECT_FALSE(wave(Peer::SERVER)->isFinished());
        });
        // Both peers log each state's formation once, so state 3, for example, must stand at 6
        // lines. A state built twice or skipped on one peer shows here.
        EXPECT_EQ(countLines(engine.logLines(), FORMATION_LINE), 2 * s) << formationLines();
        // Objects and generator are both compared: a peer could hold matching objects now and
        // still have drawn a different number of times, which would part the peers in a later
        // state.
        bench->game->expectSameObjects(Peer::CLIENT);
        bench->game->expectSameRandom(Peer::CLIENT);
        clearFormation();
        bench->step();
        // The next state's formation stands in the same tick: the layer is not seen empty.
        for (Peer peer : bench->peers()) {
            EXPECT_EQ(wave(peer)->state, s + 1);
            // The move from state 4 to 5 is left out because state 5 has no formation to put in
            // the layer.
            if (s < 4) {
                EXPECT_NE(enemyLayer(peer)->getFirstChild(), nullptr);
            }
            expectHeading(gc(peer)->heading.to, headings[s]);
        }
    }
    // State 5 builds nothing more; the wave may end and does.
    EXPECT_EQ(countLines(engine.logLines(), FORMATION_LINE), 8) << formationLines();
    EXPECT_EQ(countLines(engine.logLines(), "Wave 45 (Wave4CardinalDirections)"), 8) << formationLines();
    // The counts are zeroed just as in states 1 to 4, so the opposite answer here comes from the
    // wave having reached its last state.
    bench->onServer([&] {
        gc(Peer::SERVER)->primaryEnemyCount = gc(Peer::SERVER)->secondaryEnemyCount = 0;
        EXPECT_TRUE(wave(Peer::SERVER)->isFinished());
    });
    ASSERT_TRUE(bench->stepUntil([&] { return gc(Peer::CLIENT)->wave == 46; }, 20.0));
    // Heading 0 is kept until the next wave's start.
    expectHeading(gc(Peer::CLIENT)->heading.to, 0.0f);
}

TEST_F(Wave4CardinalDirectionsTest, TheFormationsShapeAndItsRowsEntries)
{
    startBench(45, FORMATION_LINE);
    // State 1, heading up: the grid halfway to the top edge (0.5 x 240), its rows across.
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<NavEnemy*> layer = childrenOf<NavEnemy>(enemyLayer(peer));
        ASSERT_EQ(layer.size(), 1u) << "only the group stands in the layer";
        NavEnemy* group = layer[0];
        std::vector<Enemy*> members;
        group->forEachMember([&](Enemy* m) { members.push_back(m); });
        ASSERT_EQ(members.size(), 2u);
        // The member order is part of the check: the group of rows comes first and the grid
        // second. If they are swapped, both casts give null and the test stops.
        auto* rows = dynamic_cast<NavEnemy*>(members[0]);
        auto* grid = dynamic_cast<GridFormation*>(members[1]);
        ASSERT_NE(rows, nullptr);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->linkedObject.get(), rows);
        EXPECT_EQ(grid->settings.knotsX, 6);
        EXPECT_EQ(grid->settings.knotsY, 4);
        EXPECT_EQ(grid->settings.gridWidth, 250.0f);
        EXPECT_EQ(grid->settings.gridHeight, 150.0f);
        EXPECT_EQ(grid->settings.waveIntensity[0], 1.0f);
        EXPECT_EQ(grid->settings.waveIntensity[7], 0.0f);
        auto* point = dynamic_cast<NavFixedPoint*>(grid->getNavigator()->getPreviousCommand());
        ASSERT_NE(point, nullptr);
        EXPECT_NEAR(point->position.x, 0.0f, 0.01f);
        EXPECT_NEAR(point->position.y, 120.0f, 0.1f);
        EXPECT_NEAR(point->angle, 0.0f, 1e-3f);

        std::vector<EnemyQueueTimed*> queues;
        // A member that is not a timed queue is stored as null and still counted, so the size
        // check alone does not prove the kinds. The null check at the top of the row loop does.
        rows->forEachMember([&](Enemy* m) { queues.push_back(dynamic_cast<EnemyQueueTimed*>(m)); });
        ASSERT_EQ(queues.size(), 4u);
        for (size_t r = 0; r < 4; ++r) {
            SCOPED_TRACE(r);
            ASSERT_NE(queues[r], nullptr);
            EXPECT_EQ(queues[r]->separationDelayMin, 0.1);
            std::vector<Enemy*> held;
            queues[r]->forEachHeldObject([&](ZeqBase* o) { held.push_back(dynamic_cast<Enemy*>(o)); });
            // Row 0 may have let its first creature out already.
            ASSERT_GE(held.size(), r == 0 ? 5u : 6u);
            // The row comes in 45 degrees to one side of up, 1.5 x 240 out: from the upper right
            // for even rows, the upper left for odd ones.
            const float side = r % 2 == 0 ? 1.0f : -1.0f;
            // Restores each creature's original place in its row. With 5 of 6 still held, first is
            // 1, so held[0] is checked as creature 1 and expected in column 1.
            const size_t first = 6 - held.size();
            for (size_t i = 0; i < held.size(); ++i) {
                const size_t j = first + i;
                Enemy* creature = held[i];
                ASSERT_NE(creature, nullptr);
                switch (r) {
                case 0: {
                    // Two navigators are involved in this row. The egg carries the entry and the
                    // grid seat checked after the switch, while the creature inside has its own,
                    // looping one, which begins with a curve to follow.
                    auto* egg = dynamic_cast<EggShellBonus*>(creature);
                    ASSERT_NE(egg, nullptr);
                    auto* heavy = dynamic_cast<QuoblinHeavy*>(egg->getContents());
                    ASSERT_NE(heavy, nullptr);
                    EXPECT_EQ(heavy->bodyStyle, Quoblin::BODY_PILOT);
                    EXPECT_EQ(heavy->bodyFrame, 6);
                    EXPECT_EQ(heavy->getNavigator()->loopMode, 2);
                    EXPECT_EQ(heavy->getNavigator()->orientationMode, 1);
                    auto* roam =
                        dynamic_cast<NavCurveFollow*>(static_cast<ZeqBase*>(heavy->getNavigator()->firstChild));
                    ASSERT_NE(roam, nullptr);
                    EXPECT_EQ(roam->x1, -0.8f);
                    EXPECT_EQ(roam->y2, -0.5f);
                    break;
                }
                case 1:
                    ASSERT_NE(dynamic_cast<QuoblinHeavy*>(creature), nullptr);
                    EXPECT_EQ(static_cast<Quoblin*>(creature)->bodyFrame, 6);
                    break;
                case 2:
                    // Compares the exact class, since a cast would also let through classes
                    // derived from Quoblin.
                    ASSERT_EQ(creature->getClass(), Quoblin::staticClass());
                    EXPECT_EQ(static_cast<Quoblin*>(creature)->bodyStyle, Quoblin::BODY_PLAIN);
                    break;
                default:
                    ASSERT_NE(dynamic_cast<Quobling*>(creature), nullptr);
                }
                Navigator* navigator = creature->getNavigator();
                auto* entry = dynamic_cast<NavBezier*>(static_cast<ZeqBase*>(navigator->firstChild));
                auto* glue = dynamic_cast<NavGlueToGrid*>(static_cast<ZeqBase*>(navigator->lastChild));
                ASSERT_NE(entry, nullptr);
                ASSERT_NE(glue, nullptr);
                V3 from;
                entry->curve.getVertex(0, &from, nullptr);
                // The 360 is 1.5 x 240, and at 45 degrees both parts are 360 x 0.7071, about
                // 254.6. Row 0 therefore starts at (254.6, 254.6) and row 1 at (-254.6, 254.6).
                EXPECT_NEAR(from.x, side * 360.0f * std::sqrt(0.5f), 0.01f);
                EXPECT_NEAR(from.y, 360.0f * std::sqrt(0.5f), 0.01f);
                EXPECT_DOUBLE_EQ(entry->duration, 1.0);
                EXPECT_EQ(glue->grid.get(), grid);
                EXPECT_EQ(glue->row, int32_t(r));
                // Even rows fill from column 0 upwards and odd rows from column 5 downwards:
                // creature 2 sits in column 2 of row 0 but in column 3 of row 1.
                EXPECT_EQ(glue->column, r % 2 == 0 ? int32_t(j) : 5 - int32_t(j));
                EXPECT_EQ(glue->influenceInterpolation, 2);
            }
        }
    }
}

TEST_F(Wave4CardinalDirectionsTest, RowsStartEverySixTenthsOfASecondTheLastAfterOnePointEight)
{
    startBench(45, FORMATION_LINE);
    std::vector<EnemyQueueTimed*> queues = all<EnemyQueueTimed>(Peer::SERVER);
    ASSERT_EQ(queues.size(), 4u);
    // A time of -1 means that the row has not let a creature out yet.
    double firstOut[4] = {-1.0, -1.0, -1.0, -1.0};
    double elapsed = 0.0;
    ASSERT_TRUE(bench->stepUntil(
        [&] {
            bool all = true;
            for (size_t r = 0; r < 4; ++r) {
                // A row has started once it holds fewer than its 6 creatures. The time is tested
                // first, so a queue is not read again after its start is noted, however empty it
                // becomes.
                if (firstOut[r] < 0.0 && queues[r]->countHeld() < 6) firstOut[r] = elapsed;
                all = all && firstOut[r] >= 0.0;
            }
            // Advanced after the rows are looked at, so a creature already out on the first look
            // is noted at time 0.
            elapsed += EnemyBench::STEP;
            return all;
        },
        4.0));
    // The expected starts are 0, 0.6, 1.2 and 1.8 s. The margin of 0.2 allows for looking only
    // once per step and stays well below the gap between two rows.
    for (size_t r = 0; r < 4; ++r)
        EXPECT_NEAR(firstOut[r], 0.6 * double(r), 0.2) << r;
}

TEST_F(Wave4CardinalDirectionsTest, APlayerJoiningInStateTwoLearnsTheStateAndItsTime)
{
    startBench(45, FORMATION_LINE, 800, 480, NetRole::GAME_LAN);
    clearFormation();
    // The first step moves the wave to state 2. The other sixteen let its time run past the 1.5 s
    // asked for below, so that a joiner starting its clock at zero would be noticed.
    bench->step(17);
    ASSERT_EQ(wave(Peer::SERVER)->state, 2);
    ASSERT_TRUE(bench->game->join());
    Wave4CardinalDirections* joined = wave(Peer::JOINER);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->state, 2);
    EXPECT_EQ(joined->stateGoto, 2);
    EXPECT_NEAR(joined->timeInState, wave(Peer::SERVER)->timeInState, 0.3);
    EXPECT_GT(joined->timeInState, 1.5);
    // Two peers logged state 1 and state 2, which makes 4, and the joiner adds one for state 2. A
    // sixth line would mean that it had built the first formation as well.
    EXPECT_EQ(countLines(engine.logLines(), FORMATION_LINE), 5) << formationLines();
    bench->game->expectSameObjects(Peer::JOINER);
    bench->game->expectSameRandom(Peer::JOINER);
}

TEST_F(Wave4CardinalDirectionsTest, AStateTheScriptLacksIsRefusedAsDamagedData)
{
    startBench(45, FORMATION_LINE);
    Wave4CardinalDirections* server = wave(Peer::SERVER);
    struct Row {
        int32_t state;
        bool bRefused;
    };
    // State 3 is an ordinary one and shows that the packet itself reads well, while 6 and -1 lie
    // just outside the script's states at either end.
    for (const Row& row : {Row{3, false}, Row{6, true}, Row{-1, true}}) {
        SCOPED_TRACE(row.state);
        Packet packet;
        bench->onServer([&] {
            // The running wave is given the test state only while it is written, then gets its own
            // back, so the bench does not go on in a state it never reached.
            const int32_t kept = server->state;
            server->state = row.state;
            server->netSerializeState(packet);
            server->state = kept;
        });
        packet.rewindToRead();
        Wave4CardinalDirections copy;
        // The same method that wrote the packet now reads it, into a separate wave object, so the
        // client's running wave is left alone.
        bench->game->on(Peer::CLIENT, [&] { copy.netSerializeState(packet); });
        EXPECT_EQ(packet.hasReadError(), row.bRefused);
        // A refused number must not reach the field: the copy stays at 0 instead of holding 6 or
        // -1.
        EXPECT_EQ(copy.state, row.bRefused ? 0 : row.state);
    }
}

TEST(Wave4CardinalDirectionsCampaignTest, PlaysWaveFortyFiveUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(45), Wave4CardinalDirections::staticClass());
    EXPECT_EQ(Wave4CardinalDirections::staticClass()->classId, 0x11fb9999u);
    const std::pair<uint32_t, const char16_t*> calls[] = {{0x028b81a3u, u"RPCWave4CardinalDirectionsCreateWave"},
                                                          {0x44024500u, u"RPCWave4CardinalDirectionsOnStateChange"}};
    for (const auto& [id, name] : calls) {
        // Looking up by id and then comparing the name catches both an id that has changed and one
        // that now belongs to another call.
        ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(id);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->getReadableName(), UString(name));
    }
}

} // namespace wave4_cardinal_directions_test
