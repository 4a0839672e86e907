// The egg shell on the two-peer bench: the spin that off-centre hits give it, the cracks and their
// falling pitch, and the break: the held creature set free at the break point (or nothing, when it
// was deleted first), the floating coin and the bonus coin, and the shell removed with what it
// holds.
#include "game/effects/DebrisEffect.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/projectiles/pickups/CollectibleCoin.h"
#include "game/session/GameHelpers.h"
#include "game/waves/FormationLog.h"
#include "tests/game/enemies/obstacles/ObstacleBench.h"

#include <cmath>

namespace egg_shell_test
{

using namespace obstacletest;

namespace
{

// Clear of the player's ship, which the fixture parks at (-300, -250). Both coordinates are
// non-zero, so a creature freed at the origin instead of the break point would be noticed.
const V3 SHELL_AT(60.0f, 100.0f, 0.0f);

// The number of frames given to the "eggShell" sheet decides how many damage stages the shell has,
// so a test changes the stages by passing `frames` here.
struct EggShellTest : ObstacleTest {
    explicit EggShellTest(const std::map<std::string, int32_t>& frames = {}) : ObstacleTest({}, frames) {}

    // Returns the server's shell; the other peers' copies are reached through `bench->twin`. The
    // bonus shell is a class of its own, not a flag, so the type has to be picked at spawn.
    EggShell* spawnShell(int32_t coinType = 0, bool bBonus = false)
    {
        EggShell* shell = nullptr;
        if (bBonus)
            shell = bench->spawn<EggShellBonus>([&](EggShellBonus* s) { s->construct(1.0f, coinType); });
        else
            shell = bench->spawn<EggShell>([&](EggShell* s) { s->construct(1.0f, coinType); });
        bench->place(shell, SHELL_AT);
        bench->step();
        return shell;
    }
    // A creature made by the creation protocol but kept in no layer, and put into the shell.
    Quoblin* holdCreature(EggShell* shell)
    {
        auto* creature = bench->game->create<Quoblin>([](Quoblin* q) { q->construct(); }, nullptr);
        // The contents are set on the server alone, and the step that follows lets the change
        // reach the client before a test looks at either peer.
        bench->onServer([&] { shell->setContents(creature); });
        bench->step();
        return creature;
    }
    // A shell takes the whole 100000 from one hit, far above its 500 health. The hit point is the
    // shell's own centre, so the blow adds no spin.
    void kill(EggShell* shell) { bench->hit(shell, bench->playerShot(1.0f, 100000), shell->position); }
};

struct TwoFrameShellTest : EggShellTest {
    TwoFrameShellTest() : EggShellTest({{"eggShell", 2}}) {}
};

} // namespace

// One shell takes all the hits in turn, so each expected spin is a running total. Moving, adding
// or dropping a row changes the numbers of the rows after it.
TEST_F(EggShellTest, OffCentreHitsSpinTheShellUpToAFullTurnASecond)
{
    struct Case {
        V3 offset; // of the hit point from the centre
        // In radians: 0 flies right and PI / 2 flies up.
        float shotAngle;
        float spin; // after the hit
    };
    // The push fits the cross product of the unit offset and the flight direction, so distance
    // does not matter: 10 above the centre pushes as hard as 30. The seventh push would make -7
    // but stops at -2 PI, about -6.283, and the eighth changes nothing. In the last row the offset
    // is 30 long with 15 of it sideways, so the push is 15 / 30 = 0.5.
    const Case cases[] = {
        // A shot flying right that strikes the top turns the shell clockwise by 1 a second.
        {V3(0.0f, 30.0f, 0.0f), 0.0f, -1.0f},
        {V3(0.0f, 10.0f, 0.0f), 0.0f, -2.0f},
        {V3(0.0f, 30.0f, 0.0f), 0.0f, -3.0f},
        {V3(0.0f, 30.0f, 0.0f), 0.0f, -4.0f},
        {V3(0.0f, 30.0f, 0.0f), 0.0f, -5.0f},
        {V3(0.0f, 30.0f, 0.0f), 0.0f, -6.0f},
        {V3(0.0f, 30.0f, 0.0f), 0.0f, -2.0f * PI},
        {V3(0.0f, 30.0f, 0.0f), 0.0f, -2.0f * PI},
        // The other side slows it; a hit on the centre pushes nothing.
        {V3(0.0f, -30.0f, 0.0f), 0.0f, 1.0f - 2.0f * PI},
        {V3(0.0f, 0.0f, 0.0f), 0.0f, 1.0f - 2.0f * PI},
        // A shot flying up that strikes the right side turns it anticlockwise.
        {V3(30.0f, 0.0f, 0.0f), PI / 2.0f, 2.0f - 2.0f * PI},
        // Half a push when it strikes at 60 degrees off the line.
        {V3(15.0f, 15.0f * std::sqrt(3.0f), 0.0f), PI / 2.0f, 2.5f - 2.0f * PI},
    };
    EggShell* shell = spawnShell();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hit at " << c.offset.x << ", " << c.offset.y);
        // Each shot does 1 damage, so the twelve rows take 12 of the 500 health and the shell
        // never reaches its first crack at 125.
        Bullet* shot = bench->playerShot(1.0f, 1);
        // The angle is written straight into every peer's copy of the shot, so the hit is worked
        // out from the same direction wherever that happens.
        for (Peer peer : bench->peers())
            bench->twin(shot, peer)->travelAngle = c.shotAngle;
        // Cleared once the shot exists, so the count of one below covers this hit alone.
        bench->game->clearSentCalls();
        bench->hit(shell, shot, V3(shell->position.x + c.offset.x, shell->position.y + c.offset.y, 0.0f));
        EXPECT_NEAR(shell->spinRate, c.spin, 1e-4f);
        // The clients hear it from the server, in 16 bits.
        EXPECT_EQ(bench->game->sentCalls(Peer::SERVER, "RPCEggShellSetSpin").size(), 1u);
        EggShell* copy = bench->twin(shell, Peer::CLIENT);
        // Between 4 and 8 a 16-bit float moves in steps of 1/256, about 0.0039. The client
        // therefore holds -6.28125 where the server has -6.2832, which the finer tolerance used
        // for the server would reject.
        EXPECT_NEAR(copy->spinRate, c.spin, 4e-3f);
        EXPECT_NEAR(angleDifference(copy->rotation.z, shell->rotation.z), 0.0f, 0.01f);
    }
}

TEST_F(EggShellTest, EachCrackSoundsLowerAndTheBreakShowsShellsOnlyWithDetail)
{
    struct Case {
        int32_t detail;
        size_t debris, breakSounds;
    };
    // The crack checks in the loop are the same for both rows: low detail silences only the break
    // and drops its debris, not the cracks. Each row ends by killing its shell, so the next starts
    // with full health.
    for (const Case& c : {Case{1, 1, 1}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.detail);
        bench->setDetailLevel(c.detail);
        // 500 health in four stages of 125.
        EggShell* shell = spawnShell();
        // The pitch falls by 0.2 a stage, from 1.15 at the first crack to 0.75 at the third.
        const float cracks[] = {1.15f, 0.95f, 0.75f};
        for (int32_t stage = 1; stage <= 3; ++stage) {
            bench->clearSounds();
            // Exactly one stage a hit: health goes 375, 250, 125 and the frame 1, 2, 3.
            bench->hit(shell, bench->playerShot(1.0f, 125), shell->position);
            for (Peer peer : bench->peers())
                EXPECT_EQ(frameIn(bench->twin(shell, peer)->pSkin, u"eggShell"), stage);
            const std::vector<HeardSound> crack = bench->sounds(Peer::CLIENT, "eggShellCrack");
            ASSERT_EQ(crack.size(), 1u);
            EXPECT_NEAR(crack[0].frequency, cracks[stage - 1], 1e-5f);
            const std::vector<HeardSound> yolk = bench->sounds(Peer::CLIENT, "yolkCracks");
            ASSERT_EQ(yolk.size(), 1u);
            // The yolk's pitch varies between 1.0 and 1.1, so only its bounds can be checked,
            // unlike the crack's.
            EXPECT_GE(yolk[0].frequency, 1.0f - 1e-5f);
            EXPECT_LE(yolk[0].frequency, 1.1f + 1e-5f);
            // Sounds belong to the client; the server goes through the same hit in silence.
            EXPECT_TRUE(bench->sounds(Peer::SERVER).empty());
        }
        bench->clearSounds();
        kill(shell);
        EXPECT_TRUE(bench->sounds(Peer::CLIENT, "yolkCracks").empty()) << "the breaking hit cracks nothing";
        const std::vector<HeardSound> breaking = bench->sounds(Peer::CLIENT, "eggShellBreak");
        ASSERT_EQ(breaking.size(), c.breakSounds);
        if (!breaking.empty()) {
            EXPECT_GE(breaking[0].frequency, 0.8f - 1e-5f);
            EXPECT_LE(breaking[0].frequency, 1.2f + 1e-5f);
        }
        // Must be read before any further step, because `addedInTheLastStep` accepts only effects
        // that are at most one step old.
        EXPECT_EQ(addedInTheLastStep<DebrisEffect>(bench->gc(Peer::CLIENT)->effectsLayer).size(), c.debris);
        EXPECT_TRUE(addedInTheLastStep<DebrisEffect>(bench->gc(Peer::SERVER)->effectsLayer).empty());
    }
}

TEST_F(TwoFrameShellTest, WithFewerThanThreeStagesEveryCrackSoundsAsTheFirst)
{
    EggShell* shell = spawnShell();
    bench->clearSounds();
    // 500 health in two stages of 250.
    bench->hit(shell, bench->playerShot(1.0f, 250), shell->position);
    const std::vector<HeardSound> crack = bench->sounds(Peer::CLIENT, "eggShellCrack");
    ASSERT_EQ(crack.size(), 1u);
    // The falling pitch needs at least three stages to spread over; with two, the single crack
    // keeps the starting pitch.
    EXPECT_FLOAT_EQ(crack[0].frequency, 1.15f);
    for (Peer peer : bench->peers())
        EXPECT_EQ(frameIn(bench->twin(shell, peer)->pSkin, u"eggShell"), 1);
}

TEST_F(EggShellTest, ABrokenShellSetsItsCreatureFreeWhereItBroke)
{
    EggShell* shell = spawnShell();
    Quoblin* creature = holdCreature(shell);
    const std::vector<FormationLog::ClassCount> heldInFormation = {{"EggShell", 1}, {"Quoblin", 1}};
    for (Peer peer : bench->peers()) {
        EXPECT_EQ(bench->twin(shell, peer)->getContents(), bench->twin(creature, peer));
        EXPECT_TRUE(bench->twin(creature, peer)->bIntangible) << "shots pass through what the shell holds";
        // Outside the tree while held, it still counts in the wave's formation.
        EXPECT_EQ(FormationLog::count({bench->gc(peer)->enemyLayer}), heldInFormation);
    }
    // Position and id are copied out now, because the shell is gone by the time they are compared.
    const V3 breakPoint = shell->position;
    const int32_t shellId = shell->objectUID;
    GameController* server = bench->gc(Peer::SERVER);
    // The server's own kill: until its controller's next tick the creature waits, intangible.
    bench->onServer([&] { shell->takeDamage(nullptr, 100000, 0, shell->position, nullptr); });
    EXPECT_EQ(creature->parent, server->pendingObjects);
    EXPECT_TRUE(creature->bIntangible);
    // The shell lets go of the creature as it breaks. If it still held it, removing the shell
    // would delete the creature too, as the removal test below shows.
    EXPECT_EQ(shell->getContents(), nullptr);
    // Drops the calls of the kill itself, so the single call found after the step is the one that
    // makes the creature solid.
    bench->game->clearSentCalls();
    bench->step();
    // At that tick it joins the enemies and can be shot.
    const auto calls = bench->game->sentCalls(Peer::SERVER, "RPCGameObjectSetIntangible");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].targetId, creature->objectUID);
    bench->step(2);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        EXPECT_FALSE(alive(peer, shellId));
        Quoblin* copy = bench->twin(creature, peer);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->parent, bench->gc(peer)->enemyLayer);
        EXPECT_FALSE(copy->bIntangible);
        Navigator* nav = copy->getNavigator();
        // The fixed point that set the creature down is already the previous command, so the
        // creature has moved on to its next one and is not stuck at the break.
        EXPECT_NE(dynamic_cast<NavFixedPoint*>(nav->getPreviousCommand()), nullptr);
        EXPECT_NEAR(nav->position.x, breakPoint.x, 0.05f);
        EXPECT_NEAR(nav->position.y, breakPoint.y, 0.05f);
    }
    bench->game->expectSameObjects();
}

// Deleting the creature must empty the shell on every peer; otherwise the later break would try to
// free an object that no longer exists.
TEST_F(EggShellTest, AShellWhoseCreatureWasDeletedFirstBreaksCleanly)
{
    EggShell* shell = spawnShell();
    Quoblin* creature = holdCreature(shell);
    // Ids outlive their objects, so they are taken before the deletes and looked up afterwards
    // instead of the pointers.
    const int32_t creatureId = creature->objectUID;
    const int32_t shellId = shell->objectUID;
    bench->onServer([&] { creature->netDelete(); });
    bench->step();
    for (Peer peer : bench->peers()) {
        EXPECT_FALSE(alive(peer, creatureId));
        EXPECT_EQ(bench->twin(shell, peer)->getContents(), nullptr);
    }
    bench->game->clearSentCalls();
    kill(shell);
    bench->step();
    for (Peer peer : bench->peers())
        EXPECT_FALSE(alive(peer, shellId));
    // With nothing inside, the break must not queue any object with the controller.
    EXPECT_TRUE(bench->game->sentCalls(Peer::SERVER, "RPCGameControllerQueueObject").empty());
    bench->game->expectSameObjects();
}

TEST_F(EggShellTest, AShellRemovedWithoutBreakingTakesItsCreatureWithIt)
{
    EggShell* shell = spawnShell();
    Quoblin* creature = holdCreature(shell);
    const int32_t creatureId = creature->objectUID;
    // `netDelete` skips the kill, so nothing is released and the shell still owns the creature
    // when it goes.
    bench->onServer([&] { shell->netDelete(); });
    bench->step();
    for (Peer peer : bench->peers())
        EXPECT_FALSE(alive(peer, creatureId));
    bench->game->expectSameObjects();
}

TEST_F(EggShellTest, TheBreakReleasesTheFloatingCoinAndTheBonusShellsCoin)
{
    struct Case {
        int32_t coinType;
        bool bBonus;
        size_t floatingCoins, coins;
    };
    // A coin type of 0 gives no floating coin. The bonus shell's coin comes from its class, so it
    // appears even with type 0.
    const Case cases[] = {{0, false, 0, 0}, {2, false, 1, 0}, {0, true, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "coin " << c.coinType << (c.bBonus ? " bonus" : ""));
        EggShell* shell = spawnShell(c.coinType, c.bBonus);
        // Coins from earlier rows may still be in the layer, so only the increase counts. The
        // client's count serves as the base for both peers, which holds while their layers match.
        const size_t floatingBefore = childrenOf<CollectibleFloatingCoin>(bench->gc(Peer::CLIENT)->pickupLayer).size();
        const size_t coinsBefore = childrenOf<CollectibleCoin>(bench->gc(Peer::CLIENT)->pickupLayer).size();
        kill(shell);
        bench->step();
        for (Peer peer : bench->peers()) {
            std::vector<CollectibleFloatingCoin*> floating =
                childrenOf<CollectibleFloatingCoin>(bench->gc(peer)->pickupLayer);
            ASSERT_EQ(floating.size() - floatingBefore, c.floatingCoins);
            if (c.floatingCoins) {
                // Relies on the newest coin being the last child of the layer.
                CollectibleFloatingCoin* coin = floating.back();
                EXPECT_EQ(coin->coinType, c.coinType);
                // It drifts down the screen.
                EXPECT_NEAR(coin->velocity.x, 0.0f, 1e-3f);
                EXPECT_NEAR(coin->velocity.y, -50.0f, 1e-3f);
            }
            EXPECT_EQ(childrenOf<CollectibleCoin>(bench->gc(peer)->pickupLayer).size() - coinsBefore, c.coins);
        }
        // The break must draw equally from the shared random sequence on both peers, or they would
        // drift apart from here on.
        bench->game->expectSameRandom();
    }
}

} // namespace egg_shell_test
