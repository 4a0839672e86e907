// The force fields: the disc test in every phase, the hole of the ring included, the end with
// their maker and the ring's width per class.
#include "game/projectiles/BulletForceField.h"

#include "engine/media/images/Quad.h"
#include "tests/game/projectiles/EnemyShotTestBed.h"

using namespace projectiletest;
using testsupport::Peer;

namespace
{

struct BulletForceFieldTest : EnemyShotTest {
    // The maker is handed over as the server's copy because the launch sets up the server's field.
    // The template parameter picks the class, so the same arguments can start either kind of ring.
    template <class T> T* field(Target* from, const V3& at, float radius, double rate, double fade)
    {
        return launch<T>([&](T* f) { f->launch(game->copyOn(Peer::SERVER, from), at, radius, rate, fade); });
    }
};

TEST_F(BulletForceFieldTest, AShipInsideTheRingsHoleIsHitFromTheFirstTickWhileTheFieldGrows)
{
    Target* emitter = addEmitter();
    // The ship sits exactly at the field's centre, so its distance is 0 and it counts as inside
    // however small the radius is. A test against the drawn band alone would miss it once the hole
    // opens.
    Target* inside = addShip(V3(-200.0f, 0.0f, 0.0f), 5.0f);
    field<BulletForceFieldElectro>(emitter, V3(-200.0f, 0.0f, 0.0f), 200.0f, 0.5, 0.25);
    game->frame();
    EXPECT_EQ(hitsOn(Peer::SERVER, inside), 1u) << "while the radius is still almost 0";
    game->frames(10);
    EXPECT_EQ(hitsOn(Peer::SERVER, inside), 11u) << "on every tick";
}

TEST_F(BulletForceFieldTest, AShipOutsideIsReachedOnlyOnceTheDiscHasGrownToIt)
{
    Target* emitter = addEmitter();
    Target* ship = addShip(V3(200.0f, 150.0f, 0.0f), 10.0f);
    auto* f = field<BulletForceFieldGold>(emitter, V3(200.0f, 0.0f, 0.0f), 200.0f, 0.5, 0.25);
    BulletForceField* s = game->copyOn(Peer::SERVER, f);
    int k = 0;
    // The cap of 60 frames ends the loop if the disc never arrives. The assertion after it then
    // stops the test before the radius is judged.
    while (hitsOn(Peer::SERVER, ship) == 0 && k < 60) {
        game->frame();
        ++k;
    }
    ASSERT_GT(hitsOn(Peer::SERVER, ship), 0u);
    // Reached when 10 + R passes 150: R = 200 (1 - (1 - m)^2) with m = progress / 0.25.
    EXPECT_GT(s->currentRadius(), 140.0f);
    // The ship's centre is 150 away, so an edge beyond that would mean the hit came too late,
    // after the ship's near side at 140 had been passed.
    EXPECT_LT(s->currentRadius(), 150.0f);
}

TEST_F(BulletForceFieldTest, AFieldWhoseMakerDiesGoesAtOnce)
{
    Target* emitter = addEmitter();
    // The id is kept instead of the pointer, since the field is expected to be gone when it is
    // looked up again.
    const int32_t id = field<BulletForceFieldElectro>(emitter, V3(), 100.0f, 0.1, 0.25)->objectUID;
    game->frames(3);
    const int32_t emitterId = emitter->objectUID;
    // The flag is set on the server alone, so the field missing on the client shows that its end
    // travelled there.
    game->on(Peer::SERVER, [&] { game->server->lookupObject(emitterId)->bDead = true; });
    game->frames(3);
    EXPECT_FALSE(alive(Peer::SERVER, id));
    EXPECT_FALSE(alive(Peer::CLIENT, id));
}

TEST_F(BulletForceFieldTest, TheGoldRingIsHalfAsWideAsItsQuadAndTheElectroRingAsWide)
{
    Target* emitter = addEmitter();
    auto* gold = field<BulletForceFieldGold>(emitter, V3(), 100.0f, 0.5, 0.25);
    auto* electro = field<BulletForceFieldElectro>(emitter, V3(), 100.0f, 0.5, 0.25);
    // The client needs its own copies before they can be looked up below.
    game->frames(2);
    BulletForceField* g = game->copyOn(Peer::CLIENT, gold);
    BulletForceField* e = game->copyOn(Peer::CLIENT, electro);
    // With a quad 64 high, the gold ring would be 32 wide and the electro ring 64.
    EXPECT_FLOAT_EQ(g->ringWidth(), 0.5f * g->classprop_pRefQuad->height);
    EXPECT_FLOAT_EQ(e->ringWidth(), e->classprop_pRefQuad->height);
    EXPECT_NE(g->pSkin, nullptr);
}

} // namespace
