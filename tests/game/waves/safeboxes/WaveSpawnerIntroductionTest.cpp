// The spawner introduction on the enemy bench, played as global wave 11 on an 800 x 480 screen:
// the two grids swaying against each other, the optional spawner's descent, spin, delays and
// limits, its 120 members in three passes with their flights and holds; every peer and a late
// joiner build alike without a draw of the wave's own; and the spawner lets out 40, then the next
// 40 only once all of those are gone.
#include "game/waves/safeboxes/WaveSpawnerIntroduction.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/formations/Spawner.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/session/Campaign.h"
#include "game/waves/safeboxes/SafeboxWaveKit.h"
#include "tests/game/waves/safeboxes/SafeboxWaveBench.h"

#include <cmath>
#include <numbers>

namespace wave_spawner_introduction_test
{

using namespace safeboxwavetest;

class WaveSpawnerIntroductionProbe : public WaveSpawnerIntroduction
{
    ZEQ_DECLARE_CLASS();

public:
    void local_createWave() override
    {
        recordBuild([this] { WaveSpawnerIntroduction::local_createWave(); });
    }
};
ZEQ_REGISTER_CLASS(WaveSpawnerIntroductionProbe, WaveSpawnerIntroduction);

const char* const FORMATION_LINE =
    "Wave 11 (WaveSpawnerIntroductionProbe): 123 objects: 2 GridFormation, 60 Quoblin, 60 Quobling, 1 Spawner";

constexpr float PI = std::numbers::pi_v<float>;

using WaveSpawnerIntroductionTest = SafeboxWaveTest;

// The commands of class T (exactly) that move the owner, by id.
template <class T> std::vector<T*> commandsOf(SafeboxWaveTest& t, Peer peer, GameObject* owner)
{
    return t.exactly<T>(peer, owner);
}

TEST_F(WaveSpawnerIntroductionTest, TheGridsTheSpawnerAndItsThreePassesAreBuiltAlikeWithoutADraw)
{
    startWave(WaveSpawnerIntroductionProbe::staticClass(), 11, 0, FORMATION_LINE);
    EXPECT_EQ(waveDraws(), 0);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        // Two 5 x 4 grids at (-200, 50) and (200, 50), swaying half a turn apart.
        const std::vector<GridFormation*> grids = all<GridFormation>(peer);
        ASSERT_EQ(grids.size(), 2u);
        const V3 centres[2] = {V3(-200.0f, 50.0f, 0.0f), V3(200.0f, 50.0f, 0.0f)};
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(grids[k]->settings.knotsX, 5);
            EXPECT_EQ(grids[k]->settings.knotsY, 4);
            EXPECT_EQ(grids[k]->settings.gridWidth, 200.0f);
            EXPECT_EQ(grids[k]->settings.waveAmplitude, 25.0f);
            EXPECT_EQ(grids[k]->getNavigator()->getPreviousCommand()->position, centres[k]);
        }
        EXPECT_NEAR(std::abs(std::remainder(grids[1]->settings.wavePhase - grids[0]->settings.wavePhase, 2.0f * PI)),
                    PI, 2e-3f);

        // The spawner: optional, in the layer, releasing 40 before it waits for all to be gone.
        Spawner* spawner = all<Spawner>(peer).at(0);
        EXPECT_TRUE(spawner->bOptional);
        EXPECT_EQ(spawner->getParent(), enemyLayer(peer));
        EXPECT_EQ(spawner->refillThreshold, 0);
        EXPECT_EQ(spawner->releaseCount, 40);
        EXPECT_EQ(spawner->groupDelay, wavebuild::carriedDelay(0.6f));
        EXPECT_EQ(spawner->separationDelay, wavebuild::carriedDelay(0.1f));
        EXPECT_EQ(spawner->groupSize, 4);
        EXPECT_EQ(spawner->batchCount, 2);
        EXPECT_EQ(spawner->countHeld(), 120);
        // Down from above the top to the centre in 4 s, then spinning, its ramp set once queued.
        const std::vector<NavBezier*> descents = commandsOf<NavBezier>(*this, peer, spawner);
        ASSERT_EQ(descents.size(), 1u);
        EXPECT_EQ(descents[0]->speed, 0.25f);
        V3 top, centre;
        descents[0]->curve.getVertex(0, &top, nullptr);
        descents[0]->curve.getVertex(1, &centre, nullptr);
        EXPECT_EQ(top, V3(0.0f, 276.0f, 0.0f));
        EXPECT_EQ(centre, V3(0.0f, 0.0f, 0.0f));
        const std::vector<NavSpin*> spins = all<NavSpin>(peer);
        ASSERT_EQ(spins.size(), 1u);
        EXPECT_EQ(spins[0]->getOwner(), spawner);
        EXPECT_EQ(spins[0]->spinRate, 1.0f);
        EXPECT_EQ(spins[0]->influenceInterpolation, 1);
        EXPECT_EQ(spins[0]->influenceRate, 0.5f);

        // The members in the order made: pass, column step, row, grid.
        std::vector<Enemy*> members;
        for (Enemy* e : all<Enemy>(peer))
            if (dynamic_cast<Quoblin*>(e) || dynamic_cast<Quobling*>(e)) members.push_back(e);
        ASSERT_EQ(members.size(), 120u);
        for (size_t n = 0; n < members.size(); ++n) {
            const int32_t f = -4 + 8 * int32_t(n / 40), d = int32_t(n % 40) / 8, r = int32_t(n % 8) / 2,
                          k = int32_t(n % 2);
            const int32_t m = k == 0 ? d : 4 - d;
            SCOPED_TRACE(testing::Message() << "member " << n);
            Enemy* member = members[n];
            EXPECT_EQ(member->getParent(), spawner->getHoldQueue());
            if ((r + d) % 2 == 0) {
                auto* grown = dynamic_cast<Quoblin*>(member);
                ASSERT_NE(grown, nullptr);
                EXPECT_EQ(grown->getClass(), Quoblin::staticClass());
                EXPECT_EQ(grown->bodyFrame, f);
                EXPECT_EQ(grown->lookMode, Quoblin::LOOK_RANDOM);
            } else {
                EXPECT_EQ(member->getClass(), Quobling::staticClass());
            }
            EXPECT_EQ(member->getNavigator()->orientationMode, 5);
            // Half a curve from the spawner towards the knot, then onto the knot in 0.5 s.
            const V3 offset = knotAtBuild(grids[size_t(k)], m, r, float(k) * 3.1415927f);
            const V3 knot(offset.x + centres[k].x, offset.y + centres[k].y, 0.0f);
            const std::vector<NavBezier*> flights = commandsOf<NavBezier>(*this, peer, member);
            ASSERT_EQ(flights.size(), 1u);
            EXPECT_EQ(flights[0]->speed, 1.0f);
            EXPECT_EQ(flights[0]->duration, 0.5);
            V3 from, fromTangent, to, toTangent;
            flights[0]->curve.getVertex(0, &from, &fromTangent);
            flights[0]->curve.getVertex(1, &to, &toTangent);
            EXPECT_EQ(from, V3(0.0f, 0.0f, 0.0f));
            EXPECT_NEAR(to.x, knot.x, 1e-3f);
            EXPECT_NEAR(to.y, knot.y, 1e-3f);
            EXPECT_NEAR(std::atan2(fromTangent.y, fromTangent.x), std::atan2(knot.y, knot.x), 1e-4f);
            EXPECT_NEAR(std::hypot(fromTangent.x, fromTangent.y), 100.0f, 1e-3f);
            EXPECT_EQ(toTangent, V3(0.0f, 100.0f, 0.0f));
            const std::vector<NavGlueToGrid*> holds = commandsOf<NavGlueToGrid>(*this, peer, member);
            ASSERT_EQ(holds.size(), 1u);
            EXPECT_EQ(holds[0]->grid.as<GridFormation>(), grids[size_t(k)]);
            EXPECT_EQ(holds[0]->column, m);
            EXPECT_EQ(holds[0]->row, r);
            EXPECT_EQ(holds[0]->influenceInterpolation, 2);
            EXPECT_EQ(holds[0]->influenceRate, 2.0f);
        }
    }
    expectJoinerAgrees(FORMATION_LINE);
}

TEST_F(WaveSpawnerIntroductionTest, TheSpawnerLetsOutFortyThenTheNextFortyOnlyWhenAllAreGone)
{
    startWave(WaveSpawnerIntroductionProbe::staticClass(), 11, 0, FORMATION_LINE, NetRole::GAME_LOCAL);
    Spawner* spawner = all<Spawner>(Peer::SERVER).at(0);
    // The first pass, all of it: four seconds, then five groups of four batches of two.
    ASSERT_TRUE(bench->stepUntil([&] { return spawner->countHeld() == 80; }, 12.0));
    bench->step(24);
    EXPECT_EQ(spawner->countHeld(), 80) << "nothing more while any of the first pass lives";
    std::vector<Enemy*> out;
    for (Enemy* e : all<Enemy>(Peer::SERVER))
        if ((dynamic_cast<Quoblin*>(e) || dynamic_cast<Quobling*>(e)) && e->getParent() != spawner->getHoldQueue())
            out.push_back(e);
    ASSERT_EQ(out.size(), 40u);
    for (Enemy* e : out) {
        const int32_t id = e->objectUID;
        if (Enemy* alive = lookup<Enemy>(Peer::SERVER, id)) bench->damage(alive, nullptr, 1000000, alive->position);
    }
    // All gone: the second pass comes, forty more.
    ASSERT_TRUE(bench->stepUntil([&] { return spawner->countHeld() == 40; }, 12.0));
    bench->step(24);
    EXPECT_EQ(spawner->countHeld(), 40);
}

TEST(WaveSpawnerIntroductionCampaignTest, PlaysWaveElevenUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(11), WaveSpawnerIntroduction::staticClass());
    EXPECT_EQ(WaveSpawnerIntroduction::staticClass()->parent, Wave::staticClass());
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0x0177eeffu);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWaveSpawnerIntroductionCreateWave"));
    EXPECT_EQ(WaveSpawnerIntroduction().nameTextId, 1110);
}

} // namespace wave_spawner_introduction_test
