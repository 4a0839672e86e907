// Damage stages: the stage from the health, points once per change, the hooks, and the killing hit.
#include "game/enemies/EnemyDamageStage.h"

#include "support/TestSupport.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace enemy_damage_stage_test
{

using namespace enemytest;

namespace
{

// Checks how lost health turns into damage stages, first through the bare calculation and then
// through hits decided by a server. The boss here records its skin updates and each new stage, so
// a test can tell a hit that changed the stage from one that did not. A hit lowers the health, the
// stage is worked out anew, and a change calls the hook and pays the stage points. The staged
// group leader takes the same path but pays nothing.
class StagedTarget : public EnemyDamageStage
{
public:
    StagedTarget()
    {
        classprop_numDamageStages = 5;
        maxHealth = 1000;
        stagePoints = 10;
    }
    void updateDamageStageSkin() override { ++skinUpdates; }
    void onDamageStageChanged() override { changes.push_back(damageStage); }
    int skinUpdates = 0;
    std::vector<int32_t> changes;
};

} // namespace

TEST(EnemyDamageStageTest, TheStageFollowsTheHealthInEqualSteps)
{
    struct Case {
        int32_t health, maxHealth, stages, expected;
    };
    // Five stages of 1000 are 200 wide, and a stage begins on its upper bound: 801 is still stage
    // 0, 800 is stage 1. The result stays within 0 to 4, so -30 health gives 4 and 1500 gives 0.
    for (const Case& c : {Case{1000, 1000, 5, 0}, Case{801, 1000, 5, 0}, Case{800, 1000, 5, 1}, Case{601, 1000, 5, 1},
                          Case{200, 1000, 5, 4}, Case{0, 1000, 5, 4}, Case{-30, 1000, 5, 4}, Case{1500, 1000, 5, 0},
                          Case{1, 1000, 1, 0}, Case{3, 3, 5, 4}, Case{4, 3, 5, 0}}) {
        EXPECT_EQ(calcDamageStage(c.health, c.maxHealth, c.stages), c.expected)
            << c.health << " of " << c.maxHealth << " in " << c.stages;
    }
    EXPECT_FATAL(calcDamageStage(10, 10, 0), "classprop_numDamageStages>0");
}

TEST(EnemyDamageStageTest, AHitThatSkipsStagesPaysOnceAndTheKillingHitChangesNothing)
{
    ServerWorld world("stages", 1);
    auto* boss = world.spawn<StagedTarget>(1000);
    // The health was set by spawn. This works out the first stage from it and draws the skin once,
    // without calling the change hook.
    boss->netCallPostReplicate();
    EXPECT_EQ(boss->damageStage, 0);
    EXPECT_EQ(boss->skinUpdates, 1);
    GameObject* shot = world.shotOf(world.player(0));
    const int32_t before = world.player(0)->score.get();

    world.hit(boss, shot, 100); // 900: still stage 0
    EXPECT_TRUE(boss->changes.empty());
    // The skin is updated on a hit even when the stage stays the same.
    EXPECT_EQ(boss->skinUpdates, 2);
    world.hit(boss, shot, 350); // 550: stages 1 and 2 in one hit
    // 450 lost in steps of 200 is stage 2. The hook runs once, with the stage reached, and the 10
    // points are paid once rather than per stage skipped.
    EXPECT_EQ(boss->changes, std::vector<int32_t>{2});
    EXPECT_EQ(world.player(0)->score.get() - before, 10);

    world.hit(boss, shot, 600); // the kill: no stage change, no stage points
    EXPECT_EQ(boss->damageStage, 2);
    EXPECT_EQ(boss->changes.size(), 1u);
    EXPECT_EQ(world.player(0)->score.get() - before, 10 + 1000); // and the early bird of the first kill
}

TEST(EnemyDamageStageTest, AStagedGroupLeaderChangesStageWithoutPoints)
{
    ServerWorld world("group-stages", 1);
    struct StagedLeader : EnemyGroupDamageStage {
        void onDamageStageChanged() override { ++changes; }
        int changes = 0;
    };
    auto* leader = world.spawn<StagedLeader>(100);
    // Two stages of 100 are 50 wide, so the hit of 60 leaves 40 and brings stage 1.
    leader->classprop_numDamageStages = 2;
    leader->maxHealth = 100;
    EXPECT_FALSE(leader->bRequired);
    auto* member = world.spawn(1);
    leader->addMember(member);
    EXPECT_EQ(member->getGroupLeader(), leader);
    const int32_t before = world.player(0)->score.get();
    world.hit(leader, world.shotOf(world.player(0)), 60);
    EXPECT_EQ(leader->damageStage, 1);
    EXPECT_EQ(leader->changes, 1);
    EXPECT_EQ(world.player(0)->score.get(), before);
    leader->classprop_numDamageStages = 0;
    // Replication works out the stage as well, so it stops on the same check when there are no
    // stages.
    EXPECT_FATAL(leader->netPostReplicate(), "classprop_numDamageStages>0");
}

} // namespace enemy_damage_stage_test
