// Droppings fly straight with a fixed reach and a one-cycle-a-second animation.
#include "game/projectiles/BulletDroppings.h"

#include "engine/media/images/Texture.h"
#include "game/shell/ResourceLookup.h"
#include "tests/game/projectiles/EnemyShotTestBed.h"

using namespace projectiletest;
using testsupport::Peer;

namespace
{

using BulletDroppingsTest = EnemyShotTest;

// The ships stand 17 and 19 units from their droppings with a radius of 10, which leaves gaps of 7
// and 9 on either side of the reach of 8. A reach multiplied by the scale of 3 would be 24 and
// would strike both.
TEST_F(BulletDroppingsTest, TheReachIsEightUnitsWhateverTheScaleAndTheDroppingGoesOnHit)
{
    Target* reached = addShip(V3(-100.0f, 17.0f, 0.0f), 10.0f);
    Target* missed = addShip(V3(100.0f, 19.0f, 0.0f), 10.0f);
    // The id is kept instead of the pointer, since this dropping is removed when it hits.
    const int32_t a = launch<BulletDroppings>([](BulletDroppings* d) {
                          d->launch(V3(-100.0f, 0.0f, 0.0f), 0.0f, 0.0f, 3.0f);
                      })->objectUID;
    const int32_t b = launch<BulletDroppings>([](BulletDroppings* d) {
                          d->launch(V3(100.0f, 0.0f, 0.0f), 0.0f, 0.0f, 3.0f);
                      })->objectUID;
    game->frames(3);
    EXPECT_EQ(hitsOn(Peer::CLIENT, reached), 1u);
    EXPECT_EQ(hitsOn(Peer::CLIENT, missed), 0u);
    EXPECT_FALSE(alive(Peer::CLIENT, a));
    EXPECT_TRUE(alive(Peer::CLIENT, b));
    auto* copy = static_cast<BulletDroppings*>(game->client->lookupObject(b));
    EXPECT_EQ(copy->scale.x, 3.0f);
}

TEST_F(BulletDroppingsTest, TheAnimationTurnsOnceASecond)
{
    auto* shot = launch<BulletDroppings>([](BulletDroppings* d) { d->launch(V3(), 0.0f, 0.0f, 1.0f); });
    game->frames(2);
    BulletDroppings* copy = game->copyOn(Peer::CLIENT, shot);
    // Setting the copy's phase to nought makes the result independent of the frames before; 30
    // frames at 60 a second then give 0.5.
    copy->animPhase = 0.0f;
    game->frames(30);
    EXPECT_NEAR(copy->animPhase, 0.5f, 1e-3f);
    EXPECT_EQ(copy->pSkin, findOptionalTexture(u"bulletDroppings")->skins[2]);
}

} // namespace
