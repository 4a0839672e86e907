// The square-dance grid on the enemy bench, played as global wave 1 (and its repeat, wave 113)
// through the start-wave switch on an 800 x 480 screen: its title, the formation every peer and a
// late joiner build alike, the cells, entries and corners of each enemy, and the cells filling.
#include "game/waves/plain/WaveClassic2x2D.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/plain/PlainWaveBench.h"

#include <cmath>
#include <map>
#include <numbers>

namespace wave_classic2x2_d_test
{

using namespace plainwavetest;

namespace
{

// The counts follow from the cells: 4 columns x 2 rows x 4 enemies = 32, two of either kind to a
// cell. The text is matched against the log, so a change to the grid must change it too.
const char* const WAVE_1_LINE = "Wave 1 (WaveClassic2x2D): 32 objects: 16 Quoblin, 16 Quobling";
// The repeat has 6 x 3 cells of four, 72 in all, again split evenly: two armoured creatures and
// two barriers to a cell.
const char* const WAVE_113_LINE = "Wave 113 (WaveClassic2x2D): 72 objects: 36 Barrier5Type4, 36 QuoblinArmored";

// The commands that move one enemy. entry stays null when no curve was found, and corners and
// waits keep the order in which the bench listed them, which the grid test relies on when it reads
// corner q by index.
struct EnemyPlan {
    NavBezier* entry = nullptr;
    std::vector<NavFixedPoint*> corners;
    std::vector<NavWait*> waits;
};

// Each enemy's commands, by the enemy they move.
std::map<GameObject*, EnemyPlan> plans(PlainWaveTest& t, Peer peer)
{
    // operator[] makes an enemy's plan at its first command, whichever kind that is. An enemy with
    // no commands gets no key here, and looking it up later yields an empty plan with a null
    // entry.
    std::map<GameObject*, EnemyPlan> byOwner;
    for (auto* c : t.all<NavBezier>(peer))
        byOwner[c->getOwner()].entry = c;
    for (auto* c : t.all<NavFixedPoint>(peer))
        byOwner[c->getOwner()].corners.push_back(c);
    for (auto* c : t.all<NavWait>(peer))
        byOwner[c->getOwner()].waits.push_back(c);
    return byOwner;
}

using WaveClassic2x2DTest = PlainWaveTest;

} // namespace

TEST_F(WaveClassic2x2DTest, PeersAndALateJoinerBuildTheSameGridUnderItsTitle)
{
    makeBench(1, 800, 480, NetRole::GAME_LAN);
    // The messages are read on the client as soon as it enters the start state, before the run is
    // stepped on to the build.
    ASSERT_TRUE(bench->stepUntil([&] { return gc(Peer::CLIENT)->state == GameController::STATE_WAVE_START; }, 20.0));
    // The number shown is one above the wave's index: wave 1 is announced as "Wave 2".
    EXPECT_EQ(gc(Peer::CLIENT)->hudMessage(1)->text, UString(u"Wave 2"));
    EXPECT_EQ(gc(Peer::CLIENT)->hudMessage(2)->text, UString(u"Rectangular Layouts"));
    // Two lines are due, one from the server and one from the client, with the same counts.
    ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), WAVE_1_LINE) == 2; }, 20.0));
    // The shorter text matches any formation logged for this wave. Two here as well means that no
    // peer logged a different count beside the expected one.
    EXPECT_EQ(countLines(engine.logLines(), "Wave 1 (WaveClassic2x2D)"), 2) << formationLines();
    EXPECT_EQ(gc(Peer::SERVER)->currentWave->zoom, 1.0f);
    expectLateJoinerAgrees(WAVE_1_LINE);
}

TEST_F(WaveClassic2x2DTest, EveryEnemyEntersFromBelowAndWalksTheCornersOfItsCell)
{
    struct Case {
        int32_t wave;
        const char* line;
        int32_t columns;
        int32_t rows;
    };
    // 800 x 480 at zoom 1 (wave 1) and 1.25 (wave 113: half sizes 500 x 300).
    for (const Case& c : {Case{1, WAVE_1_LINE, 4, 2}, Case{113, WAVE_113_LINE, 6, 3}}) {
        SCOPED_TRACE(c.wave);
        bench.reset();
        startBench(c.wave, c.line);
        const bool bRepeat = c.wave == 113;
        // The visible half sizes are the screen's halves times the zoom: 400 x 1.25 = 500 and 240
        // x 1.25 = 300.
        const float hw = bRepeat ? 500.0f : 400.0f;
        const float hh = bRepeat ? 300.0f : 240.0f;
        EXPECT_EQ(gc(Peer::SERVER)->currentWave->zoom, bRepeat ? 1.25f : 1.0f);
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            // The enemies in the order they were made: column, row, then four to a cell.
            std::vector<Enemy*> enemies = childrenOf<Enemy>(enemyLayer(peer));
            // The checks below find an enemy by its index, so the list is put in order of object
            // id instead of relying on the layer's order.
            std::sort(enemies.begin(), enemies.end(), [](Enemy* a, Enemy* b) { return a->objectUID < b->objectUID; });
            // This must stop the test on a mismatch, as the loops below index exactly this many
            // enemies.
            ASSERT_EQ(enemies.size(), size_t(c.columns * c.rows * 4));
            auto byOwner = plans(*this, peer);
            // i runs on across all three loops, so it equals (a x rows + b) x 4 + m. In wave 113,
            // cell 2,1 enemy 3 is (2 x 3 + 1) x 4 + 3 = 31.
            size_t i = 0;
            for (int32_t a = 0; a < c.columns; ++a)
                for (int32_t b = 0; b < c.rows; ++b)
                    for (int32_t m = 0; m < 4; ++m, ++i) {
                        SCOPED_TRACE(testing::Message() << "cell " << a << "," << b << " enemy " << m);
                        Enemy* e = enemies[i];
                        // Columns stand 120 apart, centred on zero: six of them run from -300 to
                        // 300.
                        const float x = float(120 * a - 60 * (c.columns - 1));
                        const float y = float(60 * (c.rows - 1) - 120 * b) + float(0.35 * double(hh));
                        if (!bRepeat) {
                            // At 800 x 480: x -180 to 180, y 144 and 24.
                            EXPECT_EQ(x, -180.0f + 120.0f * float(a));
                            EXPECT_EQ(y, b == 0 ? 144.0f : 24.0f);
                        }
                        const bool bBarrier = bRepeat && m >= 2;
                        if (m < 2 && !bRepeat) {
                            auto* q = dynamic_cast<Quoblin*>(e);
                            // The cast alone would also accept a class derived from Quoblin, so
                            // the exact class is asked for as well.
                            ASSERT_TRUE(q && q->getClass() == Quoblin::staticClass());
                            EXPECT_EQ(q->bodyStyle, Quoblin::BODY_PLAIN);
                            // The frame depends on the column alone: 24, 26, 28 and 30 from left
                            // to right.
                            EXPECT_EQ(q->bodyFrame, 24 + 2 * a);
                            EXPECT_EQ(q->lookMode, Quoblin::LOOK_RANDOM);
                        } else if (m < 2) {
                            auto* q = dynamic_cast<QuoblinArmored*>(e);
                            ASSERT_NE(q, nullptr);
                            EXPECT_EQ(q->bodyStyle, Quoblin::BODY_METAL);
                            EXPECT_EQ(q->bodyFrame, -4 * a);
                            EXPECT_EQ(q->faceStyle, 3);
                        } else if (!bRepeat) {
                            EXPECT_NE(dynamic_cast<Quobling*>(e), nullptr);
                        } else {
                            EXPECT_NE(dynamic_cast<Barrier5Type4*>(e), nullptr);
                            EXPECT_TRUE(e->bOptional);
                        }
                        Navigator* nav = e->getNavigator();
                        EXPECT_EQ(nav->loopMode, 2);
                        EXPECT_EQ(nav->orientationMode,
                                  bBarrier ? Navigator::ORIENT_DIRECTION : Navigator::ORIENT_TILT_HALF);
                        // An enemy without commands gets an empty plan here, which the next
                        // assertions catch before anything is dereferenced or indexed.
                        const EnemyPlan& plan = byOwner[e];
                        ASSERT_NE(plan.entry, nullptr);
                        ASSERT_EQ(plan.corners.size(), 4u);
                        ASSERT_EQ(plan.waits.size(), 4u);
                        // From beyond the nearer bottom corner, staggered 50 along the diagonal.
                        const float side = a >= c.columns / 2 ? 1.0f : -1.0f;
                        V3 start, startTangent, end, endTangent;
                        plan.entry->curve.getVertex(0, &start, &startTangent);
                        plan.entry->curve.getVertex(1, &end, &endTangent);
                        // In wave 1, enemy 0 starts at 440 aside and -276, enemy 3 at 590 and
                        // -426. Columns 0 and 1 come from the left, 2 and 3 from the right.
                        EXPECT_EQ(start, V3(side * (float(1.1 * double(hw)) + 50.0f * float(m)),
                                            -float(1.15 * double(hh)) - 50.0f * float(m), 0.0f));
                        // Both tangents point straight up, so the curve leaves the bottom and
                        // reaches the cell's centre moving upwards, with a shorter tangent at the
                        // end.
                        EXPECT_EQ(startTangent, V3(0.0f, 400.0f, 0.0f));
                        EXPECT_EQ(end, V3(x, y, 0.0f));
                        EXPECT_EQ(endTangent, V3(0.0f, 100.0f, 0.0f));
                        EXPECT_EQ(plan.entry->duration, 2.0);
                        EXPECT_EQ(plan.entry->speed, 1.0f / 3.0f);
                        for (int32_t q = 0; q < 4; ++q) {
                            // 42 from the centre (not 30 x sqrt 2), a quarter turn on from the last.
                            NavFixedPoint* corner = plan.corners[size_t(q)];
                            // Enemy m begins m corners further round, so at equal q the four of a
                            // cell are due at four different corners. Enemy 0 goes 45, 135, 225,
                            // 315 degrees, anticlockwise from the top right. Its first corner in
                            // wave 1's cell 0,0 is about (-150.3, 173.7), as 42 x cos 45 is 29.7.
                            const double phi = (m + q) * std::numbers::pi / 2.0 + std::numbers::pi / 4.0;
                            EXPECT_NEAR(corner->position.x, x + 42.0 * std::cos(phi), 1e-4);
                            EXPECT_NEAR(corner->position.y, y + 42.0 * std::sin(phi), 1e-4);
                            // A barrier's angle grows by a quarter turn with each corner (0, 90,
                            // 180, 270 degrees), while a creature keeps 90 throughout.
                            EXPECT_FLOAT_EQ(corner->angle, bBarrier ? float(q) * float(std::numbers::pi / 2.0)
                                                                    : float(std::numbers::pi / 2.0));
                            EXPECT_EQ(corner->duration, 1.0);
                            EXPECT_EQ(corner->influenceInterpolation, 6);
                            EXPECT_EQ(plan.waits[size_t(q)]->duration, 0.5);
                        }
                    }
        }
    }
}

TEST_F(WaveClassic2x2DTest, TheCellsFillAndTheEnemiesKeepWalkingTheirSquares)
{
    startBench(1, WAVE_1_LINE);
    // In after their two seconds, then round the square for good: sample over two laps.
    bench->step(24);
    // Eight samples of six steps cover 48 steps, and both peers are checked at each of them.
    for (int sample = 0; sample < 8; ++sample) {
        bench->step(6);
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(testing::Message() << "peer " << static_cast<int>(peer) << " sample " << sample);
            // Gathered again after the steps, so no pointer to a command is carried over from an
            // earlier sample.
            auto byOwner = plans(*this, peer);
            for (Enemy* e : childrenOf<Enemy>(enemyLayer(peer))) {
                // The cell's centre is the middle of its corners; a creature bobs by up to 4 about its point.
                float cx = 0.0f, cy = 0.0f;
                // Opposite corners cancel out, so the mean is the centre whichever corner the
                // enemy began at. Dividing by 4 relies on four corners to an enemy.
                for (NavFixedPoint* corner : byOwner[e].corners) {
                    cx += corner->position.x / 4.0f;
                    cy += corner->position.y / 4.0f;
                }
                // A corner is 42 from the centre and a point on a side is nearer, so 42 plus the
                // bob of 4 gives 46. The limit leaves 2 to spare.
                EXPECT_LE(std::hypot(e->position.x - cx, e->position.y - cy), 48.0f) << e->objectUID;
            }
        }
    }
}

// Needs no bench: it reads only the campaign's table and the registered classes.
TEST(WaveClassic2x2DCampaignTest, PlaysWavesOneAndItsRepeatUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(1), WaveClassic2x2D::staticClass());
    EXPECT_EQ(Campaign::findWaveClass(113), WaveClassic2x2D::staticClass());
    // The index tells the repeat from the first playing, although both waves use the same class.
    EXPECT_EQ(Campaign::waveEntry(113).repeatIndex, 1);
    EXPECT_EQ(WaveClassic2x2D::staticClass()->parent, Wave::staticClass());
    // Finding the call by id and then comparing its name ties the two together, so a change to
    // either one fails here.
    for (auto [id, name] : {std::pair{0x76ff0626u, u"RPCWaveClassic2x2DStart"},
                            std::pair{0x93a5d8ffu, u"RPCWaveClassic2x2DCreateWave"}}) {
        ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(id);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->getReadableName(), UString(name));
    }
}

} // namespace wave_classic2x2_d_test
