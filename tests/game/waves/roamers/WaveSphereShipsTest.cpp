// The sphere ships on the enemy bench, played as global wave 81 through the start-wave switch on an
// 800 x 480 screen at zoom 1: the title, the formation every peer and a late joiner build alike,
// each ship's entry and exit drawn from the shared generator and its five commands, the queue
// sending the next ship at once when none is left, and a ship's flight out through the centre and
// below the view.
#include "game/waves/roamers/WaveSphereShips.h"

#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/saucers/SphereShip.h"
#include "tests/game/waves/roamers/RoamerWaveBench.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wave_sphere_ships_test
{

using namespace roamerwavetest;

const char* const FORMATION_LINE = "Wave 81 (WaveSphereShips): 11 objects: 1 EnemyQueueTimed, 10 SphereShip";

using WaveSphereShipsTest = RoamerWaveTest;

// A ship's ends as the wave draws them: x in, then x out, across 1.2 half widths either side.
struct Ends {
    float in;
    float out;
};

std::vector<Ends> drawEnds(RoamerWaveTest& t)
{
    std::vector<Ends> ends;
    t.drawAhead([&](NetRandom& random) {
        for (int32_t k = 0; k < 10; ++k) {
            Ends e;
            e.in = -480.0f + random.getF(960.0f);
            e.out = -480.0f + random.getF(960.0f);
            ends.push_back(e);
        }
    });
    return ends;
}

TEST_F(WaveSphereShipsTest, PeersAndALateJoinerBuildTheSameShipsUnderItsTitle)
{
    makeBench(81, 800, 480, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Ironing out the Kinks"));
    ASSERT_TRUE(bench->stepUntil([&] { return logged(FORMATION_LINE) == 2; }, 20.0)) << formationLines();
    expectLateJoinerAgrees(FORMATION_LINE);
}

TEST_F(WaveSphereShipsTest, EachShipEntersAndLeavesAtItsTwoDrawsAfterThreeWandersAndAnArc)
{
    startBench(81, FORMATION_LINE);
    const std::vector<Ends> ends = drawEnds(*this);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<EnemyQueueTimed*> queues = all<EnemyQueueTimed>(peer);
        ASSERT_EQ(queues.size(), 1u);
        EXPECT_EQ(queues[0]->batchCount, 1);
        EXPECT_TRUE(queues[0]->bForceSpawnIfEmpty);
        EXPECT_EQ(queues[0]->separationDelayMin, 1.0);
        EXPECT_EQ(queues[0]->separationDelayMax, 10.0);

        const std::vector<SphereShip*> ships = all<SphereShip>(peer);
        ASSERT_EQ(ships.size(), 10u);
        for (size_t k = 0; k < ships.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_GE(ends[k].in, -480.0f);
            EXPECT_LT(ends[k].in, 480.0f);
            EXPECT_GE(ends[k].out, -480.0f);
            EXPECT_LT(ends[k].out, 480.0f);
            Navigator* navigator = ships[k]->getNavigator();
            EXPECT_EQ(navigator->orientationMode, Navigator::ORIENT_DIRECTION);
            EXPECT_EQ(navigator->loopMode, 0);
            auto* entry = dynamic_cast<NavFixedPoint*>(navigator->getPreviousCommand());
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->position, V3(ends[k].in, 312.0f, 0.0f));
            EXPECT_EQ(entry->angle, -std::numbers::pi_v<float> / 2.0f);
            // The first ship is out and may be on its way: the others' queues are whole.
            if (k == 0) continue;
            const std::vector<NavCommand*> commands = queued(navigator);
            ASSERT_EQ(commands.size(), 5u);
            for (size_t c = 0; c < 3; ++c) {
                auto* wander = dynamic_cast<NavCurveFollow*>(commands[c]);
                ASSERT_NE(wander, nullptr) << c;
                EXPECT_EQ(wander->speed, 100.0f);
                EXPECT_FALSE(wander->bTimeBased);
                EXPECT_EQ(wander->tangentLength, 200.0f);
                EXPECT_EQ(V3(wander->x1, wander->y1, 0.0f), V3(-0.9f, 0.9f, 0.0f));
                EXPECT_EQ(V3(wander->x2, wander->y2, 0.0f), V3(0.9f, -0.6f, 0.0f));
            }
            auto* arc = dynamic_cast<NavArc*>(commands[3]);
            ASSERT_NE(arc, nullptr);
            EXPECT_EQ(arc->speed, 100.0f);
            EXPECT_FALSE(arc->bTimeBased);
            EXPECT_EQ(arc->startTangentLength, 200.0f);
            ASSERT_EQ(arc->curve.segmentCount(), 1) << "two vertices";
            V3 at, tangent;
            arc->curve.getVertex(0, &at, &tangent);
            EXPECT_EQ(at, V3());
            EXPECT_EQ(tangent, V3(1.0f, 0.0f, 0.0f));
            arc->curve.getVertex(1, &at, &tangent);
            EXPECT_EQ(at, V3(ends[k].out, -312.0f, 0.0f));
            EXPECT_EQ(tangent, V3(0.0f, -100.0f, 0.0f));
            EXPECT_NE(dynamic_cast<NavKill*>(commands[4]), nullptr);
        }
    }
}

TEST_F(WaveSphereShipsTest, TheNextShipComesAtOnceWhenNoneIsLeftAndLeavesBelowTheView)
{
    startBench(81, FORMATION_LINE);
    const std::vector<Ends> ends = drawEnds(*this);
    std::vector<int32_t> ids;
    for (SphereShip* ship : all<SphereShip>(Peer::SERVER))
        ids.push_back(ship->objectUID);
    ASSERT_EQ(ids.size(), 10u);
    EnemyQueueTimed* queue = all<EnemyQueueTimed>(Peer::SERVER)[0];
    const auto out = [&](size_t k) {
        auto* ship = lookup<SphereShip>(Peer::SERVER, ids[k]);
        return ship && ship->parent == queue;
    };
    // The first at once; shot down, the second follows well within the shortest pause.
    ASSERT_TRUE(bench->stepUntil([&] { return out(0); }, 0.5));
    EXPECT_FALSE(out(1));
    bench->onServer([&] { lookup<SphereShip>(Peer::SERVER, ids[0])->onKilled(nullptr); });
    ASSERT_TRUE(bench->stepUntil([&] { return out(1); }, 0.5));

    // It comes in from above the top edge at its drawn x, wanders and leaves straight down past
    // the bottom edge at its other draw, on its way out passing the centre of the view; then it is
    // removed on every peer.
    V3 last;
    bool bSeen = false;
    float highest = -1000.0f;
    float nearestCentreOnExit = 1.0e9f;
    ASSERT_TRUE(bench->stepUntil(
        [&] {
            auto* ship = lookup<SphereShip>(Peer::CLIENT, ids[1]);
            if (!ship) return true;
            if (ship->parent) {
                if (!bSeen) {
                    EXPECT_NEAR(ship->position.x, ends[1].in, 15.0f);
                }
                bSeen = true;
                last = ship->position;
                highest = std::max(highest, last.y);
                if (dynamic_cast<NavArc*>(ship->getNavigator()->getActiveCommand()))
                    nearestCentreOnExit = std::min(nearestCentreOnExit, std::hypot(last.x, last.y));
            }
            return false;
        },
        60.0));
    ASSERT_TRUE(bSeen);
    EXPECT_GT(highest, 240.0f) << "above the top edge at first";
    // A step of the bench is 12.5 units of its flight: the nearest point seen is at most half that
    // beyond where it passes.
    EXPECT_LT(nearestCentreOnExit, 12.5f) << "through the centre of the view";
    EXPECT_NEAR(last.x, ends[1].out, 15.0f);
    EXPECT_LT(last.y, -240.0f) << "below the bottom edge at last";
    EXPECT_EQ(lookup<SphereShip>(Peer::SERVER, ids[1]), nullptr);
}

} // namespace wave_sphere_ships_test
