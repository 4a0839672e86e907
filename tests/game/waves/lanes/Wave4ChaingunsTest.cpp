// The four turrets on the enemy bench, played as global wave 117 on an 800 x 480 screen at zoom 1
// (4:3 where the swing is timed): the formation every peer and a late joiner build alike without a
// shared draw, the turrets' glide onto their posts and their timing, the frame of optional
// barriers fanning in from the edges, and the camera swing that the server alone sends every 3 s.
#include "game/waves/lanes/Wave4Chainguns.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/hazards/Chaingun.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/lanes/LaneWaveBench.h"

#include <cmath>
#include <numbers>

namespace wave4_chainguns_test
{

using namespace lanewavetest;

const char* const FORMATION = "Wave 117 (Wave4ChaingunsProbe): 24 objects: 4 Barrier5Type0, 8 Barrier5Type1, "
                              "8 Barrier5Type2, 4 Chaingun";
constexpr float PI = std::numbers::pi_v<float>;

// The wave, noting the generator around its build, and each camera swing with the seconds this
// copy of the wave had been ticked by then.
class Wave4ChaingunsProbe : public Wave4Chainguns
{
    ZEQ_DECLARE_CLASS();

public:
    struct Swing {
        double at;
        int32_t diagonal;
    };

    void local_createWave() override
    {
        recordBuild([this] { Wave4Chainguns::local_createWave(); });
    }
    void tick(double time, double dt) override
    {
        const int32_t before = diagonalIndex;
        ticked += dt;
        Wave4Chainguns::tick(time, dt);
        if (diagonalIndex != before) swings.push_back({ticked, diagonalIndex});
    }

    double ticked = 0.0;
    std::vector<Swing> swings;
};
ZEQ_REGISTER_CLASS(Wave4ChaingunsProbe, Wave4Chainguns);

using Wave4ChaingunsTest = LaneWaveTest;

TEST_F(Wave4ChaingunsTest, EveryPeerAndALateJoinerBuildTheTurretsAndTheirFrameWithoutADraw)
{
    makeBench(117, 800, 480, NetRole::GAME_LAN);
    GameController::waveFactory = [](int32_t, int32_t& repeat) {
        repeat = 0;
        return Wave4ChaingunsProbe::staticClass();
    };
    EXPECT_EQ(titleAtStart(), UString(u"Egg Billiards"));
    ASSERT_TRUE(bench->stepUntil([&] { return plainwavetest::countLines(engine.logLines(), FORMATION) == 2; }, 20.0))
        << formationLines();
    EXPECT_EQ(buildDraws(), 0);
    expectSamePlaces<Enemy>();
    expectJoinerAgrees(FORMATION);
}

TEST_F(Wave4ChaingunsTest, EachTurretGlidesOntoItsPostAndTheDiagonalPairsFireTwoSecondsApart)
{
    startProbe(Wave4ChaingunsProbe::staticClass(), 117, 0, FORMATION);
    // Half sizes 400 x 240: posts at 0.75 of them, starts at 1.5 times the post.
    struct Turret {
        V3 post;
        double startDelay;
        float heading;
    };
    const Turret turrets[4] = {{V3(-300.0f, -180.0f, 0.0f), 4.0, -PI / 2.0f},
                               {V3(300.0f, -180.0f, 0.0f), 6.0, -PI / 2.0f},
                               {V3(-300.0f, 180.0f, 0.0f), 6.0, PI / 2.0f},
                               {V3(300.0f, 180.0f, 0.0f), 4.0, PI / 2.0f}};
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<Chaingun*> guns = all<Chaingun>(peer);
        ASSERT_EQ(guns.size(), 4u);
        for (size_t c = 0; c < 4; ++c) {
            SCOPED_TRACE(c);
            const Turret& t = turrets[c];
            Chaingun* gun = guns[c];
            EXPECT_TRUE(gun->bRequired);
            EXPECT_EQ(gun->acquireTargetDelay, 4.0);
            EXPECT_EQ(gun->interBurstDelay, 0.25);
            EXPECT_EQ(gun->shotsPerBurst, 3);
            EXPECT_NEAR(std::remainder(gun->heading.value - t.heading, 2.0f * PI), 0.0f, 1e-5f);
            Navigator* navigator = gun->getNavigator();
            const V3 start = navigator->getPreviousCommand()->position;
            EXPECT_EQ(start, V3(1.5f * t.post.x, 1.5f * t.post.y, 0.0f));
            NavGoto* entry = current<NavGoto>(navigator);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->to, t.post);
            EXPECT_EQ(entry->speed, 0.25f);
            EXPECT_TRUE(entry->bTimeBased);
            EXPECT_EQ(entry->curveEasing, 3);
        }
    }
    // The server's script: all built in one frame, the late pair aims two seconds after the other.
    const std::vector<Chaingun*> guns = all<Chaingun>(Peer::SERVER);
    for (size_t c = 0; c < 4; ++c) {
        EXPECT_EQ(guns[c]->stateGoto, Chaingun::AIM);
        EXPECT_NEAR(guns[c]->stateLeft - guns[0]->stateLeft, turrets[c].startDelay - 4.0, 1e-6) << c;
    }
    // The glide takes 4 s; then every turret stands on its post on every peer.
    bench->step(34);
    for (Peer peer : bench->peers()) {
        const std::vector<Chaingun*> seated = all<Chaingun>(peer);
        for (size_t c = 0; c < 4; ++c) {
            EXPECT_NEAR(seated[c]->position.x, turrets[c].post.x, 1e-3f) << c;
            EXPECT_NEAR(seated[c]->position.y, turrets[c].post.y, 1e-3f) << c;
        }
    }
}

TEST_F(Wave4ChaingunsTest, TwentyOptionalBarriersFanInFromTheMiddleOfEachEdge)
{
    startProbe(Wave4ChaingunsProbe::staticClass(), 117, 0, FORMATION);
    // Per side in creation order: the entry point beyond the edge's middle, the first place and the
    // step between places, the inward direction, and the kinds (0, 1, 2 for the span 0, pi/8, pi/4).
    struct Side {
        V3 entry;
        V3 first;
        V3 step;
        V3 inwards;
        std::vector<int> kinds;
    };
    const Side sides[4] = {
        {V3(0.0f, -312.0f, 0.0f),
         V3(-220.0f, -216.0f, 0.0f),
         V3(88.0f, 0.0f, 0.0f),
         V3(0.0f, 1.0f, 0.0f),
         {0, 1, 2, 2, 1, 0}},
        {V3(0.0f, 312.0f, 0.0f),
         V3(-220.0f, 216.0f, 0.0f),
         V3(88.0f, 0.0f, 0.0f),
         V3(0.0f, -1.0f, 0.0f),
         {0, 1, 2, 2, 1, 0}},
        {V3(-480.0f, 0.0f, 0.0f),
         V3(-360.0f, -132.0f, 0.0f),
         V3(0.0f, 88.0f, 0.0f),
         V3(1.0f, 0.0f, 0.0f),
         {1, 2, 2, 1}},
        {V3(480.0f, 0.0f, 0.0f), V3(360.0f, -132.0f, 0.0f), V3(0.0f, 88.0f, 0.0f), V3(-1.0f, 0.0f, 0.0f), {1, 2, 2, 1}},
    };
    const char16_t* const kindNames[3] = {u"Barrier5Type0", u"Barrier5Type1", u"Barrier5Type2"};
    const float spans[3] = {0.0f, PI / 8.0f, PI / 4.0f};
    std::vector<V3> places;
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<Barrier5*> barriers = all<Barrier5>(peer);
        ASSERT_EQ(barriers.size(), 20u);
        size_t next = 0;
        for (const Side& side : sides) {
            for (size_t i = 0; i < side.kinds.size(); ++i, ++next) {
                SCOPED_TRACE(next);
                Barrier5* barrier = barriers[next];
                const int kind = side.kinds[i];
                EXPECT_EQ(barrier->getClass()->getReadableName(), UString(kindNames[kind]));
                EXPECT_FALSE(barrier->bRequired);
                EXPECT_TRUE(barrier->bOptional);
                EXPECT_NEAR(barrier->mount.bend, spans[kind], 1e-3f) << "a copy's is a 16-bit float";
                EXPECT_EQ(barrier->mount.rotationOffset, 0.0f);
                EXPECT_FALSE(barrier->mount.bParentSet);
                NavBezier* curve = current<NavBezier>(barrier->getNavigator());
                ASSERT_NE(curve, nullptr);
                EXPECT_EQ(curve->speed, 0.125f);
                std::vector<V3> tangents;
                const std::vector<V3> points = pointsOf(curve->curve, &tangents);
                ASSERT_EQ(points.size(), 2u);
                const float at = static_cast<float>(i);
                const V3 place(side.first.x + side.step.x * at, side.first.y + side.step.y * at, 0.0f);
                EXPECT_EQ(points[0], side.entry);
                EXPECT_NEAR(points[1].x, place.x, 1e-3f);
                EXPECT_NEAR(points[1].y, place.y, 1e-3f);
                EXPECT_EQ(tangents[0], V3(side.inwards.x * 200.0f, side.inwards.y * 200.0f, 0.0f));
                EXPECT_EQ(tangents[1], side.inwards);
                if (peer == Peer::SERVER) places.push_back(place);
            }
        }
    }
    // Eight seconds on, every barrier stands in its place, alike on every peer.
    bench->step(66);
    for (Peer peer : bench->peers()) {
        const std::vector<Barrier5*> barriers = all<Barrier5>(peer);
        ASSERT_EQ(barriers.size(), places.size());
        for (size_t b = 0; b < places.size(); ++b) {
            EXPECT_NEAR(barriers[b]->position.x, places[b].x, 0.01f) << b;
            EXPECT_NEAR(barriers[b]->position.y, places[b].y, 0.01f) << b;
        }
    }
}

TEST_F(Wave4ChaingunsTest, OnlyTheServerSwingsTheCameraToTheNextDiagonalEveryThreeSeconds)
{
    // A 4:3 screen: the first diagonal is atan2(3, 4), not a quarter of a half turn.
    startProbe(Wave4ChaingunsProbe::staticClass(), 117, 0, FORMATION);
    bench->setScreenSize(800, 600);
    ASSERT_TRUE(bench->stepUntil([&] { return gc(Peer::SERVER)->state == GameController::STATE_PLAYING; }, 10.0));
    bench->game->clearSentCalls();
    auto* server = dynamic_cast<Wave4ChaingunsProbe*>(gc(Peer::SERVER)->currentWave);
    auto* client = dynamic_cast<Wave4ChaingunsProbe*>(gc(Peer::CLIENT)->currentWave);
    ASSERT_TRUE(server && client);
    const float corners[4] = {std::atan2(300.0f, 400.0f), std::atan2(300.0f, -400.0f), std::atan2(-300.0f, -400.0f),
                              std::atan2(-300.0f, 400.0f)};
    EXPECT_NEAR(corners[0], 0.6435f, 1e-4f);
    // Five swings in 15 s and a step or five, 3 s apart from the first tick (the frame that reaches
    // or passes the period), round the corners and back to the first.
    bench->step(125);
    ASSERT_EQ(server->swings.size(), 5u);
    double last = 0.0;
    for (size_t k = 0; k < 5; ++k) {
        const double gap = server->swings[k].at - last;
        EXPECT_GE(gap, 3.0 - 1e-6) << k;
        EXPECT_LT(gap, 3.0 + EnemyBench::STEP + 1e-6) << k;
        EXPECT_EQ(server->swings[k].diagonal, int32_t(k % 4)) << k;
        last = server->swings[k].at;
    }
    EXPECT_TRUE(client->swings.empty());
    EXPECT_EQ(client->diagonalIndex, -1);
    const std::vector<SentCall> sent = bench->game->sentCalls(Peer::SERVER, "RPCGameControllerSetCameraHeading");
    EXPECT_EQ(sent.size(), 5u);
    EXPECT_TRUE(bench->game->sentCalls(Peer::CLIENT, "RPCGameControllerSetCameraHeading").empty());
    for (Peer peer : bench->peers())
        EXPECT_NEAR(std::remainder(gc(peer)->heading.to - corners[0], 2.0f * PI), 0.0f, 1e-5f);

    // A late frame: what runs over the period is dropped, so the next swing is a whole period on.
    bench->onServer([&] { server->tick(0.0, 4.0); });
    ASSERT_EQ(server->swings.size(), 6u);
    EXPECT_EQ(server->swings[5].diagonal, 1);
    EXPECT_EQ(server->swingTimer, 0.0);
    bench->step(23);
    EXPECT_EQ(server->swings.size(), 6u);
    bench->step(2);
    ASSERT_EQ(server->swings.size(), 7u);
    EXPECT_EQ(server->swings[6].diagonal, 2);
    for (Peer peer : bench->peers())
        EXPECT_NEAR(std::remainder(gc(peer)->heading.to - corners[2], 2.0f * PI), 0.0f, 1e-5f);
}

TEST(LaneWavesCampaignTest, PlaysTheirGlobalWavesUnderTheQuotedIds)
{
    struct Row {
        int32_t wave;
        uint32_t classId;
        int32_t repeatIndex;
    };
    const Row rows[] = {{117, 0xd4cbf847u, 0}, {13, 0x318b2e3eu, 0}, {88, 0x318b2e3eu, 1},
                        {26, 0x34bc03afu, 0},  {65, 0x9b72c038u, 0}, {43, 0xbc7df853u, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.wave);
        ClassRecord* wave = Campaign::findWaveClass(row.wave);
        ASSERT_NE(wave, nullptr);
        EXPECT_EQ(wave->classId, row.classId);
        EXPECT_EQ(wave->parent, Wave::staticClass());
        EXPECT_EQ(Campaign::waveEntry(row.wave).repeatIndex, row.repeatIndex);
    }
    const std::pair<uint32_t, const char16_t*> calls[] = {
        {0x15bfd711u, u"RPCWave4ChaingunsCreateWave"},    {0x0c1a92afu, u"RPCWave4CyclicGroupsStart"},
        {0x5b5c8a28u, u"RPCWave4CyclicGroupsCreateWave"}, {0x18aa76f9u, u"RPCWave4LaneCrossingCreateWave"},
        {0x073def62u, u"RPCWave4LaneHighwayCreateWave"},  {0x7661529du, u"RPCWave5Saucers4VendorsCreateWave"}};
    for (const auto& [id, name] : calls) {
        ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(id);
        ASSERT_NE(call, nullptr) << N(name);
        EXPECT_EQ(call->getReadableName(), UString(name));
    }
}

} // namespace wave4_chainguns_test
