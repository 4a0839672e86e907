// The U on the enemy bench, played as global wave 60 through the start-wave switch on an 800 x 480
// screen at zoom 1: the formation every peer and a late joiner build alike without a shared draw of
// its own, the arms and their columns in their kinds (the barrier first on the left arm and last on
// the right, the outer columns' creatures waiting in eggs), six columns an arm spaced along it,
// and the bomb that waits above the view for ten seconds and then sinks into the middle.
#include "game/waves/columns/WaveMarchingU.h"

#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/hazards/Bomb.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "tests/game/waves/columns/ColumnWaveBench.h"

#include <cmath>
#include <numbers>

namespace wave_marching_u_test
{

using namespace columnwavetest;

COLUMN_WAVE_PROBE(WaveMarchingUProbe, WaveMarchingU);

const char* const FORMATION_LINE = "Wave 60 (WaveMarchingU): 107 objects: 16 Barrier5Type0, 1 Bomb, "
                                   "14 EggShellBonus, 2 EnemyQueueKeepN, 16 NavEnemy, 2 PathRunner, 22 Quoblin, "
                                   "14 QuoblinHeavy, 20 Quobling";
const char* const PROBE_LINE = "Wave 60 (WaveMarchingUProbe): 107 objects: 16 Barrier5Type0, 1 Bomb, "
                               "14 EggShellBonus, 2 EnemyQueueKeepN, 16 NavEnemy, 2 PathRunner, 22 Quoblin, "
                               "14 QuoblinHeavy, 20 Quobling";

constexpr float QUARTER = std::numbers::pi_v<float> / 2.0f;

using WaveMarchingUTest = ColumnWaveTest;

TEST_F(WaveMarchingUTest, PeersAndALateJoinerBuildTheSameUWithoutADrawOfItsOwn)
{
    startProbe(WaveMarchingUProbe::staticClass(), 60, PROBE_LINE);
    EXPECT_EQ(scriptDraws(), 0);
    expectJoinerAgrees(PROBE_LINE);
}

TEST_F(WaveMarchingUTest, EachArmRisesFromTheFootOfTheUWithEightColumnsInTheirKinds)
{
    startBench(60, FORMATION_LINE);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<PathRunner*> arms = all<PathRunner>(peer);
        const std::vector<EnemyQueueKeepN*> queues = all<EnemyQueueKeepN>(peer);
        const std::vector<NavEnemy*> leaders = exactly<NavEnemy>(peer);
        ASSERT_EQ(arms.size(), 2u);
        ASSERT_EQ(queues.size(), 2u);
        ASSERT_EQ(leaders.size(), 16u);
        for (int32_t s = 0; s < 2; ++s) {
            SCOPED_TRACE(s);
            const float g = s == 0 ? -1.0f : 1.0f;
            // From 25 beside the centre line at a quarter of 240 up to half of 400 out and 276 up.
            PathRunner* arm = arms[size_t(s)];
            EXPECT_EQ(arm->getParent(), backLayer(peer));
            EXPECT_EQ(arm->mode, 0);
            EXPECT_EQ(arm->rate, 0.0f);
            V3 foot, top, footTangent, topTangent;
            arm->path.getVertex(0, &foot, &footTangent);
            arm->path.getVertex(1, &top, &topTangent);
            EXPECT_EQ(foot, V3(25.0f * g, 60.0f, 0.0f));
            EXPECT_EQ(top, V3(200.0f * g, 276.0f, 0.0f));
            EXPECT_EQ(footTangent, V3(100.0f * g, 0.0f, 0.0f));
            EXPECT_EQ(topTangent, V3(0.0f, 100.0f, 0.0f));
            EXPECT_EQ(queues[size_t(s)]->numberN, 6);

            for (int32_t c = 0; c < 8; ++c) {
                SCOPED_TRACE(c);
                NavEnemy* leader = leaders[size_t(8 * s + c)];
                EXPECT_EQ(leader->getGroupLeader(), queues[size_t(s)]);
                const std::vector<NavCommand*> commands = queued(leader->getNavigator());
                ASSERT_EQ(commands.size(), 2u);
                for (NavCommand* command : commands) {
                    auto* place = dynamic_cast<NavOnPathSpaced*>(command);
                    ASSERT_NE(place, nullptr);
                    EXPECT_EQ(place->getRunner(), arm);
                    EXPECT_EQ(place->spacing, 1.0f / 6.0f);
                    EXPECT_EQ(place->influenceInterpolation, 6);
                    EXPECT_EQ(place->duration, 1.0);
                }
                if (c >= 6) {
                    // Held: still where a leader first stands, at the top of the arm.
                    auto* start = dynamic_cast<NavFixedPoint*>(leader->getNavigator()->getPreviousCommand());
                    ASSERT_NE(start, nullptr);
                    EXPECT_EQ(start->position, V3(200.0f * g, 276.0f, 0.0f));
                    EXPECT_EQ(start->angle, QUARTER);
                }

                std::vector<Enemy*> members;
                leader->forEachMember([&](Enemy* e) { members.push_back(e); });
                const int32_t n = c % 2 == 0 ? 4 : 5;
                ASSERT_EQ(members.size(), size_t(n));
                for (int32_t m = 0; m < n; ++m) {
                    SCOPED_TRACE(m);
                    Enemy* member = members[size_t(m)];
                    auto* place = dynamic_cast<NavFixedPoint*>(member->getNavigator()->getPreviousCommand());
                    ASSERT_NE(place, nullptr);
                    EXPECT_EQ(place->position, V3(0.0f, float(25 * (n - 1) - 50 * m), 0.0f));
                    EXPECT_EQ(place->getParentObject(), leader);
                    EXPECT_EQ(member->getNavigator()->orientationMode, 0);
                    // The barrier first on the left arm, last on the right.
                    if (m == (s == 0 ? 0 : n - 1)) {
                        auto* barrier = dynamic_cast<Barrier5Type0*>(member);
                        ASSERT_NE(barrier, nullptr);
                        EXPECT_TRUE(barrier->bOptional);
                        EXPECT_EQ(barrier->mount.bend, 0.0f);
                        EXPECT_NEAR(barrier->mount.rotationOffset, -QUARTER, 1e-3f) << "a 16-bit float";
                        continue;
                    }
                    if (c <= 2) {
                        EXPECT_EQ(member->getClass(), Quobling::staticClass());
                    } else if (c <= 5) {
                        auto* grown = dynamic_cast<Quoblin*>(member);
                        ASSERT_NE(grown, nullptr);
                        EXPECT_EQ(grown->getClass(), Quoblin::staticClass());
                        EXPECT_EQ(grown->bodyFrame, -m);
                        EXPECT_EQ(grown->lookMode, Quoblin::LOOK_RANDOM);
                    } else {
                        // An egg with a heavy creature in pilot dress, its roam waiting inside.
                        auto* egg = dynamic_cast<EggShellBonus*>(member);
                        ASSERT_NE(egg, nullptr);
                        EXPECT_NEAR(egg->scale.x, 0.6f, 1e-3f) << "a 16-bit float";
                        EXPECT_EQ(egg->floatingCoinType, 0);
                        auto* heavy = dynamic_cast<QuoblinHeavy*>(egg->getContents());
                        ASSERT_NE(heavy, nullptr);
                        EXPECT_TRUE(heavy->bIntangible);
                        EXPECT_EQ(heavy->faceStyle, 1);
                        EXPECT_EQ(heavy->bodyStyle, Quoblin::BODY_PILOT);
                        EXPECT_EQ(heavy->bodyFrame, -m);
                        EXPECT_EQ(heavy->lookMode, Quoblin::LOOK_RANDOM);
                        Navigator* navigator = heavy->getNavigator();
                        EXPECT_EQ(navigator->orientationMode, 1);
                        EXPECT_EQ(navigator->loopMode, 2);
                        const std::vector<NavCommand*> roams = queued(navigator);
                        ASSERT_EQ(roams.size(), 1u);
                        auto* roam = dynamic_cast<NavCurveFollow*>(roams[0]);
                        ASSERT_NE(roam, nullptr);
                        EXPECT_EQ(roam->speed, 100.0f);
                        EXPECT_EQ(V3(roam->x1, roam->y1, 0.0f), V3(-0.8f, 0.8f, 0.0f));
                        EXPECT_EQ(V3(roam->x2, roam->y2, 0.0f), V3(0.8f, -0.5f, 0.0f));
                        EXPECT_EQ(roam->tangentLength, 200.0f);
                    }
                }
            }
        }
    }
}

TEST_F(WaveMarchingUTest, SixColumnsAnArmStandASixthApartAndTheBombSinksAfterTenSeconds)
{
    startBench(60, FORMATION_LINE);
    const int32_t bombId = all<Bomb>(Peer::SERVER).at(0)->objectUID;
    // Three seconds on: the first six columns of each arm a sixth of the arm apart from its foot.
    bench->step(24);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<PathRunner*> arms = all<PathRunner>(peer);
        const std::vector<EnemyQueueKeepN*> queues = all<EnemyQueueKeepN>(peer);
        for (size_t s = 0; s < 2; ++s) {
            const std::vector<NavEnemy*> out = childrenOf<NavEnemy>(queues[s]);
            ASSERT_EQ(out.size(), 6u);
            for (int32_t i = 0; i < 6; ++i) {
                const V3 place = arms[s]->getPosition(float(i) / 6.0f, nullptr);
                EXPECT_NEAR(out[size_t(i)]->position.x, place.x, 2.0f) << s << " " << i;
                EXPECT_NEAR(out[size_t(i)]->position.y, place.y, 2.0f) << s << " " << i;
            }
        }
    }
    // The bomb, optional, waits 1.3 half heights up for 10 s ...
    bench->step(48);
    for (Peer peer : bench->peers()) {
        auto* bomb = lookup<Bomb>(peer, bombId);
        ASSERT_NE(bomb, nullptr);
        EXPECT_TRUE(bomb->bOptional);
        EXPECT_EQ(bomb->blastRadius, 250.0f);
        EXPECT_EQ(bomb->getParent(), enemyLayer(peer));
        EXPECT_NEAR(bomb->position.x, 0.0f, 1e-3f);
        EXPECT_NEAR(bomb->position.y, 312.0f, 1e-3f);
    }
    // ... then glides down for 8 s to half a half height below the centre and stays.
    bench->step(40);
    EXPECT_LT(lookup<Bomb>(Peer::SERVER, bombId)->position.y, 300.0f);
    EXPECT_GT(lookup<Bomb>(Peer::SERVER, bombId)->position.y, -100.0f);
    bench->step(48);
    for (Peer peer : bench->peers()) {
        auto* bomb = lookup<Bomb>(peer, bombId);
        ASSERT_NE(bomb, nullptr);
        EXPECT_NEAR(bomb->position.x, 0.0f, 1e-3f);
        EXPECT_NEAR(bomb->position.y, -120.0f, 1.0f);
    }
}

} // namespace wave_marching_u_test
