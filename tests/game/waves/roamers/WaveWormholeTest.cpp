// The wormhole on the enemy bench, played as global wave 68 through the start-wave switch at zoom 1:
// the title and the safe-zone marker (on the client only, sized by the screen alone), the formation
// every peer and a late joiner build alike, the ring and its wandering centre, the members on
// their knots with a queue each, entering from the side of the view opposite their knot, the
// creatures' own draws the only ones, and the wave ending with the creatures.
#include "game/waves/roamers/WaveWormhole.h"

#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "tests/game/waves/roamers/RoamerWaveBench.h"

#include <cmath>
#include <numbers>

namespace wave_wormhole_test
{

using namespace roamerwavetest;

constexpr float PI = std::numbers::pi_v<float>;
const char* const FORMATION_LINE = "Wave 68 (WaveWormhole): 160 objects: 16 Barrier5Type2, 79 EnemyQueueKeepN, "
                                   "1 GridFormation, 1 NavFollower, 32 Quoblin, 31 Quobling";

// A marker the wave asked for, and whether the server's role made it.
struct Marker {
    bool bServer;
    V3 at;
    float size;
    bool bSafe;
};

struct WaveWormholeTest : RoamerWaveTest {
    WaveWormholeTest()
    {
        saved = Wave::warningStripFactory;
        Wave::warningStripFactory = [this](const V3& at, float size, bool bSafe) -> ZeqBase* {
            NetRoleBase* current = NetRoleBase::current();
            markers.push_back(Marker{current && current->isServer(), at, size, bSafe});
            return nullptr;
        };
    }
    ~WaveWormholeTest() override { Wave::warningStripFactory = saved; }

    // Each queue's member, by the queues' order (held, or let out as the queue's child).
    std::vector<Enemy*> members(Peer peer)
    {
        std::vector<Enemy*> found;
        for (EnemyQueueKeepN* queue : all<EnemyQueueKeepN>(peer)) {
            Enemy* member = nullptr;
            queue->forEachMember([&](Enemy* e) { member = e; });
            queue->forEachHeldObject([&](ZeqBase* o) { member = dynamic_cast<Enemy*>(o); });
            found.push_back(member);
        }
        return found;
    }

    Wave::WarningStripFactory saved;
    std::vector<Marker> markers;
};

TEST_F(WaveWormholeTest, TheSafeZoneShowsOnTheClientSizedByTheScreenAndPeersBuildAlike)
{
    struct Screen {
        int32_t width, height;
        float radius;
    };
    for (const Screen& screen : {Screen{800, 480, 60.0f}, Screen{1024, 600, 75.0f}}) {
        SCOPED_TRACE(screen.height);
        bench.reset();
        markers.clear();
        const int before = logged(FORMATION_LINE);
        makeBench(68, screen.width, screen.height, NetRole::GAME_LAN);
        EXPECT_EQ(titleAtStart(), UString(u"Wormhole"));
        ASSERT_TRUE(bench->stepUntil([&] { return logged(FORMATION_LINE) == before + 2; }, 20.0)) << formationLines();
        ASSERT_EQ(markers.size(), 1u);
        EXPECT_FALSE(markers[0].bServer);
        EXPECT_EQ(markers[0].at, V3());
        EXPECT_EQ(markers[0].size, screen.radius);
        EXPECT_TRUE(markers[0].bSafe);
        expectLateJoinerAgrees(FORMATION_LINE);
    }
}

TEST_F(WaveWormholeTest, MembersWaitOppositeTheirKnotsOnTheGrownViewEachInAQueueOfItsOwn)
{
    startBench(68, FORMATION_LINE);
    // The creatures' construct calls draw (two a grown one, in creation order); the wave itself
    // draws nothing, so the centre's first wander takes the two numbers after theirs (y, then x).
    V3 firstTarget;
    drawAhead([&](NetRandom& random) {
        for (int32_t n = 0; n < 32; ++n)
            grownCreatureDraws(random);
        const float y = -0.2f + random.getF(0.4f);
        const float x = -0.2f + random.getF(0.4f);
        firstTarget = V3(x * 400.0f, y * 240.0f, 0.0f);
    });
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        // The centre: placed in the middle, wandering for ever within 0.2 half sizes of it.
        const std::vector<NavFollower*> centres = all<NavFollower>(peer);
        ASSERT_EQ(centres.size(), 1u);
        NavFollower* centre = centres[0];
        Navigator* centreNavigator = centre->getNavigator();
        EXPECT_EQ(centreNavigator->loopMode, 2);
        EXPECT_EQ(centreNavigator->orientationMode, 0);
        auto* middle = dynamic_cast<NavFixedPoint*>(centreNavigator->getPreviousCommand());
        ASSERT_NE(middle, nullptr);
        EXPECT_EQ(middle->position, V3());
        const auto wanders = commandsByOwner<NavCurveFollow>(peer)[centre];
        ASSERT_EQ(wanders.size(), 1u);
        EXPECT_EQ(wanders[0]->speed, 25.0f);
        EXPECT_EQ(wanders[0]->tangentLength, 100.0f);
        EXPECT_EQ(V3(wanders[0]->x1, wanders[0]->y1, 0.0f), V3(-0.2f, 0.2f, 0.0f));
        EXPECT_EQ(V3(wanders[0]->x2, wanders[0]->y2, 0.0f), V3(0.2f, -0.2f, 0.0f));
        ASSERT_EQ(wanders[0]->curve.segmentCount(), 1) << "under way";
        V3 target;
        wanders[0]->curve.getVertex(1, &target, nullptr);
        EXPECT_EQ(target, firstTarget);

        // The ring: 32 x 4 knots between radii 150 and 300, breathing, spinning about the centre.
        const std::vector<GridFormation*> grids = all<GridFormation>(peer);
        ASSERT_EQ(grids.size(), 1u);
        GridFormation* ring = grids[0];
        const EditorGridSettings& s = ring->settings;
        EXPECT_EQ(s.knotsX, 32);
        EXPECT_EQ(s.knotsY, 4);
        EXPECT_EQ(s.gridWidth, 600.0f);
        EXPECT_EQ(s.gridHeight, 200.0f);
        EXPECT_TRUE(s.bRadialGrid);
        EXPECT_EQ(s.radialGridRadiusInner, 150.0f);
        EXPECT_EQ(s.radialGridRadiusOuter, 300.0f);
        EXPECT_FALSE(s.bColumnMajorHeadings);
        EXPECT_FALSE(s.bInvertHeadings);
        EXPECT_TRUE(s.bWaveEnabled);
        EXPECT_EQ(s.waveAmplitude, 25.0f);
        EXPECT_EQ(s.waveCycles1, 0.0f);
        EXPECT_EQ(s.waveCycles2, PI);
        EXPECT_EQ(s.waveTimeFactor, 1.5707963705062866);
        for (float corner : s.waveIntensity)
            EXPECT_EQ(corner, 1.0f);
        const auto spins = commandsByOwner<NavSpin>(peer)[ring];
        ASSERT_EQ(spins.size(), 1u);
        EXPECT_EQ(spins[0]->spinRate, 0.5f);
        EXPECT_EQ(spins[0]->getParentObject(), centre);

        // The members, column by column: rows 0, 2 and 3 on the even columns, row 1 on all 31.
        const std::vector<Enemy*> found = members(peer);
        ASSERT_EQ(found.size(), 79u);
        auto glues = commandsByOwner<NavGlueToGrid>(peer);
        int32_t c = 0, r = 0;
        const auto advance = [&] {
            do {
                if (++r == 4) {
                    r = 0;
                    ++c;
                }
            } while (!WaveWormhole::holdsMember(c, r));
        };
        int32_t perRow[4] = {0, 0, 0, 0};
        for (size_t k = 0; k < found.size(); ++k, advance()) {
            SCOPED_TRACE(testing::Message() << "column " << c << " row " << r);
            Enemy* member = found[k];
            ASSERT_NE(member, nullptr);
            ++perRow[r];
            const std::vector<NavGlueToGrid*>& glue = glues[member];
            ASSERT_EQ(glue.size(), 1u);
            EXPECT_EQ(glue[0]->grid.get(), ring);
            EXPECT_EQ(glue[0]->column, c);
            EXPECT_EQ(glue[0]->row, r);
            EXPECT_FALSE(glue[0]->bUseLocalCoordinates);
            EXPECT_EQ(glue[0]->influenceInterpolation, 6);
            EXPECT_EQ(glue[0]->influenceRate, 0.25f);
            if (r == 0) {
                auto* barrier = dynamic_cast<Barrier5Type2*>(member);
                ASSERT_NE(barrier, nullptr);
                EXPECT_TRUE(barrier->bOptional);
                EXPECT_EQ(barrier->mount.bend, Packet::halfToFloat(Packet::floatToHalf(-PI / 16.0f)));
                EXPECT_EQ(barrier->mount.rotationOffset, Packet::halfToFloat(Packet::floatToHalf(PI / 2.0f)));
            } else if (r == 1) {
                EXPECT_EQ(member->getClass(), Quobling::staticClass());
                EXPECT_EQ(member->getNavigator()->orientationMode, 1);
            } else {
                auto* grown = dynamic_cast<Quoblin*>(member);
                ASSERT_NE(grown, nullptr);
                EXPECT_EQ(grown->bodyStyle, Quoblin::BODY_PLAIN);
                EXPECT_EQ(grown->bodyFrame, c);
                EXPECT_EQ(grown->lookMode, Quoblin::LOOK_AT_PLAYER);
                EXPECT_EQ(member->getNavigator()->orientationMode, 1);
            }
            // It waited where the ray from the centre away from its knot leaves the view grown
            // by 50 on every edge, facing up.
            auto* entry = dynamic_cast<NavFixedPoint*>(member->getNavigator()->getPreviousCommand());
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->angle, PI / 2.0f);
            const V3 e = entry->position;
            EXPECT_NEAR(std::max(std::fabs(e.x) / 450.0f, std::fabs(e.y) / 290.0f), 1.0f, 1e-5f);
            // The knot's own direction, give or take its breathing (25 of at least 150).
            const float knotAngle = 2.0f * PI * float(c) / 31.0f;
            const float off = std::remainder(std::atan2(e.y, e.x) - (knotAngle + PI), 2.0f * PI);
            EXPECT_LT(std::fabs(off), 0.17f);
            if (c == 0 && r == 0) {
                EXPECT_EQ(e.x, -450.0f) << "straight to the left of a knot straight to the right";
                EXPECT_NEAR(e.y, 0.0f, 1e-3f);
            }
        }
        EXPECT_EQ(perRow[0], 16);
        EXPECT_EQ(perRow[1], 31);
        EXPECT_EQ(perRow[2], 16);
        EXPECT_EQ(perRow[3], 16);
    }
}

TEST_F(WaveWormholeTest, MembersSettleOnTheTurningRingAndTheWaveEndsWithTheCreatures)
{
    startBench(68, FORMATION_LINE);
    // Four seconds to ease in, then every member sits on its knot, on every peer.
    bench->step(40);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        GridFormation* ring = all<GridFormation>(peer)[0];
        NavFollower* centre = all<NavFollower>(peer)[0];
        EXPECT_EQ(ring->getNavigator()->position, centre->getNavigator()->position) << "about the centre";
        for (NavGlueToGrid* glue : exactly<NavGlueToGrid>(peer)) {
            const V3 knot = ring->getKnotPosition(glue->column, glue->row, nullptr, false);
            // Where the navigator holds it (a grown creature bobs about that place).
            const V3 at = glue->getNavigator()->position;
            EXPECT_NEAR(at.x, knot.x, 1.0f) << glue->column << " " << glue->row;
            EXPECT_NEAR(at.y, knot.y, 1.0f) << glue->column << " " << glue->row;
        }
    }
    // The creatures shot down, the optional barriers leave by themselves and the wave ends.
    ASSERT_TRUE(bench->stepUntil(
        [&] {
            bench->onServer([&] {
                for (Enemy* e : all<Enemy>(Peer::SERVER))
                    if (e->bRequired && !e->bDead) e->onKilled(nullptr);
            });
            return gc(Peer::SERVER)->state == GameController::STATE_WAVE_END;
        },
        8.0));
    EXPECT_TRUE(exactly<Barrier5Type2>(Peer::SERVER).empty());
}

} // namespace wave_wormhole_test
