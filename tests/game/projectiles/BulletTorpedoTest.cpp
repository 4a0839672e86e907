// The torpedo: hull and propeller frames of its sheet, the swept test and its bubble trail.
#include "game/projectiles/BulletTorpedo.h"

#include "engine/media/images/Texture.h"
#include "game/shell/ResourceLookup.h"
#include "support/TestGlobal.h"
#include "tests/game/projectiles/EnemyShotTestBed.h"

#include <set>

using namespace projectiletest;
using testsupport::Peer;

namespace
{

using BulletTorpedoTest = EnemyShotTest;

// The test bed cuts the sheet into four frames, so the hull shows index 3 and the propeller 0, 1
// and 2. Skins are compared by address with those of the sheet.
TEST_F(BulletTorpedoTest, ASheetOfNFramesTurnsThePropellerThroughTheFirstNMinusOneAndTheHullIsTheLast)
{
    auto* torpedo = launch<BulletTorpedo>([](BulletTorpedo* t) { t->launch(V3(), 0.0f, 0.0f); });
    game->frames(2);
    BulletTorpedo* drawn = game->copyOn(Peer::CLIENT, torpedo);
    ASSERT_NE(drawn, nullptr);
    Texture* sheet = findOptionalTexture(u"torpedo");
    ASSERT_EQ(sheet->skins.size(), 4u);
    EXPECT_EQ(drawn->pSkin, sheet->skins[3]);
    std::set<size_t> shown;
    // One second gives the propeller time for its whole cycle. The set then shows both that each
    // of the three frames appeared and that the hull's frame did not.
    for (int i = 0; i < 60; ++i) {
        game->frame();
        auto at = std::find(sheet->skins.begin(), sheet->skins.end(), drawn->propeller.pSkin);
        ASSERT_NE(at, sheet->skins.end());
        shown.insert(static_cast<size_t>(at - sheet->skins.begin()));
    }
    EXPECT_EQ(shown, (std::set<size_t>{0, 1, 2}));
    EXPECT_EQ(drawn->pSkin, sheet->skins[3]);
}

// The ship jumps from 150 units on one side to 150 on the other with a radius of 10, out of reach
// at both ends, so only the swept path can touch the torpedo.
TEST_F(BulletTorpedoTest, AShipCrossingTheTorpedoWithinOneFrameIsHitAndTheTorpedoGoes)
{
    Target* ship = addShip(V3(0.0f, 150.0f, 0.0f), 10.0f);
    const int32_t id = launch<BulletTorpedo>([](BulletTorpedo* t) { t->launch(V3(), 0.0f, 0.0f); })->objectUID;
    game->frame();
    moveShip(ship, V3(0.0f, -150.0f, 0.0f));
    game->frames(3);
    EXPECT_EQ(hitsOn(Peer::SERVER, ship), 1u);
    EXPECT_EQ(hitsOn(Peer::CLIENT, ship), 1u);
    EXPECT_FALSE(alive(Peer::CLIENT, id));
}

TEST_F(BulletTorpedoTest, BubblesTrailFromATenthOfASecondOnOnlyAtDetailOneOrMore)
{
    testsupport::TestGlobal shell;
    for (int32_t detail : {0, 1}) {
        SCOPED_TRACE(detail);
        shell.configuration.detail = detail;
        ZeqBase* low = gc(Peer::CLIENT)->lowEffectLayer;
        ASSERT_NE(low, nullptr);
        auto* torpedo = launch<BulletTorpedo>([](BulletTorpedo* t) { t->launch(V3(), 0.0f, 0.0f); });
        game->frames(2);
        // The count is taken after 2 frames; 3 more make 0.083 s, still under 0.1 s, and the 20
        // after those lead well past it.
        const int before = low->countChildren();
        // 0.1 s after launch at the earliest.
        game->frames(3);
        EXPECT_EQ(low->countChildren(), before);
        game->frames(20);
        if (detail)
            EXPECT_GT(low->countChildren(), before);
        else
            EXPECT_EQ(low->countChildren(), before);
        // The torpedo of the first pass has to go, or it would still be flying when the detail
        // becomes 1 and could add bubbles to the second count.
        game->on(Peer::SERVER, [&] { game->copyOn(Peer::SERVER, torpedo)->bDead = true; });
        game->frames(2);
    }
}

} // namespace
