// The navigator-following anchor: it goes where its navigator goes on both peers, keeps its own
// rotation in orientation mode 6, keeps no wave running and shows only in the debug display.
#include "game/enemies/formations/NavFollower.h"

#include "engine/core/system/ZeqServices.h"
#include "game/enemies/formations/GridFormation.h"

#include "FormationFixture.h"

namespace nav_follower_test
{

using namespace formationtest;

namespace
{

using NavFollowerTest = FormationFixture;

} // namespace

// The first half shows the navigator setting both place and angle. The second half sends the
// follower to the origin with an angle of 2.0 in mode 6: the position must follow, while the
// rotation must ignore the 2.0.
TEST_F(NavFollowerTest, ItFollowsItsNavigatorAndKeepsItsRotationInMode6)
{
    NavFollower* follower = make<NavFollower>([](NavFollower* f) {
        f->construct();
        f->getNavigator()->gotoPoint(V3(30.0f, -20.0f, 0.0f), 0.75f, nullptr);
    });
    step(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        NavFollower* f = on(peer, follower);
        ASSERT_NE(f, nullptr);
        EXPECT_NEAR(f->position.x, 30.0f, 1e-3f);
        EXPECT_NEAR(f->position.y, -20.0f, 1e-3f);
        EXPECT_NEAR(f->rotation.z, 0.75f, 1e-5f);
        EXPECT_TRUE(f->circles.getFirstChild() == nullptr) << "nothing to hit";
    }
    server([&] {
        follower->getNavigator()->setOrientation(Navigator::ORIENT_DIRECTION_UNUSED);
        follower->getNavigator()->gotoPoint(V3(0.0f, 0.0f, 0.0f), 2.0f, nullptr);
    });
    // Written on each peer directly, as a value that neither goto asks for. If it is still -1
    // after two steps, nothing on that peer has touched the rotation.
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        on(peer, follower)->rotation.z = -1.0f;
    step(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_NEAR(on(peer, follower)->position.x, 0.0f, 1e-3f);
        EXPECT_FLOAT_EQ(on(peer, follower)->rotation.z, -1.0f);
    }
}

// The ordinary enemy at the end is the counter-check: without it, counts of 0 would also pass if
// nothing were ever counted.
TEST_F(NavFollowerTest, AnchorsAndGridsAddNothingToTheWavesEnemyCounts)
{
    make<NavFollower>([](NavFollower* f) { f->construct(); });
    make<GridFormation>([](GridFormation* g) {
        g->construct();
        g->setSize(2, 2, 10.0f, 10.0f);
        g->syncKnots();
    });
    step(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_EQ(gc(peer)->primaryEnemyCount, 0);
        EXPECT_EQ(gc(peer)->secondaryEnemyCount, 0);
    }
    // An ordinary enemy beside them is counted.
    make<Enemy>([](Enemy* e) {
        e->construct();
        e->setHealth(10, -1);
    });
    step(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        EXPECT_EQ(gc(peer)->primaryEnemyCount, 1);
}

TEST_F(NavFollowerTest, OnlyTheDebugDisplayShowsItAsAMagentaMarker)
{
    // The sprite has to exist before a follower is constructed, or there would be no skin to find
    // at debug level 0x100.
    game().addSprite(u"debugGroup", 32, 32);
    const int32_t kept = zeq->debugLevel;
    struct Case {
        int32_t debugLevel;
        bool bSkin;
        uint32_t colour;
    };
    for (const Case& c : {Case{0, false, 0xFFFFFFFFu}, Case{0x100, true, 0xFFFF00FFu}}) {
        zeq->debugLevel = c.debugLevel;
        // Built on the stack and never registered or stepped, so the skin and the colour come from
        // the constructor alone. The debug level must therefore be set first.
        NavFollower follower;
        EXPECT_EQ(follower.pSkin != nullptr, c.bSkin);
        EXPECT_EQ(uint32_t(follower.color), c.colour);
    }
    zeq->debugLevel = kept;
}

} // namespace nav_follower_test
