// The spawner crossing on the enemy bench, played as global wave 66 on an 800 x 480 screen: the
// wave draws exactly five words per spawner, in the order angle, distance, group delay and the two
// heavy creatures' body frames, and every value drawn lands where it belongs (the chord's ends on
// the rim, crossing right to left and back by turns, the group delay as the construct call carries
// it); only the release queue is in a layer; every peer and a late joiner build alike. The chord's
// ends lie on the rim for any angle and distance the draws can give, near the corners too.
#include "game/waves/safeboxes/WaveSpawnerCrossing.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/Spawner.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/obstacles/EggShell.h"
#include "game/session/Campaign.h"
#include "game/waves/safeboxes/SafeboxWaveKit.h"
#include "tests/game/waves/safeboxes/SafeboxWaveBench.h"

#include <cmath>

namespace wave_spawner_crossing_test
{

using namespace safeboxwavetest;

class WaveSpawnerCrossingProbe : public WaveSpawnerCrossing
{
    ZEQ_DECLARE_CLASS();

public:
    void local_createWave() override
    {
        recordBuild([this] { WaveSpawnerCrossing::local_createWave(); });
    }
};
ZEQ_REGISTER_CLASS(WaveSpawnerCrossingProbe, WaveSpawnerCrossing);

const char* const FORMATION_LINE = "Wave 66 (WaveSpawnerCrossingProbe): 113 objects: 32 EggShellBonus, 1 "
                                   "EnemyQueueTimed, 32 QuoblinHeavy, 32 Quobling, 16 Spawner";

FloatRect rim()
{
    FloatRect r;
    r.left = -RIM_X;
    r.top = RIM_Y;
    r.right = RIM_X;
    r.bottom = -RIM_Y;
    return r;
}

// What one spawner drew, replayed from the generator as it was before the build.
struct Drawn {
    float angle, distance;
    double groupDelay;
    int32_t frames[2];
};
std::vector<Drawn> replay(NetRandom random)
{
    std::vector<Drawn> drawn;
    for (int32_t i = 0; i < 16; ++i) {
        Drawn d{};
        d.angle = random.getF(1.5707963f) + 0.7853982f;
        d.distance = random.getF(180.0f);
        d.groupDelay = wavebuild::carriedDelay(0.5f + random.getF(0.5f));
        for (int32_t& frame : d.frames) {
            // The egg shell's angle, the heavy creature's rare drop and flap phase, then its frame.
            for (int32_t w = 0; w < DRAWS_PER_EGG_SHELL + DRAWS_PER_GROWN_CREATURE; ++w)
                random.next();
            frame = static_cast<int32_t>(random.getI(48));
        }
        drawn.push_back(d);
    }
    return drawn;
}

using WaveSpawnerCrossingTest = SafeboxWaveTest;

TEST_F(WaveSpawnerCrossingTest, EachSpawnerDrawsItsChordDelayAndFramesInOrderAlikeOnEveryPeer)
{
    startWave(WaveSpawnerCrossingProbe::staticClass(), 66, 0, FORMATION_LINE);
    EXPECT_EQ(waveDraws(), 80);
    std::vector<Drawn> drawn;
    bench->game->on(Peer::SERVER,
                    [&] { drawShared(role(Peer::SERVER), [&] { drawn = replay(builds().begin()->second.before); }); });
    ASSERT_EQ(drawn.size(), 16u);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        // Only the release queue is in a layer; it holds the spawners, they hold the rest.
        const std::vector<Enemy*> placed = childrenOf<Enemy>(enemyLayer(peer));
        ASSERT_EQ(placed.size(), 1u);
        auto* releases = dynamic_cast<EnemyQueueTimed*>(placed[0]);
        ASSERT_NE(releases, nullptr);
        EXPECT_EQ(releases->separationDelayMin, 3.0);
        EXPECT_EQ(releases->separationDelayMax, 3.0);
        EXPECT_EQ(releases->batchCount, 1);

        const std::vector<Spawner*> spawners = all<Spawner>(peer);
        const std::vector<EggShell*> eggs = all<EggShell>(peer);
        ASSERT_EQ(spawners.size(), 16u);
        ASSERT_EQ(eggs.size(), 32u);
        for (size_t i = 0; i < spawners.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "spawner " << i);
            Spawner* spawner = spawners[i];
            const Drawn& d = drawn[i];
            EXPECT_EQ(spawner->groupDelay, d.groupDelay);
            EXPECT_GE(spawner->groupDelay, 0.5);
            EXPECT_LE(spawner->groupDelay, 1.0);
            EXPECT_EQ(spawner->separationDelay, 1.0);
            EXPECT_EQ(spawner->groupSize, 1);
            EXPECT_EQ(spawner->batchCount, 1);
            if (i > 0) {
                EXPECT_EQ(spawner->countHeld(), 4) << "not out yet, its four contents held";
            }
            // Along its chord, at right angles to the drawn direction, right to left and back.
            const WaveSpawnerCrossing::Chord chord = WaveSpawnerCrossing::chord(d.angle, d.distance, rim());
            const V3 from = spawner->getNavigator()->getPreviousCommand()->position;
            EXPECT_EQ(from, i % 2 == 0 ? chord.behind : chord.ahead);
            std::vector<NavGoto*> crossing;
            for (NavGoto* g : all<NavGoto>(peer))
                if (g->getOwner() == spawner) crossing.push_back(g);
            ASSERT_EQ(crossing.size(), 1u);
            EXPECT_EQ(crossing[0]->to, i % 2 == 0 ? chord.ahead : chord.behind);
            EXPECT_EQ(crossing[0]->speed, 100.0f);
            EXPECT_TRUE(i % 2 == 0 ? from.x > crossing[0]->to.x : from.x < crossing[0]->to.x);
            EXPECT_TRUE(onRim(from) && onRim(crossing[0]->to));
            // The two eggs' heavy creatures, their frames drawn as they were made.
            for (int32_t e = 0; e < 2; ++e) {
                auto* heavy = dynamic_cast<QuoblinHeavy*>(eggs[2 * i + size_t(e)]->getContents());
                ASSERT_NE(heavy, nullptr);
                EXPECT_EQ(heavy->bodyFrame, d.frames[e]);
                EXPECT_EQ(heavy->bodyStyle, Quoblin::BODY_PILOT);
                EXPECT_EQ(heavy->getNavigator()->loopMode, 2);
                EXPECT_EQ(heavy->getNavigator()->orientationMode, 1);
            }
        }
    }
    expectJoinerAgrees(FORMATION_LINE);
}

TEST(WaveSpawnerCrossingChordTest, BothEndsLieOnTheRimAtRightAnglesToTheDrawnDirection)
{
    struct Case {
        float angle, distance;
    };
    // The extremes of the draws: the angle's ends (near the corners' diagonals), no distance and
    // the longest.
    const Case cases[] = {{0.7853982f, 0.0f},   {0.7853982f, 180.0f},  {2.3561945f, 180.0f},  {1.5707964f, 0.0f},
                          {1.5707964f, 180.0f}, {2.3561943f, 179.99f}, {0.7853982f, 179.99f}, {1.2f, 90.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.distance);
        const WaveSpawnerCrossing::Chord chord = WaveSpawnerCrossing::chord(c.angle, c.distance, rim());
        EXPECT_TRUE(onRim(chord.ahead, 0.05f)) << chord.ahead.x << "," << chord.ahead.y;
        EXPECT_TRUE(onRim(chord.behind, 0.05f)) << chord.behind.x << "," << chord.behind.y;
        // Ahead on the left-hand part, behind on the right-hand part, the line through both at
        // right angles to the direction drawn.
        EXPECT_LT(chord.ahead.x, chord.behind.x);
        const float dx = chord.ahead.x - chord.behind.x, dy = chord.ahead.y - chord.behind.y;
        EXPECT_NEAR((dx * std::cos(c.angle) + dy * std::sin(c.angle)) / std::hypot(dx, dy), 0.0f, 1e-4f);
    }
}

TEST(WaveSpawnerCrossingCampaignTest, PlaysWaveSixtySixUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(66), WaveSpawnerCrossing::staticClass());
    EXPECT_EQ(WaveSpawnerCrossing::staticClass()->parent, Wave::staticClass());
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0x9e244365u);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWaveSpawnerCrossingCreateWave"));
    EXPECT_EQ(WaveSpawnerCrossing().nameTextId, 1109);
}

} // namespace wave_spawner_crossing_test
