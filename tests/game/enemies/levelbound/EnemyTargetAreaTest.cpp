// The level circle's twin on the two-peer bench: made as the level's wave makes it, its obstacle
// circle in both lists on every peer, no damage, following the level camera, removed once wholly
// out of view (a circle touching the edge stays), the level circle then free for a new twin, and
// a UID that names no circle.
#include "game/enemies/levelbound/EnemyTargetArea.h"

#include "engine/core/object/ObjectRefNode.h"
#include "game/level/CollisionCircle.h"
#include "tests/game/enemies/levelbound/LevelboundBench.h"

namespace enemy_target_area_test
{

using namespace levelboundtest;

namespace
{

struct EnemyTargetAreaTest : LevelboundTest {
    EditorCollisionCircle* circleOn(Peer peer) { return placementIn<EditorCollisionCircle>(level(peer), CIRCLE_UID); }
    // The twin of the standard level's circle, made by the server as the level's wave makes it.
    EnemyTargetArea* twinOfCircle(const std::function<void(EditorCollisionCircle&)>& adjust = {})
    {
        adoptLevels([&](EditorLevel& l) {
            if (adjust) adjust(*placementIn<EditorCollisionCircle>(&l, CIRCLE_UID));
        });
        EnemyTargetArea* area = nullptr;
        bench->onServer(
            [&] { area = EnemyTargetArea::spawnFor(circleOn(Peer::SERVER), bench->gc(Peer::SERVER)->enemyLayer); });
        bench->step();
        return area;
    }
    static bool listHolds(ZeqBase& list, const CollisionCircle* circle)
    {
        for (ZeqBase* c = list.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (auto* node = dynamic_cast<ObjectRefNode*>(c); node && node->ref.get() == circle) return true;
        return false;
    }
};

} // namespace

TEST_F(EnemyTargetAreaTest, ItsObstacleCircleIsInBothListsOnEveryPeerAndTakesNoDamage)
{
    bench->game->clearSentCalls();
    EnemyTargetArea* area = twinOfCircle();
    ASSERT_NE(area, nullptr);
    const auto calls = bench->game->sentCalls(Peer::SERVER, "RPCEnemyTargetAreaConstruct");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, std::string("\xA8\x01", 2));
    EXPECT_EQ(circleOn(Peer::SERVER)->targetArea.get(), area);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        EnemyTargetArea* copy = bench->twin(area, peer);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getCircle(), circleOn(peer));
        auto* circle = static_cast<CollisionCircle*>(copy->circles.getFirstChild());
        ASSERT_NE(circle, nullptr);
        EXPECT_EQ(circle->baseRadius, 60.0f);
        EXPECT_TRUE(circle->bObstacle);
        EXPECT_TRUE(listHolds(bench->gc(peer)->enemyCircles, circle));
        EXPECT_TRUE(listHolds(bench->gc(peer)->playerCircles, circle));
    }
    bench->onServer([&] {
        auto* circle = static_cast<CollisionCircle*>(area->circles.getFirstChild());
        EXPECT_EQ(area->takeDamage(nullptr, 500, 0, area->position, circle), 0);
    });
    bench->game->expectSameObjects();
}

TEST_F(EnemyTargetAreaTest, ItFollowsTheLevelCameraAndLeavesOnceWhollyOutOfViewFreeingItsCircle)
{
    EnemyTargetArea* area = twinOfCircle([](EditorCollisionCircle& c) { c.position = V3(50.0f, 20.0f, 0.0f); });
    ASSERT_NE(area, nullptr);
    const int32_t id = area->objectUID;
    // The camera takes the rail's place at the end of a step; the twin follows at the next.
    moveCamera(30.0f);
    bench->step(2);
    for (Peer peer : bench->peers()) {
        EXPECT_FLOAT_EQ(bench->twin(area, peer)->position.x, 20.0f);
        EXPECT_FLOAT_EQ(bench->twin(area, peer)->position.y, 20.0f);
        // The level circle itself stays where it is in the level.
        EXPECT_FLOAT_EQ(circleOn(peer)->position.x, 50.0f);
    }
    // Touching the view's left edge from outside is still in; a unit further it is out.
    const float left = bench->gc(Peer::SERVER)->visibleArea.left;
    moveCamera(50.0f - (left - 60.0f));
    bench->step(3);
    ASSERT_TRUE(alive(Peer::SERVER, id));
    moveCamera(50.0f - (left - 61.0f));
    bench->step(3);
    EXPECT_FALSE(alive(Peer::SERVER, id));
    EXPECT_FALSE(alive(Peer::CLIENT, id));
    EXPECT_EQ(circleOn(Peer::SERVER)->targetArea.get(), nullptr) << "free for a new twin";
}

TEST(EnemyTargetAreaEdgeTest, ACircleIsOutOnlyWhenNoPartOfItTouchesTheView)
{
    struct Case {
        float x, y, r;
        bool bOutside;
    };
    // The view: left -400, top 300, right 400, bottom -300.
    const Case cases[] = {
        {-460.0f, 0.0f, 60.0f, false}, {-461.0f, 0.0f, 60.0f, true}, {460.0f, 0.0f, 60.0f, false},
        {461.0f, 0.0f, 60.0f, true},   {0.0f, 360.0f, 60.0f, false}, {0.0f, 361.0f, 60.0f, true},
        {0.0f, -360.0f, 60.0f, false}, {0.0f, -361.0f, 60.0f, true}, {0.0f, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EnemyTargetArea::isWhollyOutside(c.x, c.y, c.r, -400.0f, 300.0f, 400.0f, -300.0f), c.bOutside)
            << c.x << " " << c.y;
}

TEST_F(EnemyTargetAreaTest, AUidThatNamesNoCircleIsLoggedAndTheServerRemovesTheTwin)
{
    adoptLevels();
    const size_t from = engine.logLines().size();
    // A placement of another kind is no circle either.
    for (int32_t uid : {999, TENTACLE_UID}) {
        SCOPED_TRACE(uid);
        bench->spawn<EnemyTargetArea>([&](EnemyTargetArea* made) { made->construct(uid); });
        EXPECT_EQ(logLinesWith("Cannot find editor UID " + std::to_string(uid), from).size(), 2u);
        for (Peer peer : bench->peers())
            EXPECT_TRUE(bench->game->objectsOf<EnemyTargetArea>(peer).empty());
    }
}

} // namespace enemy_target_area_test
