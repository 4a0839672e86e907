// The spinning grids on the enemy bench, played as global waves 8 and 116 on an 800 x 480 screen:
// per use the camera heading and zoom, the safe strip on the client only, the formation every peer
// and a late joiner build alike without a shared draw, the members by row, the ripples in opposite
// phase, the entry columns, and the grids swapping ends after a hold that runs once.
#include "game/waves/spin/Wave2GridSpin.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/spin/GridWaveBench.h"

#include <cmath>
#include <numbers>

namespace wave_2_grid_spin_test
{

using namespace gridwavetest;

constexpr float PI = std::numbers::pi_v<float>;

class Wave2GridSpinProbe : public Wave2GridSpin
{
    ZEQ_DECLARE_CLASS();

public:
    void local_createWave() override
    {
        recordBuild([this] { Wave2GridSpin::local_createWave(); });
    }
};
ZEQ_REGISTER_CLASS(Wave2GridSpinProbe, Wave2GridSpin);

struct Use {
    int32_t wave;
    int32_t repeatIndex;
    const char* formation;
    float heading;
    float zoom;
    int32_t columns, rows;
};
const Use USES[] = {
    {8, 0,
     "Wave 8 (Wave2GridSpinProbe): 122 objects: 28 Barrier5Type0, 1 EnemyQueueKeepN, 4 GridFormation, 4 NavEnemy, "
     "1 PathRunner, 40 Quoblin, 44 Quobling",
     0.0f, 1.0f, 7, 4},
    {116, 1,
     "Wave 116 (Wave2GridSpinProbe): 170 objects: 32 Barrier5Type2, 1 EnemyQueueKeepN, 4 GridFormation, 4 NavEnemy, "
     "1 PathRunner, 64 Quoblin, 32 Quobling, 32 UfoPilotZapper",
     PI, 1.25f, 8, 5},
};

struct Strip {
    bool bServer;
    V3 at;
    float size;
    bool bSafe;
};

struct Wave2GridSpinTest : GridWaveTest {
    Wave2GridSpinTest()
    {
        saved = Wave::warningStripFactory;
        Wave::warningStripFactory = [this](const V3& at, float size, bool bSafe) -> ZeqBase* {
            NetRoleBase* current = NetRoleBase::current();
            strips.push_back(Strip{current && current->isServer(), at, size, bSafe});
            return nullptr;
        };
    }
    ~Wave2GridSpinTest() override { Wave::warningStripFactory = saved; }

    Wave::WarningStripFactory saved;
    std::vector<Strip> strips;
};

TEST_F(Wave2GridSpinTest, EachUseTurnsTheFieldMarksTheCentreAndBuildsAlikeWithoutADraw)
{
    for (const Use& use : USES) {
        SCOPED_TRACE(use.wave);
        strips.clear();
        builds().clear();
        startProbe(Wave2GridSpinProbe::staticClass(), use.wave, use.repeatIndex, use.formation, NetRole::GAME_LAN);
        for (Peer peer : bench->peers()) {
            Wave* wave = gc(peer)->currentWave;
            ASSERT_NE(wave, nullptr);
            EXPECT_EQ(wave->heading, use.heading);
            EXPECT_EQ(wave->zoom, use.zoom);
        }
        // A strip at the centre, 0.35 screen heights, whatever the zoom; the client's only.
        ASSERT_EQ(strips.size(), 1u);
        EXPECT_FALSE(strips[0].bServer);
        EXPECT_EQ(strips[0].at, V3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(strips[0].size, 168.0f);
        EXPECT_TRUE(strips[0].bSafe);
        EXPECT_EQ(ownDraws(), 0);
        expectSamePlaces<Enemy>();
        expectJoinerAgrees(use.formation);
        bench.reset();
    }
}

TEST_F(Wave2GridSpinTest, TheRepeatsGridsRippleInOppositePhaseWithPilotsOnTheFirstRow)
{
    const Use& use = USES[1];
    startProbe(Wave2GridSpinProbe::staticClass(), use.wave, use.repeatIndex, use.formation);
    // At zoom 1.25 the half view is 500 x 300.
    const float hw = 500.0f, hh = 300.0f;
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<GridFormation*> grids = all<GridFormation>(peer);
        ASSERT_EQ(grids.size(), 4u);
        for (size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            GridFormation* grid = grids[k];
            EXPECT_EQ(grid->settings.knotsX, 8);
            EXPECT_EQ(grid->settings.knotsY, 5);
            EXPECT_EQ(grid->settings.gridWidth, 400.0f);
            EXPECT_EQ(grid->settings.gridHeight, 250.0f);
            EXPECT_TRUE(grid->settings.bRippleEnabled);
            EXPECT_EQ(grid->settings.rippleAmplitude, 10.0f);
            EXPECT_EQ(grid->settings.rippleWaveLength, 100.0f);
            EXPECT_EQ(grid->settings.rippleDecayDistance, -1.0f);
            EXPECT_TRUE(grid->settings.bRipplePositiveOnly);
            EXPECT_NEAR(grid->settings.rippleTimeFactor, std::numbers::pi, 1e-6);
            EXPECT_TRUE(grid->settings.bThicknessBulgeEnabled);
            EXPECT_EQ(grid->settings.thicknessSineAmplitude, -0.5f);
            EXPECT_EQ(grid->getNavigator()->loopMode, 2);
        }
        // The two grids of a stage half a turn apart, as they advance alike.
        for (size_t k = 0; k < 4; k += 2) {
            const float apart =
                std::remainder(grids[k + 1]->settings.ripplePhase - grids[k]->settings.ripplePhase, 2.0f * PI);
            EXPECT_NEAR(std::abs(apart), PI, 1e-3f);
        }
        // The members by row of their knot; each column waits at one point beyond its side.
        int32_t seen = 0;
        for (NavGlueToGrid* glue : all<NavGlueToGrid>(peer)) {
            auto* grid = glue->grid.as<GridFormation>();
            const auto k = std::find(grids.begin(), grids.end(), grid) - grids.begin();
            ASSERT_LT(k, 4);
            GameObject* member = glue->getOwner();
            const char16_t* expected = glue->row == 4   ? u"Barrier5Type2"
                                       : glue->row == 3 ? u"Quobling"
                                       : glue->row == 0 ? u"UfoPilotZapper"
                                                        : u"Quoblin";
            EXPECT_EQ(member->getClass()->getReadableName(), UString(expected)) << glue->column << "," << glue->row;
            EXPECT_EQ(glue->influenceInterpolation, 3);
            EXPECT_EQ(glue->influenceRate, 0.5f);
            const float s = k % 2 == 0 ? -1.0f : 1.0f;
            const float t = float(glue->column) / 7.0f;
            NavCommand* entry = navigatorOf(member)->getPreviousCommand();
            ASSERT_NE(entry, nullptr);
            EXPECT_FLOAT_EQ(entry->position.x, s * 1.1f * hw);
            EXPECT_NEAR(entry->position.y, s * 1.15f * hh * (1.0f - 2.0f * t), 1e-3f);
            EXPECT_FLOAT_EQ(entry->angle, PI / 2.0f);
            ++seen;
        }
        EXPECT_EQ(seen, 160);
    }
}

TEST_F(Wave2GridSpinTest, TheGridsHoldOnceThenSwapEndsOfTheOvalForEver)
{
    const Use& use = USES[0];
    startProbe(Wave2GridSpinProbe::staticClass(), use.wave, use.repeatIndex, use.formation);
    // The oval's ends at zoom 1: 0.666 half widths (400) either side.
    const float end = float(0.666 * 400.0);
    const std::vector<GridFormation*> grids = all<GridFormation>(Peer::SERVER);
    ASSERT_EQ(grids.size(), 4u);
    const int32_t left = grids[0]->objectUID, right = grids[1]->objectUID;
    const auto at = [&](Peer peer, int32_t id) { return lookup<GridFormation>(peer, id)->position; };
    // Held 3 s at their ends, then on to the other end; a move takes 4 s (its rate is one of its
    // own progress, whatever part of the oval it covers).
    bench->step(20);
    EXPECT_NEAR(at(Peer::SERVER, left).x, -end, 1.0f);
    EXPECT_NEAR(at(Peer::SERVER, right).x, end, 1.0f);
    bench->step(48);
    for (Peer peer : bench->peers()) {
        EXPECT_NEAR(at(peer, left).x, end, 1.0f);
        EXPECT_NEAR(at(peer, right).x, -end, 1.0f);
        EXPECT_NEAR(at(peer, left).y, 0.0f, 1.0f);
    }
    // The first stage's first holds are gone (the second stage's wait in its queue); the moves
    // and the holds between them go round: home again 7 s later.
    EXPECT_EQ(all<NavOnPath>(Peer::SERVER).size(), 2u);
    bench->step(56);
    for (Peer peer : bench->peers()) {
        EXPECT_NEAR(at(peer, left).x, -end, 1.0f);
        EXPECT_NEAR(at(peer, right).x, end, 1.0f);
        EXPECT_EQ(all<NavPathSegment>(peer).size(), 8u);
        EXPECT_EQ(all<NavWait>(peer).size(), 8u);
    }
}

TEST(Wave2GridSpinCampaignTest, PlaysWavesEightAndOneHundredSixteenUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(8), Wave2GridSpin::staticClass());
    EXPECT_EQ(Campaign::findWaveClass(116), Wave2GridSpin::staticClass());
    EXPECT_EQ(Campaign::waveEntry(116).repeatIndex, 1);
    for (auto [id, name] :
         {std::pair{0x7971ca16u, u"RPCWave2GridSpinStart"}, std::pair{0xeabda2efu, u"RPCWave2GridSpinCreateWave"}}) {
        ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(id);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->getReadableName(), UString(name));
    }
}

} // namespace wave_2_grid_spin_test
