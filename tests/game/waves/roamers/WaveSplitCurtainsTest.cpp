// The split curtains on the enemy bench, played as global wave 12 and its repeat, wave 96 (at zoom
// 1.25), through the start-wave switch on an 800 x 480 screen: the title, the formation every peer
// and a late joiner build alike, the twelve curves, the rows on every other curve with their kinds
// and looks (the creatures' own draws the only ones), and the rows pouring down their curves.
#include "game/waves/roamers/WaveSplitCurtains.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/roamers/RoamerWaveBench.h"

#include <cmath>

namespace wave_split_curtains_test
{

using namespace roamerwavetest;

// The counts follow from the loops below: 3 stages of 8 rows make 24 leaders, 24 rows of 6 members
// make 144 creatures, and with 12 curves and 4 queues that comes to 184. The even split of
// creatures comes from the kind rule: all 48 of the first stage and 24 of the second are the small
// kind.
const char* const WAVE_12_LINE = "Wave 12 (WaveSplitCurtains): 184 objects: 1 EnemyQueueKeepN, 3 EnemyQueueTimed, "
                                 "24 NavEnemy, 12 PathRunner, 72 Quoblin, 72 Quobling";
// The repeat keeps the same 184 objects and changes just the two creature classes, so the heavy
// ones stand where wave 12 has its small ones.
const char* const WAVE_96_LINE = "Wave 96 (WaveSplitCurtains): 184 objects: 1 EnemyQueueKeepN, 3 EnemyQueueTimed, "
                                 "24 NavEnemy, 12 PathRunner, 72 QuoblinArmored, 72 QuoblinHeavy";

using WaveSplitCurtainsTest = RoamerWaveTest;

// The row leaders in the order they were made (three stages of eight).
std::vector<NavEnemy*> rowLeaders(RoamerWaveTest& t, Peer peer)
{
    // The position in this list carries meaning for the callers: leader l is row l % 8 of stage l
    // / 8, so the order of creation must hold.
    return t.exactly<NavEnemy>(peer);
}

// Member order matters as much as leader order. The index within a row gives the side and the
// curve, and the predicted random draws are matched to creatures by walking rows and members in
// this same order.
std::vector<Enemy*> membersOf(NavEnemy* leader)
{
    std::vector<Enemy*> members;
    leader->forEachMember([&](Enemy* e) { members.push_back(e); });
    return members;
}

TEST_F(WaveSplitCurtainsTest, PeersAndALateJoinerBuildTheSameCurtainsUnderItsTitle)
{
    // The title is read before the bench is stepped on to the formation, and the late joiner is
    // compared only once the formation line has been logged twice.
    makeBench(12, 800, 480, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Raise the Curtain"));
    ASSERT_TRUE(bench->stepUntil([&] { return logged(WAVE_12_LINE) == 2; }, 20.0)) << formationLines();
    expectLateJoinerAgrees(WAVE_12_LINE);
}

// Each use is played on a bench of its own. The expected flap phases are worked out once from the
// server's formation and then compared with what every peer holds, so a peer that drew in another
// order would fail.
TEST_F(WaveSplitCurtainsTest, RowsTakeEveryOtherCurveOnBothSidesWithTheirUsesKindsAndLooks)
{
    // The view's half sizes and the radius all grow with the zoom: 400 x 1.25 = 500, 240 x 1.25 =
    // 300 and 480 x 1.25 = 600.
    struct Use {
        int32_t wave;
        const char* line;
        float zoom;
        float hw, hh;
        // The circle the curves end on.
        float radius;
    };
    const Use uses[] = {
        {12, WAVE_12_LINE, 1.0f, 400.0f, 240.0f, 480.0f},
        {96, WAVE_96_LINE, 1.25f, 500.0f, 300.0f, 600.0f},
    };
    for (const Use& use : uses) {
        SCOPED_TRACE(use.wave);
        // The bench of the previous use goes first; no pointer taken from it outlives its pass of
        // the loop.
        bench.reset();
        startBench(use.wave, use.line);
        const int32_t repeatIndex = use.wave == 96 ? 1 : 0;
        // This has to be an assertion that stops the test, since the expected classes, looks and
        // draw counts below all branch on the repeat index.
        ASSERT_EQ(gc(Peer::SERVER)->currentWave->repeatIndex, repeatIndex);
        EXPECT_EQ(gc(Peer::SERVER)->currentWave->zoom, use.zoom);
        // Only the grown creatures' construct calls draw, two numbers each, in creation order.
        std::vector<float> phases;
        // A small creature fails the cast and adds no phase, so wave 12 yields 72 phases and wave
        // 96 yields 144. The generator is one sequence, so visiting rows or members in another
        // order would give each creature somebody else's numbers.
        for (NavEnemy* leader : rowLeaders(*this, Peer::SERVER))
            for (Enemy* member : membersOf(leader))
                if (dynamic_cast<Quoblin*>(member))
                    drawAhead([&](NetRandom& random) { phases.push_back(grownCreatureDraws(random)); });

        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            EXPECT_EQ(gc(peer)->halfVisibleWidth(), use.hw);
            // The curves: right side first, from the top middle out to the circle, standing still.
            const std::vector<PathRunner*> curves = all<PathRunner>(peer);
            // The exact count guards the indexing here and the later lookup of each member's
            // curve.
            ASSERT_EQ(curves.size(), 12u);
            for (size_t k = 0; k < 12; ++k) {
                SCOPED_TRACE(k);
                // i is the curve's place on its side and n mirrors it: k = 8 gives i = 2 on the
                // left, which at zoom 1 starts at x = -50.
                const int32_t i = int32_t(k % 6);
                const float n = k < 6 ? 1.0f : -1.0f;
                PathRunner* curve = curves[k];
                EXPECT_EQ(curve->parent, backLayer(peer));
                EXPECT_EQ(curve->mode, 0);
                EXPECT_EQ(curve->rate, 0.0f);
                EXPECT_EQ(curve->angleOffset, 0.0f);
                EXPECT_FALSE(curve->bLoop);
                ASSERT_EQ(curve->path.segmentCount(), 1);
                V3 at, tangent;
                curve->path.getVertex(0, &at, &tangent);
                // Starts run from 10 to 110 in steps of 20 at zoom 1. The product is formed in
                // double and narrowed last, because the comparison is exact and another order of
                // rounding could miss by a bit.
                EXPECT_EQ(at.x, float((0.05 * i + 0.025) * n * use.hw));
                // At zoom 1 this is 276, which is 36 above the top edge, so riders start out of
                // view.
                EXPECT_EQ(at.y, float(1.15 * use.hh));
                EXPECT_EQ(tangent, V3(0.0f, -200.0f, 0.0f));
                curve->path.getVertex(1, &at, &tangent);
                EXPECT_NEAR(std::hypot(at.x, at.y), use.radius, 1e-3f);
                // From -45 degrees to +22.5 in steps of 13.5, mirrored on the left; moving outwards.
                const float degrees = -45.0f + 13.5f * float(i);
                // Multiplying x by n folds the left side onto the right, so one range of angles
                // serves both; i = 5 gives -45 + 67.5 = 22.5.
                EXPECT_NEAR(std::atan2(at.y, n * at.x) * 180.0f / 3.14159265f, degrees, 1e-3f);
                // A zero cross product shows only that the tangent lies along the radius, either
                // way; the dot product after it settles that it points outwards.
                EXPECT_NEAR(tangent.x * at.y - tangent.y * at.x, 0.0f, 1e-2f) << "along the radius";
                EXPECT_GT(tangent.x * at.x + tangent.y * at.y, 0.0f);
            }

            const std::vector<EnemyQueueKeepN*> stageQueue = all<EnemyQueueKeepN>(peer);
            ASSERT_EQ(stageQueue.size(), 1u);
            EXPECT_EQ(stageQueue[0]->numberN, 1);
            EXPECT_EQ(stageQueue[0]->parent, enemyLayer(peer));
            const std::vector<EnemyQueueTimed*> stages = all<EnemyQueueTimed>(peer);
            ASSERT_EQ(stages.size(), 3u);
            for (EnemyQueueTimed* stage : stages) {
                EXPECT_EQ(stage->batchCount, 1);
                EXPECT_FALSE(stage->bForceSpawnIfEmpty);
                // With both ends of the pause equal there is no spread left, so the rows of a
                // stage keep an even beat of half a second.
                EXPECT_EQ(stage->separationDelayMin, 0.5);
                EXPECT_EQ(stage->separationDelayMax, 0.5);
            }

            const std::vector<NavEnemy*> leaders = rowLeaders(*this, peer);
            ASSERT_EQ(leaders.size(), 24u);
            // Counted afresh for each peer, since all of them are held to the same list of phases.
            size_t grownSeen = 0;
            for (size_t l = 0; l < leaders.size(); ++l) {
                const int32_t b = int32_t(l / 8), j = int32_t(l % 8);
                SCOPED_TRACE(testing::Message() << "stage " << b << " row " << j);
                const std::vector<Enemy*> members = membersOf(leaders[l]);
                ASSERT_EQ(members.size(), 6u);
                for (size_t m = 0; m < members.size(); ++m) {
                    // Three on the right, then three on the left, on the curves i with i + j even.
                    const size_t s = m / 3;
                    // Row parity picks the odd or even curves. Row 5, member 4 is on the left (s =
                    // 1) with i = 2 x 1 + 1 = 3, so it rides curve 9 of the twelve.
                    const int32_t i = 2 * int32_t(m % 3) + j % 2;
                    SCOPED_TRACE(testing::Message() << "side " << s << " curve " << i);
                    Enemy* member = members[m];
                    Navigator* navigator = member->getNavigator();
                    EXPECT_EQ(navigator->orientationMode, 1);
                    const std::vector<NavCommand*> commands = queued(navigator);
                    ASSERT_EQ(commands.size(), 2u);
                    auto* ride = dynamic_cast<NavPathSegment*>(commands[0]);
                    ASSERT_NE(ride, nullptr);
                    // The runner must be this peer's own copy of the curve, hence the list
                    // gathered for the same peer.
                    EXPECT_EQ(ride->getRunner(), curves[s * 6 + size_t(i)]);
                    EXPECT_EQ(ride->segmentFrom, 0.0f);
                    EXPECT_EQ(ride->segmentTo, 1.0f);
                    EXPECT_EQ(ride->segment.type, 1);
                    EXPECT_EQ(ride->segment.rate, 0.083333336f) << "a twelfth of the curve a second";
                    EXPECT_NE(dynamic_cast<NavKill*>(commands[1]), nullptr);

                    // Stage 0 is all kind A, stage 2 all kind B. In stage 1 the curve number has
                    // the parity of the row, so whole rows alternate between the kinds.
                    const bool bKindA = b == 0 || (b == 1 && i % 2 == 0);
                    if (repeatIndex == 0 && bKindA) {
                        EXPECT_EQ(member->getClass(), Quobling::staticClass());
                        // Leaving here also skips the phase counter, which must advance for grown
                        // creatures only.
                        continue;
                    }
                    auto* grown = dynamic_cast<Quoblin*>(member);
                    ASSERT_NE(grown, nullptr);
                    // The first stage is out and flapping; the later ones still hold their first phase.
                    const float phase = phases[grownSeen++];
                    // The counter has already moved on even when the comparison is skipped; in
                    // wave 96 the first stage uses up 48 phases this way.
                    if (b > 0) {
                        EXPECT_EQ(grown->flapPhase, phase);
                    }
                    EXPECT_EQ(grown->lookMode, Quoblin::LOOK_AT_PLAYER);
                    if (repeatIndex == 0) {
                        // Plain, frame i x b, fading by row from full colour to 0.6.
                        EXPECT_EQ(grown->getClass(), Quoblin::staticClass());
                        EXPECT_EQ(grown->bodyStyle, Quoblin::BODY_PLAIN);
                        // Here b is 1 or 2, so the last curve of the third stage shows frame 10.
                        EXPECT_EQ(grown->bodyFrame, i * b);
                        // The cast drops the fraction: row 0 gives 255, row 3 gives 211 and row 7
                        // gives 153.
                        EXPECT_EQ(grown->tint, uint8_t(255.0f * (1.0f - 0.39999998f * float(j) / 7.0f)));
                    } else {
                        // Heavy (A) or armoured (B) on frame 12, fading by curve from full to half.
                        EXPECT_EQ(grown->getClass(),
                                  bKindA ? QuoblinHeavy::staticClass() : QuoblinArmored::staticClass());
                        EXPECT_EQ(grown->bodyStyle, bKindA ? Quoblin::BODY_PILOT : Quoblin::BODY_METAL);
                        EXPECT_EQ(grown->faceStyle, bKindA ? 1 : 3);
                        EXPECT_EQ(grown->bodyFrame, 12);
                        // The fade goes by i, not by row: curve 0 gives 255 and curve 5 gives 127,
                        // from 127.5 cut down.
                        EXPECT_EQ(grown->tint, uint8_t(255.0f * (1.0f - 0.5f * float(i) / 5.0f)));
                    }
                }
            }
            // Ending on the full count shows that every predicted phase was matched to a creature
            // on this peer.
            EXPECT_EQ(grownSeen, repeatIndex == 0 ? 72u : 144u);
        }
    }
}

TEST_F(WaveSplitCurtainsTest, RowsPourDownTheirCurvesHalfASecondApartAndLeaveAtTheCircle)
{
    startBench(12, WAVE_12_LINE);
    const std::vector<EnemyQueueTimed*> stages = all<EnemyQueueTimed>(Peer::SERVER);
    ASSERT_EQ(stages.size(), 3u);
    const std::vector<NavEnemy*> leaders = rowLeaders(*this, Peer::SERVER);
    ASSERT_EQ(leaders.size(), 24u);
    // Ids are kept instead of pointers because the objects may be removed while the bench runs,
    // and the same id finds the rider on both client and server.
    const int32_t first = leaders[0]->objectUID;
    const int32_t second = leaders[1]->objectUID;
    // Row 0's first member rides the right side's curve 0, which ends at -45 degrees.
    const int32_t rider = membersOf(leaders[0])[0]->objectUID;
    // A row counts as out once its leader has become a child of the stage's queue; a leader that
    // is gone counts as not out.
    const auto out = [&](int32_t leader) {
        auto* l = lookup<NavEnemy>(Peer::SERVER, leader);
        return l && l->parent == stages[0];
    };
    ASSERT_TRUE(out(first));
    int32_t steps = 0;
    ASSERT_TRUE(bench->stepUntil(
        [&] {
            // This counts calls of the condition, so one is taken off below before turning it into
            // time, with a step of tolerance either way.
            ++steps;
            return out(second);
        },
        1.0));
    EXPECT_NEAR(EnemyBench::STEP * (steps - 1), 0.5, EnemyBench::STEP);

    // The rider reaches the circle about 12 s after its row came out and is removed there, on
    // every peer; meanwhile the next stage waits.
    V3 last;
    // The client's rider is followed until its lookup fails, leaving its last seen position
    // behind. The limit of 14 s gives 2 s over the ride of 12.
    ASSERT_TRUE(bench->stepUntil(
        [&] {
            auto* e = lookup<Enemy>(Peer::CLIENT, rider);
            if (!e) return true;
            last = e->getNavigator()->position;
            return false;
        },
        14.0));
    // Both coordinates are about 339 in size, x to the right and y below the bottom edge. The
    // margin allows for the rider being last seen a little short of the end.
    EXPECT_NEAR(last.x, 480.0f * std::cos(-0.7853982f), 15.0f);
    EXPECT_NEAR(last.y, 480.0f * std::sin(-0.7853982f), 15.0f);
    EXPECT_EQ(lookup<Enemy>(Peer::SERVER, rider), nullptr);
    auto* keep = all<EnemyQueueKeepN>(Peer::SERVER)[0];
    // The stage's eighth row comes out 3.5 s after the first and rides until about 15.5 s, so the
    // first stage is still busy when row 0's rider goes.
    EXPECT_NE(stages[1]->parent, keep) << "the second stage waits for the first to be gone";
}

TEST(WaveRoamersCampaignTest, PlaysTheirWavesUnderTheQuotedIds)
{
    // An empty list of calls is allowed: wave 96 shares its class with wave 12, whose row already
    // names them.
    struct Row {
        int32_t wave;
        int32_t repeatIndex;
        ClassRecord* waveClass;
        std::vector<std::pair<uint32_t, const char16_t*>> calls;
    };
    const Row rows[] = {
        {12,
         0,
         WaveSplitCurtains::staticClass(),
         {{0x6890c6f9u, u"RPCWaveSplitCurtainsStart"}, {0xfc5412b2u, u"RPCWaveSplitCurtainsCreateWave"}}},
        {96, 1, WaveSplitCurtains::staticClass(), {}},
        {23,
         0,
         RuntimeClassManager::getInstance()->findClassId(0x0c067eb4u),
         {{0x7052e4deu, u"RPCWaveSpawnerRandomCreateWave"}}},
        {48,
         0,
         RuntimeClassManager::getInstance()->findClassId(0xfeb430ebu),
         {{0xd6fce135u, u"RPCWaveSpawnerRowCreateWave"}}},
        {81,
         0,
         RuntimeClassManager::getInstance()->findClassId(0x9c076f61u),
         {{0xa394066bu, u"RPCWaveSphereShipsCreateWave"}}},
        {83,
         0,
         RuntimeClassManager::getInstance()->findClassId(0x69d920e1u),
         {{0x8e4dfd6bu, u"RPCWaveVerticalFencesCreateWave"}}},
        {68,
         0,
         RuntimeClassManager::getInstance()->findClassId(0xb98808e0u),
         {{0xeb52e251u, u"RPCWaveWormholeStart"}, {0x52a42d0au, u"RPCWaveWormholeCreateWave"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.wave);
        // A failed lookup by id has to stop the test here, before the parent is read through the
        // pointer.
        ASSERT_NE(row.waveClass, nullptr);
        EXPECT_EQ(Campaign::findWaveClass(row.wave), row.waveClass);
        EXPECT_EQ(Campaign::waveEntry(row.wave).repeatIndex, row.repeatIndex);
        EXPECT_EQ(row.waveClass->parent, Wave::staticClass());
        // Each id must lead to a registered record that carries the quoted name and descends
        // directly from RPC, so a changed name or id shows up here.
        for (auto [id, name] : row.calls) {
            ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(id);
            ASSERT_NE(call, nullptr);
            EXPECT_EQ(call->getReadableName(), UString(name));
            EXPECT_EQ(call->parent, RPC::staticClass());
        }
    }
}

} // namespace wave_split_curtains_test
