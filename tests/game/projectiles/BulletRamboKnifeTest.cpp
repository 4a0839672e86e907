// The thrown knife: the whole blade strikes, nothing behind or beyond it does.
#include "game/projectiles/BulletRamboKnife.h"

#include "tests/game/projectiles/EnemyShotTestBed.h"

using namespace projectiletest;
using testsupport::Peer;

namespace
{

using BulletRamboKnifeTest = EnemyShotTest;

TEST(BulletRamboKnifeBlade, TheSegmentTestCoversTheWholeBladeAndNoMore)
{
    struct Case {
        const char* what;
        V3 centre;
        bool bHit;
    };
    // A blade of length 64 from the rear end (0, 0) along +x; circles of radius 5.
    const Case cases[] = {
        {"just behind the rear end, touching it", V3(-3.0f, 0.0f, 0.0f), true},
        {"behind the rear end by more than the radius", V3(-6.0f, 0.0f, 0.0f), false},
        {"beside the handle", V3(2.0f, 4.0f, 0.0f), true},
        {"beside the middle", V3(32.0f, -4.9f, 0.0f), true},
        {"too far beside", V3(32.0f, 5.1f, 0.0f), false},
        {"beyond the tip within reach", V3(68.0f, 0.0f, 0.0f), true},
        {"beyond the tip out of reach", V3(70.0f, 0.0f, 0.0f), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BulletRamboKnife::bladeTouches(V3(), 0.0f, 64.0f, c.centre, 5.0f), c.bHit) << c.what;
}

TEST_F(BulletRamboKnifeTest, AShipTouchingOnlyTheHandleEndIsHit)
{
    // The knife's sprite is 64 units long: its rear end lies 32 behind its centre.
    Target* handle = addShip(V3(-100.0f - 35.0f, 0.0f, 0.0f), 5.0f);
    Target* behind = addShip(V3(100.0f - 38.0f, 0.0f, 0.0f), 5.0f);
    const int32_t a = launch<BulletRamboKnife>([](BulletRamboKnife* k) {
                          k->launch(V3(-100.0f, 0.0f, 0.0f), 0.0f, 0.0f);
                      })->objectUID;
    const int32_t b =
        launch<BulletRamboKnife>([](BulletRamboKnife* k) { k->launch(V3(100.0f, 0.0f, 0.0f), 0.0f, 0.0f); })->objectUID;
    game->frames(3);
    EXPECT_EQ(hitsOn(Peer::CLIENT, handle), 1u);
    EXPECT_EQ(hitsOn(Peer::CLIENT, behind), 0u);
    EXPECT_FALSE(alive(Peer::CLIENT, a));
    EXPECT_TRUE(alive(Peer::CLIENT, b));
}

} // namespace
