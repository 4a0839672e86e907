// The enemies' bolts on a server and a client: reach scaled by the bolt, the first circle in list
// order, the swept test, the animation and the layered front sprite.
#include "game/projectiles/BulletBolt.h"

#include "engine/media/images/Texture.h"
#include "game/shell/ResourceLookup.h"
#include "tests/game/projectiles/EnemyShotTestBed.h"

#include <algorithm>

using namespace projectiletest;
using testsupport::Peer;

namespace
{

// Launches enemy bolts on the server, runs frames and compares the outcome on both peers. Ships
// are plain targets that note their hits, and each peer keeps its own record of them. A bolt is
// gone after its hit, so tests that ask whether it is still alive keep its objectUID and not the
// pointer. Most launches use speed 0, which leaves reach, list order or animation as the one thing
// that varies.
struct BulletBoltTest : EnemyShotTest {
    // The colour is fixed here and checked again in the launch test, so the two have to change
    // together.
    BulletBolt3* bolt(const V3& at, float angle, float speed, float scale)
    {
        return launch<BulletBolt3>([&](BulletBolt3* b) { b->launch(at, angle, speed, scale, 0xff80ffffu); });
    }
};

TEST_F(BulletBoltTest, AScaledBoltReachesEightUnitsPerScaleBeyondACircle)
{
    struct Case {
        float scale;
        float distance;
        bool bHit;
    };
    // Circles of radius 10: a bolt of scale s reaches 10 + 8 s. The cases stand side by side.
    const Case cases[] = {{2.0f, 25.0f, true}, {2.0f, 27.0f, false}, {1.0f, 17.0f, true}, {1.0f, 19.0f, false}};
    std::vector<Target*> ships;
    std::vector<int32_t> shots;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Columns 150 apart keep the cases independent: the longest reach is 10 + 8 x 2 = 26,
        // while a neighbour's ship is more than 100 away.
        const float x = -300.0f + 150.0f * static_cast<float>(i);
        ships.push_back(addShip(V3(x + cases[i].distance, 100.0f, 0.0f), 10.0f));
        shots.push_back(bolt(V3(x, 100.0f, 0.0f), 0.0f, 0.0f, cases[i].scale)->objectUID);
    }
    game->frames(3);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "scale " << cases[i].scale << " at " << cases[i].distance);
        EXPECT_EQ(hitsOn(Peer::SERVER, ships[i]), cases[i].bHit ? 1u : 0u);
        EXPECT_EQ(hitsOn(Peer::CLIENT, ships[i]), cases[i].bHit ? 1u : 0u);
        EXPECT_EQ(alive(Peer::SERVER, shots[i]), !cases[i].bHit) << "a bolt goes on hit";
    }
}

TEST_F(BulletBoltTest, OnlyTheFirstOverlappedShipInTheListIsHitAndNoOneCounts)
{
    // Both ships are within the reach of 18, and the second sits exactly on the bolt. The first is
    // hit all the same, so list order decides and not distance.
    Target* first = addShip(V3(4.0f, 0.0f, 0.0f), 10.0f);
    Target* second = addShip(V3(0.0f, 0.0f, 0.0f), 10.0f);
    const int32_t shot = bolt(V3(), 0.0f, 0.0f, 1.0f)->objectUID;
    game->frames(3);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_EQ(hitsOn(peer, first), 1u);
        EXPECT_EQ(hitsOn(peer, second), 0u);
        // Hits by enemy bolts must leave the shot statistics alone on both peers.
        EXPECT_EQ(gc(peer)->waveStatistics.shotsFired, 0);
        EXPECT_EQ(gc(peer)->waveStatistics.shotsImpacted, 0);
        EXPECT_FALSE(alive(peer, shot));
    }
    game->expectSameObjects();
}

TEST_F(BulletBoltTest, AShipCrossingTheBoltWithinOneFrameIsHit)
{
    Target* ship = addShip(V3(0.0f, 200.0f, 0.0f), 10.0f);
    bolt(V3(), 0.0f, 0.0f, 1.0f);
    game->frame();
    // Through the bolt to the far side in one frame: the sweep finds it on the way.
    moveShip(ship, V3(0.0f, 100.0f, 0.0f));
    game->frame();
    // Before and after this move the ship is 100 from the bolt, far outside the reach of 18, so a
    // test of end positions alone would find nothing.
    moveShip(ship, V3(0.0f, -100.0f, 0.0f));
    game->frames(3);
    EXPECT_EQ(hitsOn(Peer::SERVER, ship), 1u);
}

TEST_F(BulletBoltTest, TheLaunchFliesTheBoltOnEveryPeerAndTheScaleTakesEffectAfterReplication)
{
    BulletBolt3* shot = bolt(V3(10.0f, 20.0f, 5.0f), 0.0f, 60.0f, 2.0f);
    game->frames(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        BulletBolt3* copy = game->copyOn(peer, shot);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->scale.x, 2.0f);
        EXPECT_EQ(copy->position.z, 0.0f) << "z does not travel";
        EXPECT_EQ(copy->color, 0xff80ffffu);
        EXPECT_EQ(copy->playerOwner.get(), nullptr);
    }
    // At speed 60 a bolt moves 1 unit in a 60th of a second, so the tolerance lets the peers be
    // one frame apart.
    EXPECT_NEAR(game->copyOn(Peer::SERVER, shot)->position.x, game->copyOn(Peer::CLIENT, shot)->position.x, 1.01f);
    const auto calls = game->sentCalls(Peer::SERVER, "RPCBulletBoltLaunch");
    ASSERT_EQ(calls.size(), 1u);
}

TEST_F(BulletBoltTest, TheAnimationRunsBackwardsWithANegativeSpeedAndWrapsBelowOne)
{
    BulletBolt3* shot = bolt(V3(), 0.0f, 0.0f, 1.0f);
    game->frames(2);
    BulletBolt3* copy = game->copyOn(Peer::CLIENT, shot);
    ASSERT_NE(copy, nullptr);
    // One frame moves the phase by -6 / 60 = -0.1, from 0.05 to -0.05, which wraps to 0.95. Both
    // values are set on the client's copy alone, since the animation is advanced there.
    copy->animSpeed = -6.0f;
    copy->animPhase = 0.05f;
    game->frame();
    EXPECT_NEAR(copy->animPhase, 0.95f, 1e-4f);
    Texture* sheet = findOptionalTexture(u"bulletBolt3");
    // 4 x 0.95 = 3.8 has to be cut to 3, the last of the four frames. Rounding would give 4, past
    // the end.
    EXPECT_EQ(copy->pSkin, sheet->skins[3]) << "frame trunc(4 x 0.95)";
}

TEST_F(BulletBoltTest, TheLayeredBoltDrawsItsFrontSpriteInItsOwnColourWhateverItsBounds)
{
    auto* shot = launch<BulletBolt1>(
        [&](BulletBolt1* b) { b->launchLayered(V3(), 0.0f, 0.0f, 1.0f, 0xff0000ffu, 0xffffff00u); });
    game->frames(3);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        BulletBolt1* copy = game->copyOn(peer, shot);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->color, 0xff0000ffu);
        // Two different colours show that the front sprite keeps its own and doesn't take the
        // bolt's.
        EXPECT_EQ(copy->frontSprite.color, 0xffffff00u);
        EXPECT_TRUE(copy->frontSprite.bSkipVisibility);
    }
    BulletBolt1* drawn = game->copyOn(Peer::CLIENT, shot);
    Texture* front = findOptionalTexture(u"bulletBolt1Front");
    ASSERT_NE(drawn->frontSprite.pSkin, nullptr);
    // Any frame of the front sheet will do, as the test doesn't fix the animation's phase.
    EXPECT_NE(std::find(front->skins.begin(), front->skins.end(), drawn->frontSprite.pSkin), front->skins.end());
    EXPECT_EQ(game->sentCalls(Peer::SERVER, "RPCBulletBoltLayeredLaunch").size(), 1u);
}

} // namespace
