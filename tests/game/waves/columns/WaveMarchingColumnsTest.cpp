// The march on the enemy bench, played as global wave 28 through the start-wave switch on an
// 800 x 480 screen at zoom 1: the turned camera and the danger strip on the client only, the
// formation every peer and a late joiner build alike without a shared draw of its own, the ranks
// across the marching line in their kinds, and four ranks out at a time that close up when the
// front rank falls.
#include "game/waves/columns/WaveMarchingColumns.h"

#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "tests/game/waves/columns/ColumnWaveBench.h"

#include <cmath>
#include <numbers>

namespace wave_marching_columns_test
{

using namespace columnwavetest;

COLUMN_WAVE_PROBE(WaveMarchingColumnsProbe, WaveMarchingColumns);

const char* const FORMATION_LINE = "Wave 28 (WaveMarchingColumns): 99 objects: 8 Barrier5Type0, 8 Barrier5Type1, "
                                   "8 Barrier5Type2, 1 EnemyQueueKeepN, 13 NavEnemy, 1 PathRunner, 36 Quoblin, "
                                   "18 Quobling, 6 UfoPilotZapper";
const char* const PROBE_LINE = "Wave 28 (WaveMarchingColumnsProbe): 99 objects: 8 Barrier5Type0, 8 Barrier5Type1, "
                               "8 Barrier5Type2, 1 EnemyQueueKeepN, 13 NavEnemy, 1 PathRunner, 36 Quoblin, "
                               "18 Quobling, 6 UfoPilotZapper";

constexpr float PI = std::numbers::pi_v<float>;

struct Strip {
    bool bServer;
    V3 at;
    float size;
    bool bSafe;
};

struct WaveMarchingColumnsTest : ColumnWaveTest {
    WaveMarchingColumnsTest()
    {
        saved = Wave::warningStripFactory;
        Wave::warningStripFactory = [this](const V3& at, float size, bool bSafe) -> ZeqBase* {
            NetRoleBase* current = NetRoleBase::current();
            strips.push_back(Strip{current && current->isServer(), at, size, bSafe});
            return nullptr;
        };
    }
    ~WaveMarchingColumnsTest() override { Wave::warningStripFactory = saved; }

    // The leaders out of the queue, front to back.
    std::vector<NavEnemy*> marching(Peer peer) const { return childrenOf<NavEnemy>(all<EnemyQueueKeepN>(peer).at(0)); }

    Wave::WarningStripFactory saved;
    std::vector<Strip> strips;
};

TEST_F(WaveMarchingColumnsTest, TurnsTheCameraMarksTheDangerOnTheClientAndBuildsAlikeWithoutADraw)
{
    startProbe(WaveMarchingColumnsProbe::staticClass(), 28, PROBE_LINE);
    // 0.75 half screen widths left of the centre, 0.8 half screen heights in size.
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_FALSE(strips[0].bServer);
    EXPECT_EQ(strips[0].at, V3(-300.0f, 0.0f, 0.0f));
    EXPECT_EQ(strips[0].size, 192.0f);
    EXPECT_FALSE(strips[0].bSafe);
    for (Peer peer : bench->peers()) {
        EXPECT_EQ(gc(peer)->currentWave->heading, PI);
        EXPECT_NEAR(std::cos(gc(peer)->heading.value), -1.0f, 1e-5f) << "the camera turned to it";
    }
    EXPECT_EQ(scriptDraws(), 0);
    expectJoinerAgrees(PROBE_LINE);
}

TEST_F(WaveMarchingColumnsTest, ThirteenRanksStandAcrossTheMarchingLineInTheirKinds)
{
    startBench(28, FORMATION_LINE);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        // The line: from 0.25 to 1.1 half widths of 400 left of the centre, tangents a fifth of one.
        PathRunner* line = all<PathRunner>(peer).at(0);
        EXPECT_EQ(line->getParent(), backLayer(peer));
        EXPECT_EQ(line->mode, 0);
        EXPECT_EQ(line->rate, 0.0f);
        EXPECT_FALSE(line->bLoop);
        V3 front, back, frontTangent, backTangent;
        line->path.getVertex(0, &front, &frontTangent);
        line->path.getVertex(1, &back, &backTangent);
        EXPECT_EQ(front, V3(-100.0f, 0.0f, 0.0f));
        EXPECT_EQ(back, V3(-440.0f, 0.0f, 0.0f));
        EXPECT_EQ(frontTangent, V3(-80.0f, 0.0f, 0.0f));
        EXPECT_EQ(backTangent, V3(-80.0f, 0.0f, 0.0f));
        EXPECT_EQ(all<EnemyQueueKeepN>(peer).at(0)->numberN, 4);

        const std::vector<NavEnemy*> leaders = exactly<NavEnemy>(peer);
        ASSERT_EQ(leaders.size(), 13u);
        for (int32_t k = 0; k < 13; ++k) {
            SCOPED_TRACE(k);
            NavEnemy* leader = leaders[size_t(k)];
            // Two alike place-takings of a second each, eased in (kind 6).
            const std::vector<NavCommand*> commands = queued(leader->getNavigator());
            ASSERT_EQ(commands.size(), 2u);
            for (NavCommand* command : commands) {
                auto* place = dynamic_cast<NavOnPathSpaced*>(command);
                ASSERT_NE(place, nullptr);
                EXPECT_EQ(place->getRunner(), line);
                EXPECT_EQ(place->baseOffset, 0.0f);
                EXPECT_EQ(place->spacing, 0.25f);
                EXPECT_EQ(place->influenceInterpolation, 6);
                EXPECT_EQ(place->influenceRate, 1.0f);
                EXPECT_EQ(place->duration, 1.0);
            }
            // The ranks still held wait where a leader first stands: the back of the line, facing
            // back along it.
            if (k >= 4) {
                EXPECT_EQ(leader->getNavigator()->loopMode, 2);
                auto* start = dynamic_cast<NavFixedPoint*>(leader->getNavigator()->getPreviousCommand());
                ASSERT_NE(start, nullptr);
                EXPECT_EQ(start->position, V3(-440.0f, 0.0f, 0.0f));
                EXPECT_EQ(start->angle, -PI);
            }

            // Six or seven members 60 apart across the line, centred on the leader.
            std::vector<Enemy*> members;
            leader->forEachMember([&](Enemy* e) { members.push_back(e); });
            const int32_t n = k % 2 == 0 ? 6 : 7;
            ASSERT_EQ(members.size(), size_t(n));
            for (int32_t m = 0; m < n; ++m) {
                SCOPED_TRACE(m);
                Enemy* member = members[size_t(m)];
                Navigator* navigator = member->getNavigator();
                EXPECT_EQ(navigator->orientationMode, 0);
                auto* place = dynamic_cast<NavFixedPoint*>(navigator->getPreviousCommand());
                ASSERT_NE(place, nullptr);
                EXPECT_EQ(place->position, V3(0.0f, float(30 * (n - 1) - 60 * m), 0.0f));
                EXPECT_EQ(place->getParentObject(), leader);
                if (k == 12) {
                    EXPECT_EQ(member->getClass(), UfoPilotZapper::staticClass());
                } else if (k % 2 == 0) {
                    auto* grown = dynamic_cast<Quoblin*>(member);
                    ASSERT_NE(grown, nullptr);
                    EXPECT_EQ(grown->getClass(), Quoblin::staticClass());
                    EXPECT_EQ(grown->bodyFrame, 17 * k);
                    EXPECT_EQ(grown->lookMode, Quoblin::LOOK_AT_PLAYER);
                } else if (m % 2 == 1) {
                    EXPECT_EQ(member->getClass(), Quobling::staticClass());
                } else {
                    // Tougher barriers further down the queue, bent a quarter turn, optional.
                    const ClassRecord* kinds[3] = {Barrier5Type0::staticClass(), Barrier5Type1::staticClass(),
                                                   Barrier5Type2::staticClass()};
                    EXPECT_EQ(member->getClass(), kinds[k <= 4 ? 0 : k <= 8 ? 1 : 2]);
                    auto* barrier = dynamic_cast<Barrier5*>(member);
                    ASSERT_NE(barrier, nullptr);
                    EXPECT_TRUE(barrier->bOptional);
                    EXPECT_NEAR(barrier->mount.bend, PI / 4.0f, 1e-3f) << "a 16-bit float";
                    EXPECT_EQ(barrier->mount.rotationOffset, 0.0f);
                    EXPECT_EQ(barrier->mount.parentObject.get(), nullptr);
                }
            }
        }
        // Body frames 0, 34, 68, 102, 136 and 170 on the even ranks.
        std::vector<int32_t> frames;
        for (Quoblin* grown : exactly<Quoblin>(peer))
            if (frames.empty() || frames.back() != grown->bodyFrame) frames.push_back(grown->bodyFrame);
        EXPECT_EQ(frames, (std::vector<int32_t>{0, 34, 68, 102, 136, 170}));
    }
}

TEST_F(WaveMarchingColumnsTest, FourRanksMarchAQuarterOfTheLineApartAndCloseUpWhenTheFrontRankFalls)
{
    startBench(28, FORMATION_LINE);
    const std::vector<NavEnemy*> leaders = exactly<NavEnemy>(Peer::SERVER);
    ASSERT_EQ(leaders.size(), 13u);
    // Each out leader on the line at a quarter of it per leader ahead (within a little easing).
    auto expectSpaced = [&](int32_t firstRank) {
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            PathRunner* line = all<PathRunner>(peer).at(0);
            const std::vector<NavEnemy*> out = marching(peer);
            ASSERT_EQ(out.size(), 4u);
            for (int32_t i = 0; i < 4; ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(out[size_t(i)]->objectUID, leaders[size_t(firstRank + i)]->objectUID);
                const V3 place = line->getPosition(0.25f * float(i), nullptr);
                EXPECT_NEAR(out[size_t(i)]->position.x, place.x, 2.0f);
                EXPECT_NEAR(out[size_t(i)]->position.y, place.y, 2.0f);
            }
        }
    };
    bench->step(24);
    expectSpaced(0);
    EXPECT_NEAR(marching(Peer::SERVER)[0]->position.x, -100.0f, 2.0f);

    // The front rank falls: its leader goes, the fifth rank joins at the back and the rest step up.
    std::vector<Enemy*> front;
    leaders[0]->forEachMember([&](Enemy* e) { front.push_back(e); });
    ASSERT_EQ(front.size(), 6u);
    killOnServer(front);
    ASSERT_TRUE(bench->stepUntil(
        [&] {
            const std::vector<NavEnemy*> out = marching(Peer::CLIENT);
            return out.size() == 4u && out.back()->objectUID == leaders[4]->objectUID;
        },
        3.0));
    bench->step(24);
    expectSpaced(1);
}

} // namespace wave_marching_columns_test
