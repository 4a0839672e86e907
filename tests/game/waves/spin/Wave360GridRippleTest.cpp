// The pulsating grid on the enemy bench, played as global waves 18 and 95 on an 800 x 480 screen:
// per use the zoom, the safe strip on the client only, the formation every peer and a late joiner
// build alike without a shared draw, the knots' queues, bombs and entry points; and the camera
// heading targets that the server alone sends every half second.
#include "game/waves/spin/Wave360GridRipple.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/hazards/Bomb.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/session/Campaign.h"
#include "game/session/GameHelpers.h"
#include "tests/game/waves/spin/GridWaveBench.h"

#include <cmath>
#include <map>
#include <numbers>

namespace wave_360_grid_ripple_test
{

using namespace gridwavetest;

// A float, so that 2.0f * PI selects the float overload of std::remainder in the angle checks
// below.
constexpr float PI = std::numbers::pi_v<float>;

// Stands in for the real wave so that its build runs inside the bench's recorder. The formation is
// still the parent's own, but the log line carries this class's name, which is why the texts in
// USES name the probe.
class Wave360GridRippleProbe : public Wave360GridRipple
{
    ZEQ_DECLARE_CLASS();

public:
    void local_createWave() override
    {
        recordBuild([this] { Wave360GridRipple::local_createWave(); });
    }
};
ZEQ_REGISTER_CLASS(Wave360GridRippleProbe, Wave360GridRipple);

struct Use {
    int32_t wave;
    int32_t repeatIndex;
    const char* formation;
    float zoom;
    int32_t columns, rows, perKnot;
};
// The counts follow from the knots. Wave 18 has 11 x 7 = 77 knots less 9 in the centre, so 68
// queues of 2: four corners give 8 bombs and the other 64 knots one creature of each kind. Wave 95
// has 15 x 9 = 135 knots and 114 queues of 3, which leaves 21 knots empty; the corners give 12
// bombs and the other 110 knots 330 creatures.
const Use USES[] = {
    {18, 0,
     "Wave 18 (Wave360GridRippleProbe): 205 objects: 8 Bomb, 68 EnemyQueueKeepN, 1 GridFormation, 64 Quoblin, "
     "64 Quobling",
     1.0f, 11, 7, 2},
    {95, 1, "Wave 95 (Wave360GridRippleProbe): 457 objects: 12 Bomb, 114 EnemyQueueKeepN, 1 GridFormation, 330 Quoblin",
     1.25f, 15, 9, 3},
};

struct Wave360GridRippleTest : GridWaveTest {
    Wave360GridRippleTest()
    {
        // The factory is static and outlives the fixture, while the lambda set here captures this;
        // the destructor must put the old one back before the fixture is gone.
        saved = Wave::warningStripFactory;
        Wave::warningStripFactory = [this](const V3& at, float size, bool bSafe) -> ZeqBase* {
            // With no current role the check passes; it fails only when a role is set and is the
            // server's.
            NetRoleBase* current = NetRoleBase::current();
            EXPECT_FALSE(current && current->isServer()) << "the server shows no strip";
            EXPECT_EQ(at, V3(0.0f, 0.0f, 0.0f));
            EXPECT_TRUE(bSafe);
            stripSizes.push_back(size);
            return nullptr;
        };
    }
    ~Wave360GridRippleTest() override { Wave::warningStripFactory = saved; }

    Wave::WarningStripFactory saved;
    std::vector<float> stripSizes;
};

// Runs both uses through one fixture, a bench for each. Every peer's objects are held against the
// numbers in USES and against the geometry worked out here, not just against the other peer, so a
// mistake that all peers share is found too.
TEST_F(Wave360GridRippleTest, EachUseFeedsEveryKnotButTheCentreAlikeWithoutADraw)
{
    for (const Use& use : USES) {
        SCOPED_TRACE(use.wave);
        // Both records belong to the fixture and would otherwise still hold the first use's
        // entries in the second round. The strip list is compared whole, so it also proves that
        // exactly one strip was asked for.
        stripSizes.clear();
        builds().clear();
        startProbe(Wave360GridRippleProbe::staticClass(), use.wave, use.repeatIndex, use.formation, NetRole::GAME_LAN);
        // An eighth of the screen height, whatever the zoom.
        EXPECT_EQ(stripSizes, std::vector<float>{60.0f});
        EXPECT_EQ(gc(Peer::CLIENT)->currentWave->zoom, use.zoom);
        EXPECT_EQ(ownDraws(), 0);
        // Half the view plus the margin, both scaled: 450 x 290 at zoom 1 and 562.5 x 362.5 at
        // zoom 1.25.
        const float hw = (400.0f + 50.0f) * use.zoom, hh = (240.0f + 50.0f) * use.zoom;
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            GridFormation* grid = all<GridFormation>(peer)[0];
            EXPECT_EQ(grid->settings.knotsX, use.columns);
            EXPECT_EQ(grid->settings.knotsY, use.rows);
            EXPECT_EQ(grid->settings.gridWidth, 60.0f * float(use.columns - 1));
            EXPECT_EQ(grid->settings.rippleDecayDistance, 620.0f);
            EXPECT_FALSE(grid->settings.bRipplePositiveOnly);
            for (EnemyQueueKeepN* queue : all<EnemyQueueKeepN>(peer))
                EXPECT_EQ(queue->numberN, 1);
            // Each knot's members, by creation; each enters a quarter turn counter-clockwise from its
            // knot, on the view grown by 50 units times the wave's zoom.
            std::map<std::pair<int32_t, int32_t>, std::vector<NavGlueToGrid*>> knots;
            for (NavGlueToGrid* g : all<NavGlueToGrid>(peer))
                knots[{g->column, g->row}].push_back(g);
            // One queue for each knot that has members. A queue left without members, or two
            // queues on one knot, would make the numbers differ.
            EXPECT_EQ(knots.size(), all<EnemyQueueKeepN>(peer).size());
            for (auto& [at, glues] : knots) {
                const auto [i, j] = at;
                SCOPED_TRACE(testing::Message() << i << "," << j);
                ASSERT_EQ(int32_t(glues.size()), use.perKnot);
                const bool bCorner = (i == 0 || i == use.columns - 1) && (j == 0 || j == use.rows - 1);
                const V3 knot = grid->getKnotPosition(i, j, nullptr, true);
                // The first use leaves out a block of 3 x 3 knots around (5, 3), the second a disc
                // of radius 145. This only shows that no filled knot lies inside; how many are
                // empty follows from the queue count in the formation line.
                if (use.repeatIndex == 0)
                    EXPECT_FALSE(std::abs(i - 5) <= 1 && std::abs(j - 3) <= 1) << "in the empty centre";
                else
                    EXPECT_GE(std::hypot(knot.x, knot.y), 145.0f) << "in the empty centre";
                for (int32_t m = 0; m < use.perKnot; ++m) {
                    NavGlueToGrid* glue = glues[size_t(m)];
                    GameObject* member = glue->getOwner();
                    // The corner rule comes first and covers all members of the knot. Elsewhere
                    // the first use mixes its pair, the first made being the Quobling, and the
                    // second use has one kind throughout.
                    const ClassRecord* expected = bCorner                          ? Bomb::staticClass()
                                                  : use.repeatIndex == 0 && m == 0 ? Quobling::staticClass()
                                                                                   : Quoblin::staticClass();
                    EXPECT_EQ(member->getClass(), expected);
                    // The cast passes over the corner bombs, which have no tint to check. The
                    // others alternate like a chequerboard: knot (0, 1) has an odd sum and so 153.
                    if (auto* grown = dynamic_cast<Quoblin*>(member); grown && use.repeatIndex == 1) {
                        EXPECT_EQ(grown->tint, (i + j) % 2 == 0 ? 255 : 153);
                    }
                    const V3 entry = navigatorOf(member)->getPreviousCommand()->position;
                    // Being on one edge is enough here; the turn below settles which edge and
                    // where. A knot straight to the right of the centre, for instance, has its
                    // entry at the middle of the top edge.
                    EXPECT_TRUE(std::abs(std::abs(entry.x) - hw) < 0.01f || std::abs(std::abs(entry.y) - hh) < 0.01f);
                    // The remainder folds the difference into half a turn either way: a knot at
                    // 170 degrees with its entry at -100 gives -270, which becomes the expected
                    // 90. A knot at the very centre would have no direction, but that one is
                    // empty.
                    const float turn =
                        std::remainder(std::atan2(entry.y, entry.x) - std::atan2(knot.y, knot.x), 2.0f * PI);
                    EXPECT_NEAR(turn, PI / 2.0f, 1e-3f);
                    EXPECT_EQ(glue->influenceInterpolation, 6);
                    EXPECT_EQ(glue->influenceRate, 0.5f);
                }
            }
        }
        expectSamePlaces<Enemy>();
        expectJoinerAgrees(use.formation);
        bench.reset();
    }
}

// Checks who drives the camera: the server's clock runs and sends, the client's stays at zero, and
// yet both end with the same heading target.
TEST_F(Wave360GridRippleTest, OnlyTheServerSendsANewCameraHeadingEveryHalfSecond)
{
    startProbe(Wave360GridRippleProbe::staticClass(), 18, 0, USES[0].formation, NetRole::GAME_LAN);
    ASSERT_TRUE(bench->stepUntil([&] { return gc(Peer::SERVER)->state == GameController::STATE_PLAYING; }, 10.0));
    // Drops the calls sent up to now, so that the counts below cover just the sixteen steps that
    // follow. That window need not begin on a send, hence three or four calls.
    bench->game->clearSentCalls();
    bench->step(16);
    const size_t sent = bench->game->sentCalls(Peer::SERVER, "RPCGameControllerSetCameraHeading").size();
    EXPECT_GE(sent, 3u);
    EXPECT_LE(sent, 4u);
    EXPECT_TRUE(bench->game->sentCalls(Peer::CLIENT, "RPCGameControllerSetCameraHeading").empty());
    auto* server = dynamic_cast<Wave360GridRipple*>(gc(Peer::SERVER)->currentWave);
    auto* client = dynamic_cast<Wave360GridRipple*>(gc(Peer::CLIENT)->currentWave);
    ASSERT_TRUE(server && client);
    EXPECT_GT(server->elapsedTime, 1.9);
    EXPECT_EQ(client->elapsedTime, 0.0);
    EXPECT_EQ(client->headingTimer, 0.0);
    // Each target a sixteenth of a turn a second on from a quarter turn, on every peer.
    const float target =
        float(std::numbers::pi / 2.0 + (server->elapsedTime - server->headingTimer) * std::numbers::pi / 8.0);
    // Compared modulo a full turn, since headings a whole turn apart are the same.
    for (Peer peer : bench->peers())
        EXPECT_NEAR(std::remainder(gc(peer)->heading.to - target, 2.0f * PI), 0.0f, 1e-4f);
}

TEST(Wave360GridRippleCampaignTest, PlaysWavesEighteenAndNinetyFiveUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(18), Wave360GridRipple::staticClass());
    EXPECT_EQ(Campaign::findWaveClass(95), Wave360GridRipple::staticClass());
    EXPECT_EQ(Campaign::waveEntry(95).repeatIndex, 1);
    // Looks the calls up by literal id, so a renamed or renumbered call fails here even if both
    // peers still agree with each other.
    for (auto [id, name] : {std::pair{0x60cdefcfu, u"RPCWave360GridRippleStart"},
                            std::pair{0xf9e7fb48u, u"RPCWave360GridRippleCreateWave"}}) {
        ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(id);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->getReadableName(), UString(name));
    }
}

} // namespace wave_360_grid_ripple_test
