// The taper beams: hits only while fully open, the swept cone, the end with the firing object and
// a strip drawn the same size whatever the class's scale.
#include "game/projectiles/BulletTaper.h"

#include "game/effects/TaperStripSkin.h"
#include "tests/game/projectiles/EnemyShotTestBed.h"

using namespace projectiletest;
using testsupport::Peer;

namespace
{

// Beams are launched on the server, whole frames run, and the tests then read the hits noted by
// the server's targets, the object tables of the peers or the strip of the client's copy. Two
// beams are plain locals instead, one to take its state from a packet and one to fail for want of
// its picture. Where a beam or its emitter may go, the tests hold its id, since the pointer does
// not outlive the object.
struct BulletTaperTest : EnemyShotTest {
    template <class T> T* beam(Target* from, float angle, float aperture, double rate, double fade)
    {
        return launch<T>([&](T* b) { b->launch(game->copyOn(Peer::SERVER, from), V3(), angle, aperture, rate, fade); });
    }
};

TEST_F(BulletTaperTest, ABeamOfRateTwoAndFadeAQuarterHitsOnlyWhileFullyOpen)
{
    Target* emitter = addEmitter();
    Target* ship = addShip(V3(200.0f, 0.0f, 0.0f), 10.0f);
    const int32_t id = beam<BulletTaperBlue>(emitter, 0.0f, 0.5f, 2.0, 0.25)->objectUID;
    std::vector<int> frames;
    size_t seen = 0;
    int k = 0;
    // The cap of 60 frames, twice the expected life, ends the loop if the beam is never removed.
    while (alive(Peer::SERVER, id) && k < 60) {
        game->frame();
        ++k;
        if (hitsOn(Peer::SERVER, ship) > seen) frames.push_back(k);
        seen = hitsOn(Peer::SERVER, ship);
    }
    ASSERT_FALSE(frames.empty());
    // 0.125 s is frame 7.5, 0.375 s frame 22.5; the beam lives 30 frames.
    EXPECT_EQ(frames.front(), 8);
    EXPECT_EQ(frames.back(), 22);
    // Frames 8 to 22 inclusive are 15, so no frame between the two ends went without a hit, and a
    // hit does not remove the beam.
    EXPECT_EQ(frames.size(), 15u);
    EXPECT_LE(k, 31);
    EXPECT_FALSE(alive(Peer::SERVER, id));
}

// At both ends of its jump the ship is 60 units off the axis with a radius of 5, so only a test
// that sweeps its circle between the two places finds the contact. The other ship lies on the axis
// extended backwards, where a test against an endless line would hit it.
TEST_F(BulletTaperTest, AShipCrossingTheAxisWithinOneTickIsHitAndOneBehindTheApexNever)
{
    Target* emitter = addEmitter();
    Target* crossing = addShip(V3(200.0f, 60.0f, 0.0f), 5.0f);
    Target* behind = addShip(V3(-100.0f, 0.0f, 0.0f), 5.0f);
    // A hair-thin beam along +x, fully open from its first tick.
    beam<BulletTaperGold>(emitter, 0.0f, 0.001f, 0.5, 0.0);
    game->frames(2);
    EXPECT_EQ(hitsOn(Peer::SERVER, crossing), 0u);
    moveShip(crossing, V3(200.0f, -60.0f, 0.0f));
    game->frame();
    EXPECT_EQ(hitsOn(Peer::SERVER, crossing), 1u);
    EXPECT_EQ(hitsOn(Peer::SERVER, behind), 0u);
}

// At rate 0.1 the beam would last 10 s, so its removal within a few frames can only follow from
// the death of the emitter.
TEST_F(BulletTaperTest, ABeamWhoseFiringObjectDiesGoesAtOnceEvenWhenOpen)
{
    Target* emitter = addEmitter();
    const int32_t id = beam<BulletTaperGold>(emitter, 0.0f, 0.2f, 0.1, 0.0)->objectUID;
    game->frames(3);
    const int32_t emitterId = emitter->objectUID;
    game->on(Peer::SERVER, [&] { game->server->lookupObject(emitterId)->bDead = true; });
    game->frames(3);
    EXPECT_FALSE(alive(Peer::SERVER, emitterId));
    EXPECT_FALSE(alive(Peer::SERVER, id));
    EXPECT_FALSE(alive(Peer::CLIENT, id));
}

TEST_F(BulletTaperTest, ScaleTwoBeamsDrawTheSameSizeAsScaleOne)
{
    Target* emitter = addEmitter();
    auto* one = beam<BulletTaperBlue>(emitter, 0.0f, 0.2f, 0.5, 0.25);
    auto* two = beam<BulletTaperElectro>(emitter, 0.0f, 0.2f, 0.5, 0.25);
    game->frames(20);
    BulletTaper* drawnOne = game->copyOn(Peer::CLIENT, one);
    BulletTaper* drawnTwo = game->copyOn(Peer::CLIENT, two);
    auto* stripOne = dynamic_cast<TaperStripSkin*>(drawnOne->pSkin);
    auto* stripTwo = dynamic_cast<TaperStripSkin*>(drawnTwo->pSkin);
    ASSERT_NE(stripOne, nullptr);
    ASSERT_NE(stripTwo, nullptr);
    EXPECT_EQ(stripOne->columns, 8) << "detail 0";
    EXPECT_EQ(drawnTwo->scale.x, 2.0f);
    // Strip width times object scale is the drawn width, so the class of scale 2 must hold a strip
    // half as wide as the class of scale 1.
    EXPECT_FLOAT_EQ(stripOne->width * drawnOne->scale.x, stripTwo->width * drawnTwo->scale.x);
    EXPECT_GT(drawnOne->beamLength, 0.0f);
    // The strip narrows towards the firing object: its start width there, wider at the far end.
    float length = 0.0f, nearWidth = 0.0f, farWidth = 0.0f;
    drawnTwo->stripShape(0.2f, &length, &nearWidth, &farWidth);
    EXPECT_FLOAT_EQ(nearWidth, 16.0f);
    EXPECT_GT(farWidth, nearWidth);
}

} // namespace

namespace
{

// One method both writes and reads, by the mode of the packet. The copy is never launched, so the
// launch values can reach it only through the packet.
TEST_F(BulletTaperTest, AJoiningPeerTakesTheApertureAndLifeFromTheState)
{
    Target* emitter = addEmitter();
    auto* taper = beam<BulletTaperPink>(emitter, 1.0f, 0.75f, 0.5, 0.25);
    game->frames(10);
    game->on(Peer::SERVER, [&] {
        Packet packet(PACKET_NETWORK, 4096);
        taper->netSerializeState(packet);
        packet.rewindToRead();
        BulletTaperPink copy;
        copy.netSerializeState(packet);
        EXPECT_FALSE(packet.hasReadError());
        EXPECT_EQ(copy.maxAperture, 0.75f);
        EXPECT_NEAR(copy.progress, taper->progress, 1e-3f);
        EXPECT_EQ(copy.rate, 0.5);
        EXPECT_EQ(copy.fade, 0.25);
        EXPECT_NEAR(copy.travelAngle, 1.0f, 1e-3f);
    });
}

} // namespace

namespace
{

TEST_F(BulletTaperTest, ABeamWithoutItsReferenceQuadIsFatalWhenItsStripIsBuilt)
{
    // Nothing here provides "taperBeamRings:0".
    BulletTaperRings rings;
    EXPECT_EQ(rings.classprop_pRefQuad, nullptr);
    EXPECT_FATAL(rings.netPostReplicate(), "classprop_pRefQuad!=NULL");
}

} // namespace
