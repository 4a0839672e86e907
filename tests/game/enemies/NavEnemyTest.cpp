// Group leaders: members join in order and share the leader's intangibility; the chain bonus is
// paid to every player for more than three members shot down front first, and never otherwise.
#include "game/enemies/NavEnemy.h"

#include "support/TestSupport.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace nav_enemy_test
{

using namespace enemytest;

namespace
{

struct Group {
    NavEnemy* leader;
    std::vector<TestEnemy*> members;
};

Group makeGroup(ServerWorld& world, int32_t size)
{
    Group g{world.spawn<NavEnemy>(1), {}};
    for (int32_t i = 0; i < size; ++i) {
        auto* member = world.spawn(1);
        member->points = 0;
        g.leader->addMember(member);
        g.members.push_back(member);
    }
    return g;
}

// Each kill, then a frame of the leader, which removes the dead member.
void killInOrder(ServerWorld& world, Group& g, const std::vector<int>& order)
{
    GameObject* shot = world.shotOf(world.player(0));
    double t = 1.0;
    for (int i : order) {
        world.hit(g.members[static_cast<size_t>(i)], shot, 10);
        g.leader->tick(t += 0.02, 0.02);
    }
}

} // namespace

TEST(NavEnemyTest, MembersJoinInOrderAndFollowTheLeadersIntangibility)
{
    ServerWorld world("members", 1);
    Group g = makeGroup(world, 3);
    EXPECT_FALSE(g.leader->bRequired);
    EXPECT_FALSE(g.leader->bCountsInStatistics);
    EXPECT_EQ(g.leader->getFirstChild(), g.members[0]);
    EXPECT_EQ(g.leader->getLastChild(), g.members[2]);
    for (TestEnemy* m : g.members)
        EXPECT_EQ(m->getGroupLeader(), g.leader);
    g.leader->netSetGroupIntangible(true);
    for (TestEnemy* m : g.members)
        EXPECT_TRUE(m->bIntangible);
    auto* late = world.spawn(1);
    g.leader->addMember(late);
    EXPECT_TRUE(late->bIntangible);
    // A leader cannot join its own group.
    g.leader->addMember(g.leader);
    EXPECT_EQ(g.leader->getParent(), world.gc->enemyLayer);
}

TEST(NavEnemyTest, TheChainBonusIsPaidToEveryPlayerForFourKillsInOrder)
{
    struct Case {
        const char* what;
        int32_t size;
        std::vector<int> order;
        int32_t bonus;
    };
    const Case cases[] = {
        {"four in order", 4, {0, 1, 2, 3}, 2000},
        {"three in order", 3, {0, 1, 2}, 0},
        {"one out of order", 4, {1, 0, 2, 3}, 0},
        {"five in order", 5, {0, 1, 2, 3, 4}, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerWorld world("chain", 2);
        Group g = makeGroup(world, c.size);
        // The first kill's early-bird bonus goes to its killer alone; count from after it.
        const int32_t before0 = world.player(0)->score.get();
        const int32_t before1 = world.player(1)->score.get();
        killInOrder(world, g, c.order);
        EXPECT_TRUE(g.leader->bDead);
        EXPECT_EQ(world.player(1)->score.get() - before1, c.bonus);
        EXPECT_EQ(world.player(0)->score.get() - before0, c.bonus + 1000);
    }
}

TEST(NavEnemyTest, ALeaderThatStaysWhenEmptyPaysNothing)
{
    ServerWorld world("stays", 1);
    Group g = makeGroup(world, 4);
    g.leader->bRemoveWhenEmpty = false;
    const int32_t before = world.player(0)->score.get();
    killInOrder(world, g, {0, 1, 2, 3});
    EXPECT_TRUE(g.leader->isGroupEmpty());
    EXPECT_FALSE(g.leader->bDead);
    EXPECT_EQ(world.player(0)->score.get() - before, 1000);
}

TEST(NavEnemyTest, TheLeaderFollowsItsNavigatorAndItsHeading)
{
    ServerWorld world("navigator", 1);
    auto* leader = world.spawn<NavEnemy>(1);
    Navigator* nav = leader->getNavigator();
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->getOwner(), leader);
    leader->headingOffset = 0.25f;
    nav->gotoPoint(V3(30.0f, 40.0f, 0.0f), 1.0f, nullptr);
    for (int i = 0; i < 10; ++i)
        leader->tick(1.0 + i * 0.02, 0.02);
    EXPECT_NEAR(leader->position.x, 30.0f, 1e-3);
    EXPECT_NEAR(leader->position.y, 40.0f, 1e-3);
    EXPECT_NEAR(leader->rotation.z, nav->heading + 0.25f, 1e-5);
    // Orientation mode 6 leaves the leader's own rotation alone.
    nav->orientationMode = Navigator::ORIENT_DIRECTION_UNUSED;
    leader->rotation.z = 2.0f;
    leader->tick(1.3, 0.02);
    EXPECT_FLOAT_EQ(leader->rotation.z, 2.0f);
}

} // namespace nav_enemy_test
