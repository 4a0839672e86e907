// The final ring on the enemy bench, played as global wave 118 on an 800 x 480 screen: the safe
// strip on the client only, the wandering anchor, the spinning radial grid, its 33 members each
// entering from the rim opposite its knot (four safeboxes in the middle circle), and the eleven
// fences that close the outer circle; every peer and a late joiner build alike without a draw of
// the wave's own.
#include "game/waves/safeboxes/WaveSafeboxFinal.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/hazards/Fence.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/safeboxes/SafeboxWaveBench.h"

#include <cmath>
#include <map>
#include <numbers>

namespace wave_safebox_final_test
{

using namespace safeboxwavetest;

class WaveSafeboxFinalProbe : public WaveSafeboxFinal
{
    ZEQ_DECLARE_CLASS();

public:
    void local_createWave() override
    {
        recordBuild([this] { WaveSafeboxFinal::local_createWave(); });
    }
};
ZEQ_REGISTER_CLASS(WaveSafeboxFinalProbe, WaveSafeboxFinal);

const char* const FORMATION_LINE = "Wave 118 (WaveSafeboxFinalProbe): 46 objects: 11 Fence, 1 GridFormation, 1 "
                                   "NavFollower, 29 Quobling, 4 Safebox";

struct WaveSafeboxFinalTest : SafeboxWaveTest {
    WaveSafeboxFinalTest()
    {
        saved = Wave::warningStripFactory;
        Wave::warningStripFactory = [this](const V3& at, float size, bool bSafe) -> ZeqBase* {
            NetRoleBase* current = NetRoleBase::current();
            EXPECT_FALSE(current && current->isServer()) << "the server shows no strip";
            EXPECT_EQ(at, V3(0.0f, 0.0f, 0.0f));
            EXPECT_TRUE(bSafe);
            stripSizes.push_back(size);
            return nullptr;
        };
    }
    ~WaveSafeboxFinalTest() override { Wave::warningStripFactory = saved; }

    Wave::WarningStripFactory saved;
    std::vector<float> stripSizes;
};

TEST_F(WaveSafeboxFinalTest, TheRingIsBuiltAlikeUnderItsSafeStripWithoutADraw)
{
    startWave(WaveSafeboxFinalProbe::staticClass(), 118, 0, FORMATION_LINE);
    // An eighth of the screen height, on the client alone.
    EXPECT_EQ(stripSizes, std::vector<float>{60.0f});
    EXPECT_EQ(waveDraws(), 0);
    constexpr float PI = std::numbers::pi_v<float>;
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        // The anchor wanders from the centre, dropping its placement and repeating its curve.
        NavFollower* anchor = all<NavFollower>(peer).at(0);
        Navigator* anchorNavigator = anchor->getNavigator();
        EXPECT_EQ(anchorNavigator->orientationMode, 0);
        const std::vector<NavCurveFollow*> wanders = all<NavCurveFollow>(peer);
        ASSERT_EQ(wanders.size(), 1u);
        EXPECT_EQ(wanders[0]->getOwner(), anchor);
        EXPECT_EQ(wanders[0]->speed, 25.0f);
        EXPECT_FALSE(wanders[0]->bTimeBased);
        EXPECT_EQ(std::vector<float>({wanders[0]->x1, wanders[0]->y1, wanders[0]->x2, wanders[0]->y2}),
                  std::vector<float>({-0.2f, 0.2f, 0.2f, -0.2f}));
        EXPECT_EQ(wanders[0]->tangentLength, 100.0f);

        // The ring: radial, 12 x 3 knots from radius 250 in to 150, breathing, turning round the
        // anchor.
        GridFormation* ring = all<GridFormation>(peer).at(0);
        EXPECT_TRUE(ring->settings.bRadialGrid);
        EXPECT_EQ(ring->settings.knotsX, 12);
        EXPECT_EQ(ring->settings.knotsY, 3);
        EXPECT_EQ(ring->settings.radialGridRadiusInner, 150.0f);
        EXPECT_EQ(ring->settings.radialGridRadiusOuter, 250.0f);
        EXPECT_FALSE(ring->settings.bColumnMajorHeadings);
        EXPECT_EQ(ring->settings.waveAmplitude, 25.0f);
        const std::vector<NavSpin*> spins = all<NavSpin>(peer);
        ASSERT_EQ(spins.size(), 1u);
        EXPECT_EQ(spins[0]->getOwner(), ring);
        EXPECT_EQ(spins[0]->spinRate, 0.5f);
        EXPECT_EQ(spins[0]->getParentObject(), anchor);

        // The members by knot: the middle circle's columns 0, 3, 6 and 9 hold the safeboxes.
        std::map<std::pair<int32_t, int32_t>, GameObject*> members;
        for (NavGlueToGrid* glue : all<NavGlueToGrid>(peer)) {
            const int32_t c = glue->column, r = glue->row;
            SCOPED_TRACE(testing::Message() << "knot " << c << "," << r);
            GameObject* member = glue->getOwner();
            members[{c, r}] = member;
            EXPECT_EQ(glue->grid.as<GridFormation>(), ring);
            EXPECT_EQ(glue->influenceInterpolation, 6);
            EXPECT_EQ(glue->influenceRate, 0.25f);
            const bool bSafebox = r == 1 && c % 3 == 0;
            EXPECT_EQ(member->getClass(), bSafebox ? Safebox::staticClass() : Quobling::staticClass());
            EXPECT_EQ(member->getParent(), enemyLayer(peer));
            if (!bSafebox) {
                EXPECT_EQ(navigatorOf(member)->orientationMode, 1);
            }
            // From the rim opposite its knot; the knot at angle 0 from the left edge at the
            // height of the centre.
            const V3 entry = navigatorOf(member)->getPreviousCommand()->position;
            const V3 knot = knotAtBuild(ring, c, r, 0.0f);
            EXPECT_TRUE(onRim(entry)) << entry.x << "," << entry.y;
            EXPECT_NEAR(std::remainder(std::atan2(entry.y, entry.x) - std::atan2(knot.y, knot.x) - PI, 2.0f * PI), 0.0f,
                        1e-4f);
            if (c == 0) {
                EXPECT_NEAR(entry.x, -RIM_X, 1e-3f) << "column 0 lies to the right of the centre";
                EXPECT_LT(std::abs(entry.y), 0.2f * RIM_Y);
            }
        }
        EXPECT_EQ(members.size(), 33u);

        // Ten fences between neighbours of the outer circle, then one from its first to its last.
        const std::vector<Fence*> fences = all<Fence>(peer);
        ASSERT_EQ(fences.size(), 11u);
        for (size_t j = 0; j < fences.size(); ++j) {
            SCOPED_TRACE(testing::Message() << "fence " << j);
            const bool bClosing = j == 10;
            const std::pair<int32_t, int32_t> a(bClosing ? 0 : int32_t(j), 0), b(bClosing ? 10 : int32_t(j) + 1, 0);
            EXPECT_EQ(fences[j]->endpointA.as<GameObject>(), members[a]);
            EXPECT_EQ(fences[j]->endpointB.as<GameObject>(), members[b]);
            EXPECT_EQ(fences[j]->endpointInset, 35.0f);
            EXPECT_EQ(fences[j]->onTime, 999.0);
            EXPECT_EQ(fences[j]->offTime, 1.0);
        }
    }
    expectSamePlaces<Enemy>();
    expectJoinerAgrees(FORMATION_LINE);
}

TEST(WaveSafeboxFinalCampaignTest, PlaysWaveOneHundredEighteenUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(118), WaveSafeboxFinal::staticClass());
    EXPECT_EQ(WaveSafeboxFinal::staticClass()->parent, Wave::staticClass());
    for (auto [id, name] : {std::pair{0xe8a353b6u, u"RPCWaveSafeboxFinalStart"},
                            std::pair{0x6222908fu, u"RPCWaveSafeboxFinalCreateWave"}}) {
        ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(id);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->getReadableName(), UString(name));
    }
    EXPECT_EQ(WaveSafeboxFinal().nameTextId, 1106);
}

} // namespace wave_safebox_final_test
