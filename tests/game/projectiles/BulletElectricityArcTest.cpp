// The electric arcs: hits only while burning, the end with the emitter, the sweep the short way
// round, and the skin that the replication builds.
#include "game/projectiles/BulletElectricityArc.h"

#include "game/effects/ElectricityArcSkin.h"
#include "tests/game/projectiles/EnemyShotTestBed.h"

#include <cmath>
#include <numbers>

using namespace projectiletest;
using testsupport::Peer;

namespace
{

// Degrees times this give radians; radians divided by it give degrees again.
constexpr float DEG = std::numbers::pi_v<float> / 180.0f;

struct BulletElectricityArcTest : EnemyShotTest {
    // The frames (counted from the launch) in which the ship's hit count grew on the server.
    std::vector<int> hitFrames(Target* ship, int32_t arcId, int limit)
    {
        std::vector<int> frames;
        // Starting from the hits already present keeps earlier ones out of the list.
        size_t seen = hitsOn(Peer::SERVER, ship);
        // k starts at one, so a recorded k is the number of frames run when the hit appeared. The
        // loop also ends once the arc is gone, so the limit may exceed the arc's life.
        for (int k = 1; k <= limit && alive(Peer::SERVER, arcId); ++k) {
            game->frame();
            if (hitsOn(Peer::SERVER, ship) > seen) frames.push_back(k);
            seen = hitsOn(Peer::SERVER, ship);
        }
        return frames;
    }
};

// A rate of 0.5 gives a life of 1 / 0.5 = 2 seconds, or 120 frames. A quarter of it fades in and a
// quarter fades out, 30 frames each, which leaves frames 30 to 90 for burning.
TEST_F(BulletElectricityArcTest, AnArcOfRateHalfAndFadeAQuarterHitsOnEveryTickFromHalfASecondToOneAndAHalf)
{
    Target* emitter = addEmitter();
    Target* ship = addShip(V3(100.0f, 0.0f, 0.0f), 10.0f);
    auto* arc = launch<BulletElectricityArc1>(
        [&](BulletElectricityArc1* a) { a->launch(game->copyOn(Peer::SERVER, emitter), V3(), 0.0f, 0.5, 0.25); });
    const int32_t id = arc->objectUID;
    const std::vector<int> frames = hitFrames(ship, id, 200);
    // front() and back() are undefined on an empty vector, so the test must stop here if nothing
    // was hit.
    ASSERT_FALSE(frames.empty());
    // 60 frames a second: burning from frame 30 to frame 90, every tick.
    EXPECT_GE(frames.front(), 29);
    EXPECT_LE(frames.front(), 31);
    EXPECT_GE(frames.back(), 89);
    EXPECT_LE(frames.back(), 91);
    // Each frame is listed at most once, so a size equal to the span means no gap: frames 30 to 90
    // must give 61 entries.
    EXPECT_EQ(frames.size(), static_cast<size_t>(frames.back() - frames.front() + 1));
    EXPECT_FALSE(alive(Peer::SERVER, id)) << "gone at the end of its life";
}

// Two fades of 0.6 add up to 1.2 lives and overlap, so no stretch is left for burning. At rate 2
// the life is 30 frames, and the limit of 60 covers it whole.
TEST_F(BulletElectricityArcTest, AnArcWithMoreThanHalfItsLifeFadingNeverBurns)
{
    Target* emitter = addEmitter();
    Target* ship = addShip(V3(100.0f, 0.0f, 0.0f), 10.0f);
    auto* arc = launch<BulletElectricityArc1>(
        [&](BulletElectricityArc1* a) { a->launch(game->copyOn(Peer::SERVER, emitter), V3(), 0.0f, 2.0, 0.6); });
    EXPECT_TRUE(hitFrames(ship, arc->objectUID, 60).empty());
}

// At rate 0.1 the arc would live ten seconds, so its end within these few frames can only come
// from the emitter.
TEST_F(BulletElectricityArcTest, TheArcGoesOnTheNextServerTickAfterItsEmitter)
{
    Target* emitter = addEmitter();
    auto* arc = launch<BulletElectricityArc5>(
        [&](BulletElectricityArc5* a) { a->launch(game->copyOn(Peer::SERVER, emitter), V3(), 0.0f, 0.1, 0.25); });
    const int32_t id = arc->objectUID;
    game->frames(3);
    ASSERT_TRUE(alive(Peer::SERVER, id));
    const int32_t emitterId = emitter->objectUID;
    game->on(Peer::SERVER, [&] { game->server->lookupObject(emitterId)->bDead = true; });
    int frames = 0;
    while (alive(Peer::SERVER, emitterId) && frames < 5) {
        game->frame();
        ++frames;
    }
    ASSERT_FALSE(alive(Peer::SERVER, emitterId));
    // The emitter is already gone from the server here; the arc gets exactly one more tick to
    // notice.
    game->frame();
    EXPECT_FALSE(alive(Peer::SERVER, id));
    game->frames(2);
    EXPECT_FALSE(alive(Peer::CLIENT, id));
}

// The short way from 350 to 10 degrees is 20 degrees through nought; the long way would pass 180
// and leave the checked range.
TEST_F(BulletElectricityArcTest, ASweepFromThreeHundredFiftyToTenDegreesTurnsTwentyDegreesThroughNought)
{
    Target* emitter = addEmitter();
    auto* arc = launch<BulletElectricityArcSweeping1>([&](BulletElectricityArcSweeping1* a) {
        a->launchSweeping(game->copyOn(Peer::SERVER, emitter), V3(), 350.0f * DEG, 10.0f * DEG, 1.0, 0.25);
    });
    const int32_t id = arc->objectUID;
    // The client needs its copy before the loop starts, as the loop runs only while the client's
    // arc is alive.
    game->frames(2);
    float last = 0.0f;
    for (int k = 0; k < 70 && alive(Peer::CLIENT, id); ++k) {
        for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
            auto* copy = static_cast<BulletElectricityArcSweeping*>(game->role(peer).lookupObject(id));
            // The server can drop its arc before the client does, so one lookup may be null while
            // the loop still runs.
            if (!copy) continue;
            // The remainder folds the angle into minus 180 to 180 degrees, so 350 reads as -10 and
            // the range has no jump at nought.
            const float a = std::remainder(copy->travelAngle, 2.0f * std::numbers::pi_v<float>) / DEG;
            // The angles travel as 16-bit floats: a quarter of a degree either way.
            EXPECT_GE(a, -10.25f) << "frame " << k;
            EXPECT_LE(a, 10.25f) << "frame " << k;
            if (peer == Peer::CLIENT) last = a;
        }
        game->frame();
    }
    EXPECT_NEAR(last, 10.0f, 0.5f);
}

TEST_F(BulletElectricityArcTest, TheSkinIsBuiltOnEveryPeerWithItsKnotsAndWidth)
{
    Target* emitter = addEmitter();
    auto* arc = launch<BulletElectricityArc5>(
        [&](BulletElectricityArc5* a) { a->launch(game->copyOn(Peer::SERVER, emitter), V3(), 0.5f, 0.5, 0.25); });
    game->frames(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        BulletElectricityArc5* copy = game->copyOn(peer, arc);
        ASSERT_NE(copy, nullptr);
        ElectricityArcSkin* skin = copy->arcSkin();
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->numKnots, 8) << "detail 0 draws 8 knots";
        EXPECT_EQ(skin->taper, 0.25f);
        EXPECT_EQ(copy->scale.x, 5.0f);
        EXPECT_EQ(copy->playerOwner.get(), nullptr);
    }
    // Fading in: the drawn width follows the intensity.
    BulletElectricityArc5* drawn = game->copyOn(Peer::CLIENT, arc);
    bool bBurning = false;
    const float strength = BulletElectricityArc::intensity(drawn->progress, drawn->fade, &bBurning);
    EXPECT_FALSE(bBurning);
    // The height is half the width of 5 times the intensity: at a progress of 1/60 the intensity
    // is (1/60) / 0.25 = 1/15, and the height about 0.17.
    EXPECT_NEAR(drawn->arcSkin()->heightScale, 2.5f * strength, 1e-5f);
}

// The intensity is the distance to the nearer end of the life divided by the fade, held at 1:
// 0.125 / 0.25 = 0.5 on both slopes. The flag is not reset between the calls, so the last check
// also shows that the function clears it.
TEST(BulletElectricityArcLife, TheIntensityRisesBurnsAndFalls)
{
    bool bBurning = false;
    EXPECT_FLOAT_EQ(BulletElectricityArc::intensity(0.125f, 0.25, &bBurning), 0.5f);
    EXPECT_FALSE(bBurning);
    EXPECT_FLOAT_EQ(BulletElectricityArc::intensity(0.5f, 0.25, &bBurning), 1.0f);
    EXPECT_TRUE(bBurning);
    EXPECT_FLOAT_EQ(BulletElectricityArc::intensity(0.875f, 0.25, &bBurning), 0.5f);
    EXPECT_FALSE(bBurning);
}

} // namespace

namespace
{

// The ship's centre is 80 units from the band's line before and after the move, so neither
// position touches it. The hit has to come from the ground covered between the two ticks.
TEST_F(BulletElectricityArcTest, AShipCrossingTheBandWithinOneTickIsHit)
{
    Target* emitter = addEmitter();
    Target* ship = addShip(V3(300.0f, 80.0f, 0.0f), 5.0f);
    // Burning from its first tick: a thin band along +x.
    launch<BulletElectricityArc1>(
        [&](BulletElectricityArc1* a) { a->launch(game->copyOn(Peer::SERVER, emitter), V3(), 0.0f, 0.1, 0.0); });
    game->frames(2);
    EXPECT_EQ(hitsOn(Peer::SERVER, ship), 0u);
    moveShip(ship, V3(300.0f, -80.0f, 0.0f));
    game->frame();
    EXPECT_EQ(hitsOn(Peer::SERVER, ship), 1u);
}

TEST_F(BulletElectricityArcTest, AJoiningPeerTakesTheLifeAndTheSweepFromTheState)
{
    Target* emitter = addEmitter();
    auto* arc = launch<BulletElectricityArcSweeping1>([&](BulletElectricityArcSweeping1* a) {
        a->launchSweeping(game->copyOn(Peer::SERVER, emitter), V3(), 0.5f, 1.5f, 0.5, 0.25);
    });
    // Ten frames bring the progress to about 0.08, so a copy left at a progress of nought would
    // fail the comparison.
    game->frames(10);
    game->on(Peer::SERVER, [&] {
        Packet packet(PACKET_NETWORK, 4096);
        arc->netSerializeState(packet);
        packet.rewindToRead();
        BulletElectricityArcSweeping1 copy;
        copy.netSerializeState(packet);
        EXPECT_FALSE(packet.hasReadError());
        EXPECT_NEAR(copy.progress, arc->progress, 1e-3f);
        EXPECT_EQ(copy.rate, 0.5);
        EXPECT_EQ(copy.fade, 0.25);
        EXPECT_NEAR(copy.sweep.to, arc->sweep.to, 1e-3f);
        EXPECT_NEAR(copy.sweep.progress, arc->sweep.progress, 1e-3f);
    });
}

} // namespace
