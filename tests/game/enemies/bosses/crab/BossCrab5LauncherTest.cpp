// The fielded crab boss on the two-peer bench: what its construction grows on every peer, its
// beam-and-volley script with the state line of the log, the stage drops and cracks (a late
// joiner's too), and its death, which empties the shot list and takes the arms with it.
#include "game/enemies/bosses/crab/BossCrab5Launcher.h"

#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/BulletEnergyBall.h"
#include "game/projectiles/BulletForceField.h"
#include "game/projectiles/pickups/CollectibleGift.h"
#include "game/shell/ResourceLookup.h"
#include "tests/game/enemies/bosses/crab/CrabBench.h"

#include <cstdio>
#include <map>

namespace boss_crab5_launcher_test
{

using namespace crabtest;

namespace
{

// The frame of "bossCrab5Body" a piece shows, or -1.
int32_t bodyFrame(const Renderable& part)
{
    // Tells frames apart by comparing skin pointers, trying the nine names 0 to 8 in turn. The
    // null test comes first so that a piece without a skin cannot match a frame whose lookup finds
    // nothing.
    for (int32_t i = 0; i < 9; ++i)
        if (part.pSkin && part.pSkin == findOptionalSkin(formatString(u"bossCrab5Body:%d", i))) return i;
    return -1;
}

// The index in the result is the piece and the value is the frame it shows. Unbroken, the list is
// 0 1 2 3 4; a broken piece shows its own number plus 4, so piece 3 turns to 7. One comparison
// thus covers the whole body.
std::vector<int32_t> bodyFrames(const BossCrab5& boss)
{
    std::vector<int32_t> frames;
    for (const Renderable& part : boss.bodyParts)
        frames.push_back(bodyFrame(part));
    return frames;
}

} // namespace

using BossCrab5LauncherTest = CrabTest;

TEST_F(BossCrab5LauncherTest, TheBossGrowsTheSameFourArmsOnEveryPeer)
{
    BossCrab5Launcher* boss = spawnBoss();
    bench->step();
    // Even arms are on the right and odd ones on the left, the outer pair first. The later tests
    // rely on this numbering: i < 2 picks the outer arms and i % 2 the mirrored side.
    const float armX[4] = {90.0f, -90.0f, 75.0f, -75.0f};
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        BossCrab5Launcher* copy = bench->twin(boss, peer);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->health.get(), 275000);
        EXPECT_EQ(copy->maxHealth, 275000);
        // 275000 / 55000 = 5 damage stages. The damage numbers of the stage tests are built on
        // these 55000.
        EXPECT_EQ(copy->maxHealth / copy->classprop_numDamageStages, 55000);
        EXPECT_EQ(copy->points, 275000);
        // The boss itself does not hold up the wave; the pieces of its arms do, as checked below.
        EXPECT_FALSE(copy->bRequired);
        ASSERT_NE(copy->circles.getFirstChild(), nullptr);
        EXPECT_EQ(static_cast<CollisionCircle*>(copy->circles.getFirstChild())->baseRadius, 100.0f);
        EXPECT_EQ(bodyFrames(*copy), (std::vector<int32_t>{0, 1, 2, 3, 4}));
        for (int32_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            CrabTentacle5Launch* arm = copy->arm(i);
            ASSERT_NE(arm, nullptr);
            EXPECT_EQ(arm->getParent(), copy);
            EXPECT_EQ(dynamic_cast<CrabTentacle5LaunchB*>(arm) != nullptr, i < 2);
            EXPECT_FLOAT_EQ(arm->getNavigator()->position.x, armX[i]);
            EXPECT_EQ(arm->state, CrabTentacle5Launch::REST);
            // Listed from the body outwards: two tentacle segments at 0 and 1, then the claw at 2.
            // The casts below depend on that order.
            const std::vector<CrabSegment5*> members = segmentsOf(arm);
            ASSERT_EQ(members.size(), 3u);
            const bool bLeft = armX[i] < 0.0f;
            for (size_t k = 0; k < 2; ++k) {
                ASSERT_NE(dynamic_cast<CrabSegment5Tentacle*>(members[k]), nullptr);
                EXPECT_EQ(members[k]->bMirrored, bLeft);
                EXPECT_TRUE(members[k]->bRequired) << "the arms keep the wave going";
                EXPECT_EQ(members[k]->pSkin, findOptionalSkin(bLeft ? u"bossCrab5Tentacle:1" : u"bossCrab5Tentacle:0"));
            }
            auto* claw = dynamic_cast<CrabSegment5Launch*>(members[2]);
            ASSERT_NE(claw, nullptr);
            EXPECT_FLOAT_EQ(claw->chainScale, 0.75f);
            EXPECT_EQ(claw->bMirrored, bLeft);
            auto* circle = static_cast<CollisionCircle*>(claw->circles.getFirstChild());
            ASSERT_NE(circle, nullptr);
            EXPECT_FLOAT_EQ(circle->radius, 18.0f);
            // The inverse of the claw's chain scale: 0.75 x 1.3333 = 1, so the two cancel out.
            EXPECT_FLOAT_EQ(claw->cargoSprite.scale.x, 1.0f / 0.75f);
        }
    }
    bench->game->expectSameObjects();
    bench->game->expectSameRandom();
}

TEST_F(BossCrab5LauncherTest, TheBossOpensWithTheBeamThenVolleysAndBeamsEveryTwentySeconds)
{
    BossCrab5Launcher* boss = spawnBoss();
    // The state the server entered at each step, and the beams made.
    std::vector<std::pair<int32_t, double>> entered;
    int32_t last = boss->state;
    size_t beams = 0;
    // The count starts at 2, so the first step taken here is timed as the second since
    // construction. The run must go past 26 s, where the fourth state is expected.
    for (int step = 2; step <= 8 * 27; ++step) {
        bench->step();
        // Only changes are recorded, so a state that lasts many steps gives one entry.
        if (boss->state != last) {
            last = boss->state;
            entered.emplace_back(last, step * EnemyBench::STEP);
            if (last == BossCrab5Launcher::BEAM) {
                // Checked in the very step in which the server enters the beam state, so the
                // client must have its beam by then too. Exactly one also means that the beam of 2
                // s is gone when the next starts at 22 s.
                ++beams;
                for (Peer peer : bench->peers())
                    EXPECT_EQ(bench->game->objectsOf<BulletForceFieldGold>(peer).size(), 1u) << step;
            }
        }
    }
    ASSERT_EQ(entered.size(), 4u);
    // State 2 is the beam and 1 the volleys: 4 s of beam and 16 s of volleys make the cycle of 20
    // s, so 2 + 20 = 22 and 6 + 20 = 26.
    const std::pair<int32_t, double> expected[] = {{2, 2.0}, {1, 6.0}, {2, 22.0}, {1, 26.0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(entered[i].first, expected[i].first);
        EXPECT_NEAR(entered[i].second, expected[i].second, 0.25);
    }
    EXPECT_EQ(beams, 2u);
    // The server's line of each state, with the time since construction.
    const std::vector<std::string> lines = logLinesWith("Boss BossCrab5Launcher: state ");
    ASSERT_EQ(lines.size(), 4u);
    // Matches the time only to its first decimal, so further digits in the log line do no harm.
    EXPECT_NE(lines[0].find("Boss BossCrab5Launcher: state 2 at 2.0"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("Boss BossCrab5Launcher: state 1 at 6.0"), std::string::npos) << lines[1];
    EXPECT_TRUE(logLinesWith("CrabTentacle5").empty()) << "the arms do not log";
    bench->game->expectSameObjects();
}

TEST_F(BossCrab5LauncherTest, InAVolleyEachArmStrikesInTurnAndRestsBeforeTheNextBeam)
{
    BossCrab5Launcher* boss = spawnBoss();
    bench->stepUntil([&] { return boss->state == BossCrab5Launcher::VOLLEYS; }, 10.0);
    ASSERT_EQ(boss->state, BossCrab5Launcher::VOLLEYS);
    bench->game->clearSentCalls();
    bench->clearSounds();
    // When each arm first winds up, and the launches of each claw.
    double windUp[4] = {-1.0, -1.0, -1.0, -1.0};
    double t = 0.0;
    // The volleys last 16 s, so the limit of 17 matters only if the boss fails to leave the state.
    // The loop ends on the step that starts the next beam, which is when the arms must be back at
    // rest.
    while (boss->state == BossCrab5Launcher::VOLLEYS && t < 17.0) {
        bench->step();
        t += EnemyBench::STEP;
        for (int32_t i = 0; i < 4; ++i)
            if (windUp[i] < 0.0 && boss->arm(i)->state == CrabTentacle5Launch::WIND_UP) windUp[i] = t;
    }
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Arm i starts i seconds after the volleys began: 0, 1, 2 and 3 s. An arm that did not
        // wind up keeps its -1 and fails here.
        EXPECT_NEAR(windUp[i], static_cast<double>(i), 0.2);
        CrabTentacle5Launch* arm = boss->arm(i);
        EXPECT_EQ(arm->state, CrabTentacle5Launch::REST) << "back at rest before the beam";
        size_t launches = 0;
        // The launch calls of the four claws share one name, so they are sorted by the id of the
        // claw they were sent to. Calls from before the volleys were cleared above.
        for (const auto& call : bench->game->sentCalls(Peer::SERVER, "RPCCrabSegment5LaunchLaunch"))
            if (call.targetId == arm->getLaunchSegment()->objectUID) ++launches;
        EXPECT_GE(launches, 1u);
        EXPECT_LE(launches, 3u);
        // Swinging to the rest pose, mirrored on the left.
        const std::vector<CrabSegment5*> chain = segmentsOf(arm);
        // One angle for each of the two tentacle segments, for the outer arms in restB and the
        // inner ones in restA. The left side flips the sign: segment 0 of arm 1 rests at -3 pi /
        // 8, and segment 1 of arm 3 at +pi / 2.
        const float restB[2] = {3.0f * PI / 8.0f, -PI / 2.0f}, restA[2] = {PI / 4.0f, -PI / 2.0f};
        const float m = i % 2 == 1 ? -1.0f : 1.0f;
        for (size_t k = 0; k < 2; ++k)
            EXPECT_NEAR(chain[k]->swingTarget, m * (i < 2 ? restB[k] : restA[k]), 1e-4f);
    }
    const std::vector<HeardSound> swishes = bench->sounds(Peer::CLIENT, "swish");
    EXPECT_EQ(swishes.size(), 12u);
    for (const HeardSound& s : swishes)
        EXPECT_FLOAT_EQ(s.frequency, 1.0f);
    EXPECT_TRUE(bench->sounds(Peer::SERVER, "swish").empty());
    for (Peer peer : bench->peers())
        EXPECT_LE(bench->game->objectsOf<BulletEnergyBall>(peer).size(), 12u);
    bench->game->expectSameObjects();
    bench->game->expectSameRandom();
}

TEST_F(BossCrab5LauncherTest, EachStageBreaksAPieceAndLeavesAPowerupOrAGiftOnEveryPeer)
{
    bench->setDetailLevel(1);
    BossCrab5Launcher* boss = spawnBoss();
    // The damage is that of one hit, while the other fields are totals after it. The hits add up
    // to 1000, 55000, 56000, 111000, 166000 and 221000, against thresholds at 55000, 110000,
    // 165000 and 220000. The boss ends with 54000 health and is still alive.
    struct Case {
        int32_t damage;
        int32_t stage;
        std::vector<int32_t> frames;
        size_t powerups, gifts;
    };
    // Stage 1 and 3 a power-up, 2 and 4 a gift; hits within a stage leave nothing.
    const Case cases[] = {
        {1000, 0, {0, 1, 2, 3, 4}, 0, 0},  {54000, 1, {0, 1, 2, 7, 4}, 1, 0}, {1000, 1, {0, 1, 2, 7, 4}, 1, 0},
        {55000, 2, {0, 1, 6, 7, 4}, 1, 1}, {55000, 3, {0, 5, 6, 7, 4}, 2, 1}, {55000, 4, {0, 5, 6, 7, 8}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        bench->clearSounds();
        bench->hit(boss, bench->playerShot(1.0f, c.damage), boss->position);
        for (Peer peer : bench->peers()) {
            BossCrab5Launcher* copy = bench->twin(boss, peer);
            EXPECT_EQ(copy->damageStage, c.stage);
            EXPECT_EQ(bodyFrames(*copy), c.frames);
            EXPECT_EQ(bench->game->objectsOf<CollectiblePowerup>(peer).size(), c.powerups);
            EXPECT_EQ(bench->game->objectsOf<CollectibleGift>(peer).size(), c.gifts);
        }
        // The sounds are cleared before each hit, so this is one ricochet per hit, whether or not
        // it breaks a piece.
        EXPECT_EQ(bench->sounds(Peer::CLIENT, "ricochets").size(), 1u);
        EXPECT_TRUE(bench->sounds(Peer::SERVER, "ricochets").empty());
    }
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "glassShatterHeavy").size(), 1u) << "the last break";
    bench->game->expectSameObjects();
}

TEST_F(BossCrab5LauncherTest, AHitOverTwoStagesLeavesOnePickupAndBothCracks)
{
    bench->setDetailLevel(1);
    BossCrab5Launcher* boss = spawnBoss();
    bench->clearSounds();
    // 110000 = 2 x 55000 lands exactly on the second threshold. The pickup is the gift of stage 2,
    // and the power-up of the skipped stage 1 is not left behind.
    bench->hit(boss, bench->playerShot(1.0f, 110000), boss->position);
    for (Peer peer : bench->peers()) {
        EXPECT_EQ(bodyFrames(*bench->twin(boss, peer)), (std::vector<int32_t>{0, 1, 6, 7, 4}));
        EXPECT_EQ(bench->game->objectsOf<CollectiblePowerup>(peer).size(), 0u);
        EXPECT_EQ(bench->game->objectsOf<CollectibleGift>(peer).size(), 1u);
    }
    // Two pieces break at once but are heard as one.
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "glassShatterHeavy").size(), 1u);
}

TEST_F(BossCrab5LauncherTest, KillingTheBossEmptiesTheShotListTakesTheArmsAndOnlyThenEndsTheWave)
{
    BossCrab5Launcher* boss = spawnBoss();
    // Let the first volley put energy balls on the screen.
    bench->stepUntil([&] { return !childrenOf<BulletEnergyBall>(bench->gc(Peer::SERVER)->enemyShotLayer).empty(); },
                     12.0);
    for (Peer peer : bench->peers()) {
        EXPECT_FALSE(childrenOf<ZeqBase>(bench->gc(peer)->enemyShotLayer).empty());
        // 4 arms x 3 pieces = 12. The boss is not among them, since it is not required.
        EXPECT_EQ(bench->gc(peer)->primaryEnemyCount, 12) << "two segments and a claw on each arm";
    }
    // Exactly the full health, so the kill is tested at the point where health reaches zero.
    Bullet* shot = bench->playerShot(1.0f, 275000);
    const int32_t scoreBefore = bench->player(Peer::SERVER)->score.get();
    bench->hit(boss, shot, boss->position);
    bench->step();
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        // Asks for the common base class, so nothing at all may be left in the layer, whatever its
        // type.
        EXPECT_TRUE(childrenOf<ZeqBase>(bench->gc(peer)->enemyShotLayer).empty());
        EXPECT_EQ(bench->game->objects(peer, BossCrab5::staticClass()).size(), 0u);
        EXPECT_EQ(bench->game->objects(peer, CrabTentacle5::staticClass()).size(), 0u);
        EXPECT_EQ(bench->game->objects(peer, CrabSegment5::staticClass()).size(), 0u);
        // The wave is held up by the arms, so the count falls to 0 only if their pieces go with
        // the boss.
        EXPECT_EQ(bench->gc(peer)->primaryEnemyCount, 0);
        // The drops: a power-up and forty coins.
        EXPECT_EQ(bench->game->objectsOf<CollectiblePowerup>(peer).size(), 1u);
    }
    // The boss's 275000 points and nothing more: the arms that go with it add no score of their
    // own.
    EXPECT_EQ(bench->player(Peer::SERVER)->score.get() - scoreBefore, 275000);
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "explosionGlass").size(), 1u);
    bench->game->expectSameObjects();
}

// The kind of game is fixed when the fixture is built, so a test that needs a joiner takes its own
// fixture with the network options.
struct CrabLateJoinerTest : CrabTest {
    CrabLateJoinerTest() : CrabTest(network()) {}
};

TEST_F(CrabLateJoinerTest, ALateJoinerShowsTheCracksWithoutAPickupAndTheArmsGoOnWithTheirScripts)
{
    BossCrab5Launcher* boss = spawnBoss();
    bench->stepUntil([&] { return boss->state == BossCrab5Launcher::VOLLEYS; }, 10.0);
    // 120000 lies between the thresholds of 110000 and 165000: stage 2 at one blow, with pieces 3
    // and 2 cracked and a single gift.
    bench->hit(boss, bench->playerShot(1.0f, 120000), boss->position);
    bench->step(3);
    const size_t gifts = bench->game->objectsOf<CollectibleGift>(Peer::SERVER).size();
    ASSERT_EQ(gifts, 1u);
    ASSERT_TRUE(bench->game->join());
    lookUpsFromHereOn();
    BossCrab5Launcher* late = bench->twin(boss, Peer::JOINER);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->damageStage, 2);
    EXPECT_EQ(bodyFrames(*late), (std::vector<int32_t>{0, 1, 6, 7, 4}));
    EXPECT_EQ(late->state, boss->state);
    EXPECT_EQ(late->maxHealth, 275000);
    // The joiner has to show the cracks of stage 2 without dropping their pickup again, so it ends
    // up with the server's one gift and not two.
    EXPECT_EQ(bench->game->objectsOf<CollectibleGift>(Peer::JOINER).size(), gifts) << "no pickup of its own";
    EXPECT_TRUE(bench->game->objectsOf<CollectiblePowerup>(Peer::JOINER).empty());
    for (int32_t i = 0; i < 4; ++i) {
        CrabTentacle5Launch* arm = late->arm(i);
        ASSERT_NE(arm, nullptr);
        EXPECT_EQ(arm->state, boss->arm(i)->state);
        EXPECT_EQ(arm->attacksLeft, boss->arm(i)->attacksLeft);
        EXPECT_FLOAT_EQ(arm->swingRate, boss->arm(i)->swingRate);
        // Pairs the server's segments with the joiner's by position in the chain, for the claw as
        // well as the two tentacle segments.
        const std::vector<CrabSegment5*> mine = segmentsOf(boss->arm(i)), theirs = segmentsOf(arm);
        ASSERT_EQ(theirs.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(theirs[k]->bMirrored, mine[k]->bMirrored);
            EXPECT_NEAR(theirs[k]->swingTarget, mine[k]->swingTarget, 2e-3f);
        }
    }
    bench->game->expectSameObjects(Peer::JOINER);
    // The arms go on: the joiner follows the server's next state changes.
    bench->step(24);
    // Matching states at the join could be a mere snapshot. Comparing again after 24 more steps
    // shows that the joiner's arms keep up with the server.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(late->arm(i)->state, boss->arm(i)->state);
}

} // namespace boss_crab5_launcher_test
