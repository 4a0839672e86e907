// The fireworks on the enemy bench, played as global wave 47 through the start-wave switch on an
// 800 x 600 screen at zoom 1: the reversed camera and the danger strip along the bottom on the
// client only, four shared draws before each firework and nothing else, and the same fireworks on
// every peer and a late joiner.
#include "game/waves/props/WaveCornFireworks.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/toys/CornFirework.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/props/ToyWaveBench.h"

#include <map>
#include <numbers>

namespace wave_corn_fireworks_test
{

using namespace toywavetest;

// Only the fireworks and their one queue are counted: 12 + 1 = 13.
const char* const FORMATION_LINE = "Wave 47 (WaveCornFireworks): 13 objects: 12 CornFirework, 1 EnemyQueueTimed";

// The wave with the generator noted before and after its build, per role.
class FireworksProbe : public WaveCornFireworks
{
    // Together with the registration below, this gives the probe a class id of its own, which the
    // draw test hands to the start-wave switch.
    ZEQ_DECLARE_CLASS();

public:
    void local_createWave() override
    {
        // This has to be a copy: a reference would follow the generator through the build and show
        // the same state before and after.
        const NetRandom before = THEROLE->netRandom;
        WaveCornFireworks::local_createWave();
        // Keyed by the current role, so the two peers fill two entries; a second build under the
        // same role would overwrite the first.
        builds[NetRoleBase::current()] = {before, THEROLE->netRandom};
    }
    // Static because each peer plays its own wave object, while the test reads both results in one
    // place.
    static std::map<NetRoleBase*, std::pair<NetRandom, NetRandom>> builds;
};
std::map<NetRoleBase*, std::pair<NetRandom, NetRandom>> FireworksProbe::builds;
ZEQ_REGISTER_CLASS(FireworksProbe, WaveCornFireworks);

using WaveCornFireworksTest = ToyWaveTest;

TEST_F(WaveCornFireworksTest, TheCameraTurnsTheStripMarksTheBottomAndEveryPeerBuildsAlike)
{
    makeToyBench(47, 800, 600, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Amazing Maize"));
    ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), FORMATION_LINE) == 2; }, 20.0))
        << formationLines();
    for (Peer peer : bench->peers()) {
        // The wave lookup is a dynamic_cast and gives null for any other class, so this check must
        // come before the reads below.
        ASSERT_NE(wave<WaveCornFireworks>(peer), nullptr);
        EXPECT_EQ(wave<WaveCornFireworks>(peer)->heading, -std::numbers::pi_v<float> / 2.0f);
        EXPECT_EQ(wave<WaveCornFireworks>(peer)->zoom, 1.0f);
    }
    // Along the bottom edge, half the screen's width either side, on the client only.
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_FALSE(strips[0].bServer);
    // The strip's y is minus the full screen height of 600, while its size is half the width, 800
    // / 2 = 400.
    EXPECT_EQ(strips[0].at, V3(0.0f, -600.0f, 0.0f));
    EXPECT_EQ(strips[0].size, 400.0f);
    EXPECT_FALSE(strips[0].bSafe);
    expectLateJoinerAgrees(FORMATION_LINE);
}

TEST_F(WaveCornFireworksTest, FourDrawsBeforeEachFireworkAimItAndSizeIt)
{
    game.testSwitches.startWaveClassId = FireworksProbe::staticClass()->classId;
    // Entries left from an earlier run in the same process would satisfy the wait for two builds
    // too early, so the map is emptied before the bench starts.
    FireworksProbe::builds.clear();
    makeToyBench(0, 800, 600, NetRole::GAME_LAN);
    ASSERT_TRUE(bench->stepUntil([&] { return FireworksProbe::builds.size() == 2; }, 20.0)) << formationLines();
    // Map order follows the role pointers, so this may be either peer; the loop shows that the
    // choice does not matter.
    const auto& first = FireworksProbe::builds.begin()->second;
    for (const auto& build : FireworksProbe::builds) {
        // With a limit of 0 the helper compares the two states without advancing, giving 0 if they
        // are equal and -1 if not.
        EXPECT_EQ(drawsBetween(build.second.first, first.first, 0), 0) << "every peer starts alike";
        // 12 fireworks x 4 draws = 48. One extra draw anywhere in the build, even by a created
        // object, would change this count.
        EXPECT_EQ(drawsBetween(build.second.first, build.second.second), 48);
    }
    // The draws in order r1, r2, r3, r4 per firework.
    NetRandom replay = first.first;
    std::vector<float> r;
    bench->game->on(Peer::SERVER, [&] {
        NetRole& server = role(Peer::SERVER);
        // Both flags are raised so that the replay draws as code run by every peer would, matching
        // the conditions of the build.
        server.bExecutesOnServer = server.bExecutesOnClient = true;
        for (int i = 0; i < 48; ++i)
            r.push_back(replay.getF(1.0f));
        server.bExecutesOnServer = server.bExecutesOnClient = false;
    });
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<CornFirework*> fireworks = all<CornFirework>(peer);
        const std::vector<NavBezier*> rises = all<NavBezier>(peer);
        ASSERT_EQ(fireworks.size(), 12u);
        ASSERT_EQ(rises.size(), 12u);
        ASSERT_EQ(all<EnemyQueueTimed>(peer).size(), 1u);
        for (size_t i = 0; i < 12; ++i) {
            SCOPED_TRACE(i);
            // In draw order, r1 and r2 place the end point, r3 the start and r4 the size. Firework
            // 2 uses numbers 8 to 11, so reordered draws in the wave would break the comparisons
            // below.
            const float r1 = r[4 * i], r2 = r[4 * i + 1], r3 = r[4 * i + 2], r4 = r[4 * i + 3];
            CornFirework* f = fireworks[i];
            EXPECT_EQ(rises[i]->getOwner(), f);
            EXPECT_EQ(rises[i]->speed, 0.25f);
            EXPECT_TRUE(rises[i]->bTimeBased);
            V3 from, fromTangent, to, toTangent;
            ASSERT_EQ(rises[i]->curve.segmentCount(), 1);
            rises[i]->curve.getVertex(0, &from, &fromTangent);
            rises[i]->curve.getVertex(1, &to, &toTangent);
            // r3 = 0.25 gives x = -400 + 200 = -200. The start height of -428 is 128 below the
            // lower screen edge at -300.
            EXPECT_EQ(from, V3(-400.0f + 800.0f * r3, -428.0f, 0.0f));
            // r1 = r2 = 0.5 gives (0, 75), since -150 + 225 = 75.
            EXPECT_EQ(to, V3(-400.0f + 800.0f * r1, -150.0f + 450.0f * r2, 0.0f));
            // The tangents point up at the start and down at the end, so the path arches over into
            // its last point.
            EXPECT_EQ(fromTangent, V3(0.0f, 300.0f, 0.0f));
            EXPECT_EQ(toTangent, V3(0.0f, -300.0f, 0.0f));
            EXPECT_GE(from.x, -400.0f);
            // The upper bound is strict because a draw stays below 1.
            EXPECT_LT(from.x, 400.0f);
            EXPECT_GE(to.y, -150.0f);
            EXPECT_LT(to.y, 300.0f);
            EXPECT_EQ(f->burstPoint, to);
            // One draw sets both values, so a larger firework also has a wider danger radius: r4 =
            // 0.5 gives scale 0.825 and radius 45.
            EXPECT_EQ(f->scale.x, 0.65f + 0.35f * r4);
            EXPECT_EQ(f->dangerRadius, 30.0f + 30.0f * r4);
        }
    }
}

TEST_F(WaveCornFireworksTest, TheFireworksRiseOneAfterAnotherAndTheWaveEndsWhenTheyAreGone)
{
    startToyBench(47, FORMATION_LINE);
    const std::vector<CornFirework*> fireworks = all<CornFirework>(Peer::SERVER);
    ASSERT_EQ(fireworks.size(), 12u);
    const int32_t firstId = fireworks[0]->objectUID;
    EnemyQueueTimed* launches = all<EnemyQueueTimed>(Peer::SERVER)[0];
    // The first one goes at once and rises from below the screen; the rest wait their turns.
    ASSERT_TRUE(
        bench->stepUntil([&] { return lookup<CornFirework>(Peer::SERVER, firstId)->position.y > -400.0f; }, 2.0));
    // Some but not all of the twelve are still held, which shows that they leave in turn and not
    // in one burst.
    EXPECT_GT(launches->countHeld(), 0);
    EXPECT_LT(launches->countHeld(), 12);
    // The client's queue is found by the server's id and must hold the same number at the same
    // moment.
    for (Peer peer : bench->peers())
        EXPECT_EQ(lookup<EnemyQueueTimed>(peer, launches->objectUID)->countHeld(), launches->countHeld());
    // This must be set before wave 47 ends, because the factory then supplies the wave that
    // follows.
    standInsFollow();
    ASSERT_TRUE(bench->stepUntil([&] { return gc(Peer::SERVER)->wave == 48; }, 120.0)) << formationLines();
}

TEST(WaveCornFireworksCampaignTest, PlaysWaveFortySevenUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(47), WaveCornFireworks::staticClass());
    // The wave's own class id is pinned as well as those of its two calls.
    EXPECT_EQ(WaveCornFireworks::staticClass()->classId, 0x47620a41u);
    for (auto [id, name] : {std::pair{0xec98b7f2u, u"RPCWaveCornFireworksStart"},
                            std::pair{0x168bfe4bu, u"RPCWaveCornFireworksCreateWave"}}) {
        ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(id);
        // Stops at an unknown id, since the next line reads through the pointer.
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->getReadableName(), UString(name));
    }
}

} // namespace wave_corn_fireworks_test
