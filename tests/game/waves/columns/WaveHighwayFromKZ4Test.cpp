// The highway on the enemy bench, played as global wave 112 through the start-wave switch on an
// 800 x 480 screen at zoom 1: the formation every peer and a late joiner build alike without a
// shared draw of its own, the lanes and the eggs they carry in the anchor's frame, and a pilot
// that waits in its egg and, once shot free, attacks and roams in turn for as long as it lives.
#include "game/waves/columns/WaveHighwayFromKZ4.h"

#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "tests/game/waves/columns/ColumnWaveBench.h"

#include <cmath>

namespace wave_highway_from_kz4_test
{

using namespace columnwavetest;

// Starts wave 112, or a probe class in its place, and reads the objects that each peer built. The
// lane test takes lanes and eggs by their index in a peer's list, so it also pins the order in
// which they are listed. The pilot test breaks one egg on the server and follows the pilot by its
// object id, which finds the same pilot on every peer. Commands are read both while they wait in
// the egg and after the pilot has been through them.
COLUMN_WAVE_PROBE(WaveHighwayFromKZ4Probe, WaveHighwayFromKZ4);

// The counts follow from the layout: 4 lanes of 8 eggs make 32, 3 pilots a lane make 12, and with
// 4 runners and 1 anchor the total is 49.
const char* const FORMATION_LINE = "Wave 112 (WaveHighwayFromKZ4): 49 objects: 32 EggShellBonus, 1 NavFollower, "
                                   "4 PathRunner, 12 UfoPilot";
const char* const PROBE_LINE = "Wave 112 (WaveHighwayFromKZ4Probe): 49 objects: 32 EggShellBonus, 1 NavFollower, "
                               "4 PathRunner, 12 UfoPilot";

using WaveHighwayFromKZ4Test = ColumnWaveTest;

TEST_F(WaveHighwayFromKZ4Test, PeersAndALateJoinerBuildTheSameHighwayWithoutADrawOfItsOwn)
{
    startProbe(WaveHighwayFromKZ4Probe::staticClass(), 112, PROBE_LINE);
    // Read before the joiner check, so nothing done there can add to the count.
    EXPECT_EQ(scriptDraws(), 0);
    expectJoinerAgrees(PROBE_LINE);
}

// Works in two stages: the paths and commands are compared as they were set up, then the bench is
// stepped and the positions that result from them are compared.
TEST_F(WaveHighwayFromKZ4Test, FourLanesCarryEightEggsEachInTheAnchorsFrame)
{
    startBench(112, FORMATION_LINE);
    // At 800 x 480: 1.5 half widths of 400 beyond both edges; the even lanes left to right.
    const float heights[4] = {220.0f, 153.33333f, 86.66666f, 20.0f};
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        NavFollower* anchor = all<NavFollower>(peer).at(0);
        EXPECT_EQ(anchor->getParent(), enemyLayer(peer));
        Navigator* anchorNavigator = anchor->getNavigator();
        EXPECT_EQ(anchorNavigator->orientationMode, 4);
        auto* loop = dynamic_cast<NavBezier*>(queued(anchorNavigator).at(0));
        ASSERT_NE(loop, nullptr);
        // The speed is a share of the curve per second, so one lap takes 1 / 0.125 = 8 seconds.
        EXPECT_EQ(loop->speed, 0.125f);
        EXPECT_EQ(loop->influenceInterpolation, 3);
        EXPECT_EQ(loop->influenceRate, 0.125f);
        ASSERT_EQ(loop->curve.segmentCount(), 2) << "two vertices and the closing copy";
        EXPECT_TRUE(loop->curve.bLooping);
        V3 tangent;
        EXPECT_EQ(vertex(loop, 0, &tangent), V3(100.0f, 0.0f, 0.0f));
        EXPECT_EQ(tangent, V3(0.0f, -100.0f, 0.0f));
        EXPECT_EQ(vertex(loop, 1, &tangent), V3(-100.0f, 0.0f, 0.0f));
        // The closing copy repeats vertex 0, which is why two vertices give two segments.
        EXPECT_EQ(vertex(loop, 2), V3(100.0f, 0.0f, 0.0f));

        const std::vector<PathRunner*> lanes = all<PathRunner>(peer);
        const std::vector<EggShellBonus*> eggs = all<EggShellBonus>(peer);
        ASSERT_EQ(lanes.size(), 4u);
        ASSERT_EQ(eggs.size(), 32u);
        for (int32_t j = 0; j < 4; ++j) {
            SCOPED_TRACE(j);
            PathRunner* lane = lanes[size_t(j)];
            // The sign turns the ends and the tangents together: lane 1 has d = -1 and so runs
            // from x = 600 to x = -600 with tangents of -100.
            const float d = j % 2 == 0 ? 1.0f : -1.0f;
            EXPECT_EQ(lane->getParent(), backLayer(peer));
            EXPECT_EQ(lane->mode, 1);
            EXPECT_EQ(lane->rate, 0.1f);
            EXPECT_TRUE(lane->bLoop);
            V3 from, to, fromTangent, toTangent;
            lane->path.getVertex(0, &from, &fromTangent);
            lane->path.getVertex(1, &to, &toTangent);
            EXPECT_EQ(from, V3(-600.0f * d, heights[j], 0.0f));
            EXPECT_EQ(to, V3(600.0f * d, heights[j], 0.0f));
            EXPECT_EQ(fromTangent, V3(100.0f * d, 0.0f, 0.0f));
            EXPECT_EQ(toTangent, V3(100.0f * d, 0.0f, 0.0f));
            for (int32_t i = 0; i < 8; ++i) {
                SCOPED_TRACE(i);
                // Eggs are listed lane by lane, so egg 3 of lane 2 is number 8 * 2 + 3 = 19.
                EggShellBonus* egg = eggs[size_t(8 * j + i)];
                EXPECT_EQ(egg->getParent(), enemyLayer(peer));
                EXPECT_EQ(egg->floatingCoinType, 0);
                EXPECT_EQ(egg->getNavigator()->orientationMode, 0);
                auto* ride = dynamic_cast<NavOnPath*>(queued(egg->getNavigator()).at(0));
                ASSERT_NE(ride, nullptr);
                EXPECT_EQ(ride->getRunner(), lane);
                // Offsets run from 0 to 0.875. As the lane loops, the gap from egg 7 round to egg
                // 0 is an eighth too.
                EXPECT_EQ(ride->offset, float(i) / 8.0f);
                // The lane itself hangs in the back layer, so this parent is what puts the ride in
                // the anchor's frame.
                EXPECT_EQ(ride->getParentObject(), anchor);
                // Pilots in eggs 0, 3 and 6, dormant until the shell breaks.
                auto* pilot = dynamic_cast<UfoPilot*>(egg->getContents());
                // Checked both ways: eggs 0, 3 and 6 must hold a pilot and the other five must
                // not.
                EXPECT_EQ(pilot != nullptr, i % 3 == 0);
                if (!pilot) continue;
                EXPECT_TRUE(pilot->bIntangible);
                // Without a parent while in the shell; the next test finds it in the enemy layer
                // once the egg has broken.
                EXPECT_EQ(pilot->getParent(), nullptr);
                Navigator* navigator = pilot->getNavigator();
                EXPECT_EQ(navigator->orientationMode, 2);
                // Reads 2 while the pilot waits; the next test finds 1 after the commands have
                // come round.
                EXPECT_EQ(navigator->loopMode, 2);
                const std::vector<NavCommand*> commands = queued(navigator);
                ASSERT_EQ(commands.size(), 3u);
                auto* warn = dynamic_cast<NavAttack*>(commands[0]);
                auto* beam = dynamic_cast<NavAttack*>(commands[1]);
                auto* roam = dynamic_cast<NavCurveFollow*>(commands[2]);
                ASSERT_TRUE(warn && beam && roam);
                EXPECT_EQ(warn->attackType, UfoPilot::ATTACK_WARNING);
                EXPECT_EQ(beam->attackType, UfoPilot::ATTACK_BEAM);
                EXPECT_EQ(warn->duration, 1.0);
                EXPECT_EQ(beam->duration, 1.0);
                EXPECT_EQ(roam->speed, 100.0f);
                EXPECT_FALSE(roam->bTimeBased);
                EXPECT_EQ(V3(roam->x1, roam->y1, 0.0f), V3(-0.8f, 0.8f, 0.0f));
                EXPECT_EQ(V3(roam->x2, roam->y2, 0.0f), V3(0.8f, -0.5f, 0.0f));
                EXPECT_EQ(roam->tangentLength, 200.0f);
            }
        }
    }
    // Then the eggs ride their lanes in the anchor's frame (within a step's ride of the lane).
    bench->step(24);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        NavFollower* anchor = all<NavFollower>(peer).at(0);
        const std::vector<PathRunner*> lanes = all<PathRunner>(peer);
        const std::vector<EggShellBonus*> eggs = all<EggShellBonus>(peer);
        for (int32_t j = 0; j < 4; ++j)
            for (int32_t i = 0; i < 8; ++i) {
                // The runner gives a point in the anchor's coordinates, so it must go through
                // local2world before it can be compared with the egg's world position. The offset
                // is the one the ride was given, such as 0.375 for egg 3.
                const V3 onLane = anchor->local2world(lanes[size_t(j)]->getPosition(float(i) / 8.0f, nullptr));
                const V3 at = eggs[size_t(8 * j + i)]->position;
                EXPECT_LT(std::hypot(at.x - onLane.x, at.y - onLane.y), 20.0f) << j << " " << i;
            }
    }
}

TEST_F(WaveHighwayFromKZ4Test, AFreedPilotWarnsBeamsAndRoamsByTurnsForAsLongAsItLives)
{
    startBench(112, FORMATION_LINE);
    bench->step(8);
    EggShellBonus* egg = all<EggShellBonus>(Peer::SERVER).at(0);
    auto* pilot = dynamic_cast<UfoPilot*>(egg->getContents());
    ASSERT_NE(pilot, nullptr);
    // Pointers belong to one peer's world, so the id is kept to find the pilot on the others.
    const int32_t pilotId = pilot->objectUID;
    // Copied before the kill, so that the check below does not need the egg any more.
    const V3 eggAt = egg->position;
    // Only the server breaks the egg; the other peers have the one step that follows to show the
    // freed pilot.
    bench->onServer([&] { egg->onKilled(nullptr); });
    bench->step();

    // Freed where the shell broke, tangible, in the enemy layer on every peer.
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        auto* freed = lookup<UfoPilot>(peer, pilotId);
        ASSERT_NE(freed, nullptr);
        EXPECT_FALSE(freed->bIntangible);
        EXPECT_EQ(freed->getParent(), enemyLayer(peer));
        EXPECT_LT(std::hypot(freed->position.x - eggAt.x, freed->position.y - eggAt.y), 1.0f);
    }

    // The commands take turns: warning, beam, roam, and again; the place where the pilot was freed
    // is dropped at the first turn, so the pilot keeps exactly its three commands.
    std::vector<std::string> turns;
    // The predicate does the recording: it names the server's active command and notes it only
    // when it differs from the last one noted, so a command lasting many steps counts once. Five
    // entries reach the second beam, which shows the round starting again. A gap or a foreign
    // command would be noted as "none" or "other" and fail the comparison below.
    ASSERT_TRUE(bench->stepUntil(
        [&] {
            NavCommand* active = lookup<UfoPilot>(Peer::SERVER, pilotId)->getNavigator()->getActiveCommand();
            std::string kind = !active                                                                   ? "none"
                               : dynamic_cast<NavCurveFollow*>(active)                                   ? "roam"
                               : dynamic_cast<NavAttack*>(active) == nullptr                             ? "other"
                               : static_cast<NavAttack*>(active)->attackType == UfoPilot::ATTACK_WARNING ? "warn"
                                                                                                         : "beam";
            // The empty test must come first, as back() on an empty vector is undefined.
            if (turns.empty() || turns.back() != kind) turns.push_back(kind);
            return turns.size() >= 5;
        },
        30.0));
    EXPECT_EQ(turns, (std::vector<std::string>{"warn", "beam", "roam", "warn", "beam"}));
    // Only the server was watched above, so the others get a further step before they are compared
    // with it.
    bench->step();
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        Navigator* navigator = lookup<UfoPilot>(peer, pilotId)->getNavigator();
        EXPECT_EQ(navigator->loopMode, 1);
        // The previous command is held apart from the queue and has to be added: two queued and
        // one previous make three. A fixed point left over from the release would make four.
        EXPECT_EQ(queued(navigator).size() + (navigator->getPreviousCommand() ? 1u : 0u), 3u);
        // Compared with the server's count, so a peer that kept a fixed point the server has
        // dropped would show up here.
        EXPECT_EQ(all<NavFixedPoint>(peer).size(), all<NavFixedPoint>(Peer::SERVER).size());
    }
    bench->game->expectSameObjects();
}

} // namespace wave_highway_from_kz4_test
