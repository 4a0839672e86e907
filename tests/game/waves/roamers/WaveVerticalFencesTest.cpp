// The vertical fences on the enemy bench, played as global wave 83 through the start-wave switch on
// an 800 x 480 screen at zoom 1: the title, the formation every peer and a late joiner build alike,
// each column's saucer, sphere and fence with the sphere's angle and depth drawn in that order, the
// saucers and spheres settling about their anchors, and the groups coming one after the other.
#include "game/waves/roamers/WaveVerticalFences.h"

#include "game/enemies/NavEnemy.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/hazards/Fence.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/obstacles/DamageSkinEnemy.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "tests/game/waves/roamers/RoamerWaveBench.h"

namespace wave_vertical_fences_test
{

using namespace roamerwavetest;

const char* const FORMATION_LINE = "Wave 83 (WaveVerticalFences): 52 objects: 12 BarrierSphere, 1 EnemyQueueKeepN, "
                                   "12 Fence, 15 NavEnemy, 12 UfoPilotZapper";

using WaveVerticalFencesTest = RoamerWaveTest;

// A column as a peer holds it, found from its fence.
struct Column {
    Fence* fence;
    UfoPilotZapper* saucer;
    BarrierSphere* sphere;
    NavEnemy* anchor;
    NavEnemy* group;
};

std::vector<Column> columns(RoamerWaveTest& t, Peer peer)
{
    std::vector<Column> found;
    for (Fence* f : t.all<Fence>(peer)) {
        Column c;
        c.fence = f;
        c.saucer = f->endpointA.as<UfoPilotZapper>();
        c.sphere = f->endpointB.as<BarrierSphere>();
        c.anchor = c.saucer ? dynamic_cast<NavEnemy*>(static_cast<ZeqBase*>(c.saucer->parent)) : nullptr;
        c.group = dynamic_cast<NavEnemy*>(static_cast<ZeqBase*>(f->parent));
        found.push_back(c);
    }
    return found;
}

// Column k's group (0 to 2) and its place in the group.
int32_t groupOf(size_t k)
{
    return k < 3 ? 0 : k < 7 ? 1 : 2;
}
int32_t placeInGroup(size_t k)
{
    const int32_t firsts[3] = {0, 3, 7};
    return int32_t(k) - firsts[groupOf(k)];
}

TEST_F(WaveVerticalFencesTest, PeersAndALateJoinerBuildTheSameFencesUnderItsTitle)
{
    makeBench(83, 800, 480, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Lethal Connections"));
    ASSERT_TRUE(bench->stepUntil([&] { return logged(FORMATION_LINE) == 2; }, 20.0)) << formationLines();
    expectLateJoinerAgrees(FORMATION_LINE);
}

TEST_F(WaveVerticalFencesTest, EachColumnDrawsItsSpheresAngleThenDepthAndHangsItsFenceOnTheGroup)
{
    startBench(83, FORMATION_LINE);
    // Two draws a column, angle then depth; nothing else draws.
    std::vector<float> angles, depths;
    drawAhead([&](NetRandom& random) {
        for (int32_t k = 0; k < 12; ++k) {
            angles.push_back(random.getF(6.2831855f));
            depths.push_back(240.0f * (random.getF(0.8f) - 0.8f));
        }
    });
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<EnemyQueueKeepN*> queues = all<EnemyQueueKeepN>(peer);
        ASSERT_EQ(queues.size(), 1u);
        EXPECT_EQ(queues[0]->numberN, 1);
        const std::vector<Column> found = columns(*this, peer);
        ASSERT_EQ(found.size(), 12u);
        std::vector<NavEnemy*> groups;
        for (size_t k = 0; k < found.size(); ++k) {
            SCOPED_TRACE(k);
            const Column& c = found[k];
            ASSERT_TRUE(c.saucer && c.sphere && c.anchor && c.group);
            const int32_t g = groupOf(k), j = placeInGroup(k);
            if (j == 0) groups.push_back(c.group);
            EXPECT_EQ(c.group, groups[size_t(g)]) << "a child of its group's leader";
            EXPECT_EQ(c.anchor->parent, c.group);
            EXPECT_EQ(c.sphere->parent, c.anchor);

            // The anchor wanders the middle line for ever.
            Navigator* anchorNavigator = c.anchor->getNavigator();
            EXPECT_EQ(anchorNavigator->orientationMode, 0);
            EXPECT_EQ(anchorNavigator->loopMode, 1);
            const auto wanders = commandsByOwner<NavCurveFollow>(peer)[c.anchor];
            ASSERT_EQ(wanders.size(), 1u);
            EXPECT_EQ(wanders[0]->speed, 100.0f);
            EXPECT_EQ(wanders[0]->tangentLength, 200.0f);
            EXPECT_EQ(V3(wanders[0]->x1, wanders[0]->y1, 0.0f), V3(-0.8f, 0.0f, 0.0f));
            EXPECT_EQ(V3(wanders[0]->x2, wanders[0]->y2, 0.0f), V3(0.8f, 0.0f, 0.0f));

            // The saucer and the sphere start 276 above the anchor and settle, in the anchor's
            // frame, 192 above it within 1 s and at the drawn depth within 4 s.
            auto points = commandsByOwner<NavFixedPoint>(peer);
            struct Settling {
                Enemy* who;
                float height;
                float rate;
            };
            for (const Settling& s : {Settling{c.saucer, 192.0f, 1.0f}, Settling{c.sphere, depths[k], 0.25f}}) {
                Navigator* navigator = s.who->getNavigator();
                EXPECT_EQ(navigator->orientationMode, s.who == c.saucer ? 0 : Navigator::ORIENT_DIRECTION);
                auto* start = dynamic_cast<NavFixedPoint*>(navigator->getPreviousCommand());
                ASSERT_NE(start, nullptr);
                EXPECT_EQ(start->position, V3(0.0f, 276.0f, 0.0f));
                EXPECT_EQ(start->getParentObject(), c.anchor);
                const std::vector<NavFixedPoint*>& settles = points[s.who];
                ASSERT_EQ(settles.size(), 1u);
                EXPECT_EQ(settles[0]->position, V3(0.0f, s.height, 0.0f));
                EXPECT_EQ(settles[0]->getParentObject(), c.anchor);
                EXPECT_EQ(settles[0]->influenceInterpolation, 3);
                EXPECT_EQ(settles[0]->influenceRate, s.rate);
            }
            EXPECT_GE(depths[k], -192.0f);
            EXPECT_LE(depths[k], 0.0f);
            EXPECT_EQ(c.sphere->mount.parentObject.get(), c.saucer);
            // The turn is kept as it travels, in a 16-bit float.
            EXPECT_EQ(c.sphere->mount.rotationOffset, Packet::halfToFloat(Packet::floatToHalf(angles[k])));
            EXPECT_EQ(c.sphere->mount.bend, 0.0f);

            // On 1 s and off 4 s, 35 in from either end, first on 2.0, 2.5, 3.0 ... s after its
            // group comes out (the first group's are counting down already).
            EXPECT_EQ(c.fence->onTime, 1.0);
            EXPECT_EQ(c.fence->offTime, 4.0);
            EXPECT_EQ(c.fence->endpointInset, 35.0f);
            EXPECT_EQ(c.fence->state, Fence::OFF);
            const double start = 2.0 + 0.5 * j;
            if (g > 0) {
                EXPECT_EQ(c.fence->warnCountdown, start - 1.0) << "its warning a second before";
            }
            // The server alone times the switch.
            if (peer == Peer::SERVER) {
                EXPECT_EQ(c.fence->stateGoto, Fence::ON);
                if (g == 0) {
                    EXPECT_LE(c.fence->stateLeft, start);
                    EXPECT_GE(c.fence->stateLeft, start - 0.5);
                } else {
                    EXPECT_EQ(c.fence->stateLeft, start);
                }
            }
        }
        ASSERT_EQ(groups.size(), 3u);
        EXPECT_EQ(groups[0]->parent, queues[0]) << "the first group is out";
    }
}

TEST_F(WaveVerticalFencesTest, PilotsAndSpheresSettleAboutTheirAnchorsAndTheNextGroupWaitsForTheLast)
{
    startBench(83, FORMATION_LINE);
    std::vector<float> depths;
    drawAhead([&](NetRandom& random) {
        for (int32_t k = 0; k < 12; ++k) {
            random.next();
            depths.push_back(240.0f * (random.getF(0.8f) - 0.8f));
        }
    });
    bench->step(36);
    std::vector<Column> found = columns(*this, Peer::SERVER);
    ASSERT_EQ(found.size(), 12u);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        for (size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            auto* anchor = lookup<NavEnemy>(peer, found[k].anchor->objectUID);
            auto* saucer = lookup<Enemy>(peer, found[k].saucer->objectUID);
            auto* sphere = lookup<Enemy>(peer, found[k].sphere->objectUID);
            ASSERT_TRUE(anchor && saucer && sphere);
            const V3 at = anchor->getNavigator()->position;
            EXPECT_NEAR(at.y, 0.0f, 0.5f) << "on the middle line";
            EXPECT_NEAR(saucer->getNavigator()->position.x, at.x, 0.5f);
            EXPECT_NEAR(saucer->getNavigator()->position.y, at.y + 192.0f, 0.5f);
            EXPECT_NEAR(sphere->getNavigator()->position.x, at.x, 0.5f);
            EXPECT_NEAR(sphere->getNavigator()->position.y, at.y + depths[k], 0.5f);
        }
    }

    // The first group's saucers shot down: their spheres and fences go, then the group; only then
    // does the second come out.
    EnemyQueueKeepN* queue = all<EnemyQueueKeepN>(Peer::SERVER)[0];
    const int32_t second = found[3].group->objectUID;
    std::vector<int32_t> firstFences;
    for (size_t k = 0; k < 3; ++k)
        firstFences.push_back(found[k].fence->objectUID);
    EXPECT_NE(found[3].group->parent, queue);
    for (size_t k = 0; k < 3; ++k)
        bench->onServer([&] { found[k].saucer->onKilled(nullptr); });
    ASSERT_TRUE(bench->stepUntil([&] { return lookup<NavEnemy>(Peer::SERVER, second)->parent == queue; }, 5.0));
    bench->step(2);
    for (Peer peer : bench->peers())
        for (int32_t id : firstFences)
            EXPECT_EQ(lookup<Fence>(peer, id), nullptr) << static_cast<int>(peer);
    EXPECT_NE(found[7].group->parent, queue) << "the third waits for the second";
}

} // namespace wave_vertical_fences_test
