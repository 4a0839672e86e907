// The prey up the screen: low in the play area under the nearest required enemy in view across the
// screen, or the one shot at last, ahead of it as it moves; first what fires beams, the low creature
// in the way of the spot, what it can get under, a boss at its body in view; under a body riding a
// curve only where the snake behind it sweeps above the ship.
#include "engine/core/object/ObjectRefNode.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/level/CollisionCircle.h"
#include "game/session/autopilot/Aiming.h"
#include "game/session/autopilot/Measures.h"
#include "game/session/autopilot/Prey.h"
#include "tests/game/session/autopilot/PilotFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using autopilot_test::PilotTargetTest;

using PreyUprightTest = PilotTargetTest;

TEST_F(PreyUprightTest, LowInThePlayAreaUnderTheNearestRequiredEnemyInView)
{
    // Low: 15 % of the play area's height above its bottom.
    const float low = -215.0f + 440.0f * Autopilot::LOW_IN_PLAY_AREA;
    const V3 ship(0.0f, low, 0.0f);
    EXPECT_EQ(Autopilot::target(gc, ship), V3(0.0f, low, 0.0f)) << "no enemy: the middle";

    // Not to be chased: optional, intangible, out of view, dead.
    enemy(-50.0f, 100.0f)->bRequired = false;
    enemy(60.0f, 100.0f)->bIntangible = true;
    enemy(20.0f, 300.0f);
    enemy(-30.0f, 100.0f)->bDead = true;
    EXPECT_EQ(Autopilot::target(gc, ship).x, 0.0f);

    // The nearest of two, also a group's member deep in the tree.
    enemy(-200.0f, 100.0f);
    auto* group = enemy(390.0f, 230.0f);
    group->bRequired = false;
    enemy(150.0f, 50.0f, group);
    EXPECT_EQ(Autopilot::target(gc, ship), V3(150.0f, low, 0.0f));
    EXPECT_EQ(Autopilot::target(gc, V3(-300.0f, low, 0.0f)).x, -200.0f);

    // One beyond the play area's side is followed to its edge.
    gc.enemyLayer->deleteChildren();
    enemy(395.0f, 0.0f);
    EXPECT_EQ(Autopilot::target(gc, ship).x, 380.0f);
}

TEST_F(PreyUprightTest, StaysUnderThePreyItShotAtLastAndAheadOfItWhenItMoves)
{
    const float low = -215.0f + 440.0f * Autopilot::LOW_IN_PLAY_AREA;
    const V3 ship(0.0f, low, 0.0f);
    Enemy* top = enemy(-200.0f, 200.0f);
    Enemy* nearer = enemy(30.0f, 0.0f);
    const void* chosen = nullptr;
    EXPECT_EQ(Autopilot::target(gc, ship, std::nullopt, {}, &chosen).x, 30.0f);
    EXPECT_EQ(chosen, nearer);

    Autopilot::Aim aim;
    aim.previous = top;
    EXPECT_EQ(Autopilot::target(gc, ship, std::nullopt, aim, &chosen).x, -200.0f);
    EXPECT_EQ(chosen, top);
    aim.velocities[top] = V3(120.0f, 0.0f, 0.0f);
    EXPECT_NEAR(Autopilot::target(gc, ship, std::nullopt, aim).x,
                -200.0f + 120.0f * (200.0f - low) / Autopilot::SHOT_SPEED, 1e-3f);

    // Gone out of view: the nearest again.
    top->position = V3(-200.0f, 300.0f, 0.0f);
    EXPECT_EQ(Autopilot::target(gc, ship, std::nullopt, aim, &chosen).x, 30.0f);
    EXPECT_EQ(chosen, nearer);
}

TEST_F(PreyUprightTest, GoesUnderThePreyNearestAcrossTheScreenWhateverItsHeight)
{
    // Shooting up the screen, a creature high above the ship but close across it is lined up
    // sooner than one low down far to the side.
    const float low = -215.0f + 440.0f * Autopilot::LOW_IN_PLAY_AREA;
    struct Case {
        const char* what;
        float shipX;
        float chosenX;
    };
    const Case cases[] = {
        {"high and near across before low and far to the side", 0.0f, 150.0f},
        {"low and near across before high and far to the side", -300.0f, -250.0f},
        {"high, right above the ship", 180.0f, 150.0f},
    };
    for (const Case& c : cases) {
        gc.enemyLayer->deleteChildren();
        Enemy* high = enemy(150.0f, 200.0f);
        Enemy* lowOne = enemy(-250.0f, 0.0f);
        const void* chosen = nullptr;
        EXPECT_EQ(Autopilot::target(gc, V3(c.shipX, low, 0.0f), std::nullopt, {}, &chosen).x, c.chosenX) << c.what;
        EXPECT_EQ(chosen, c.chosenX == 150.0f ? high : lowOne) << c.what;
    }
}

TEST_F(PreyUprightTest, ShootsFirstTheLowCreatureThatLeavesNoRoomUnderItsPrey)
{
    // The last two rows of a formation close up low at one side: a creature hanging just above the
    // ship's height fills the spot under the one the pilot lined up with, and the ship waits beside
    // that spot for good unless the one in the way goes first.
    const float low = -215.0f + 440.0f * Autopilot::LOW_IN_PLAY_AREA;
    const float floor = -215.0f + 440.0f * Autopilot::SPOT_HEIGHTS[0];
    struct Case {
        const char* what;
        float lowX;
        float lowY;
        bool bHeldOn;
        bool bLowFirst;
    };
    const Case cases[] = {
        {"in the spot's room", 305.0f, -116.0f, false, true},
        {"in the spot's room, the prey shot at last", 305.0f, -116.0f, true, true},
        {"clear of the spot", 360.0f, -116.0f, false, false},
        {"clear of the spot, the prey shot at last", 360.0f, -116.0f, true, false},
    };
    for (const Case& c : cases) {
        gc.enemyLayer->deleteChildren();
        Enemy* lined = enemy(295.0f, -25.0f);
        Enemy* lowOne = enemy(c.lowX, c.lowY);
        Autopilot::Aim aim;
        if (c.bHeldOn) aim.previous = lined;
        const void* chosen = nullptr;
        const V3 spot = Autopilot::target(gc, V3(244.0f, low, 0.0f), std::nullopt, aim, &chosen);
        EXPECT_EQ(chosen, c.bLowFirst ? lowOne : lined) << c.what;
        EXPECT_EQ(spot, c.bLowFirst ? V3(c.lowX, floor, 0.0f) : V3(295.0f, low, 0.0f)) << c.what;
    }
}

TEST_F(PreyUprightTest, GoesUnderABodyRidingACurveOnlyWhereTheSnakeBehindItSweepsAboveTheShip)
{
    // A body on a grid bent along its looping path drags the rest of the snake behind it: under
    // one low down, the ship would stay where the snake sweeps. It is shot while well above the
    // ship's heights; other creatures, and a snake with no body up there, as before.
    const float low = -215.0f + 440.0f * Autopilot::LOW_IN_PLAY_AREA;
    const V3 ship(0.0f, low, 0.0f);
    const float lowDown = low + Autopilot::TRAIN_CLEARANCE - 50.0f;
    const float high = low + Autopilot::TRAIN_CLEARANCE + 50.0f;
    struct Case {
        const char* what;
        bool bRides;
        bool bHighOne;
        bool bLowOneShotLast;
        // Where the ship goes across.
        float x;
    };
    const Case cases[] = {
        {"a snake with a body up there", true, true, false, -250.0f},
        {"a snake with a body up there, the low one shot at last", true, true, true, -250.0f},
        {"a snake low down only", true, false, false, 40.0f},
        {"creatures on no path", false, true, false, 40.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gc.enemyLayer->deleteChildren();
        GridFormation* g = grid(true);
        auto place = [&](float x, float y) {
            Enemy* e = enemy(x, y);
            return c.bRides ? seated(e, g) : navigated(e);
        };
        Enemy* lowOne = place(40.0f, lowDown);
        if (c.bHighOne) place(-250.0f, high);
        Autopilot::Aim aim;
        if (c.bLowOneShotLast) aim.previous = lowOne;
        EXPECT_EQ(Autopilot::target(gc, ship, std::nullopt, aim).x, c.x);
    }
}

TEST_F(PreyUprightTest, GoesFirstForWhatFiresBeamsWhileItCanShootIt)
{
    const float low = -215.0f + 440.0f * Autopilot::LOW_IN_PLAY_AREA;
    const V3 ship(0.0f, low, 0.0f);
    // Saucers along the top, one seen beaming; creatures near the ship between them.
    Enemy* saucer = enemy(-360.0f, 168.0f);
    Enemy* quiet = enemy(180.0f, 168.0f);
    Enemy* nearer = enemy(20.0f, 0.0f);
    Enemy* shotAtLast = enemy(-40.0f, 50.0f);
    struct Case {
        const char* what;
        std::vector<const Enemy*> beamers;
        const Enemy* previous;
        const Enemy* chosen;
    };
    const Case cases[] = {
        {"none seen beaming: the nearest", {}, nullptr, nearer},
        {"one beaming: it, far as it is", {saucer}, nullptr, saucer},
        {"one beaming: before the one shot at last", {saucer}, shotAtLast, saucer},
        {"two beaming: the nearer of them", {saucer, quiet}, nullptr, quiet},
        {"two beaming: the one shot at last", {saucer, quiet}, saucer, saucer},
        {"one beaming gone out of view: the nearest", {enemy(0.0f, 400.0f)}, nullptr, nearer},
    };
    for (const Case& c : cases) {
        Autopilot::Aim aim;
        aim.beamers.insert(c.beamers.begin(), c.beamers.end());
        aim.previous = c.previous;
        const void* chosen = nullptr;
        EXPECT_EQ(Autopilot::target(gc, ship, std::nullopt, aim, &chosen).x, c.chosen->position.x) << c.what;
        EXPECT_EQ(chosen, c.chosen) << c.what;
    }
}

TEST_F(PreyUprightTest, ShootsABossAtItsBodyInViewAndWhatItCanGetUnderFirst)
{
    const float low = -215.0f + 440.0f * Autopilot::LOW_IN_PLAY_AREA;
    const float floor = -215.0f + 440.0f * Autopilot::SPOT_HEIGHTS[0];
    const V3 ship(-300.0f, low, 0.0f);
    // A hull whose centre is above the view, hanging into it.
    Enemy* boss = enemy(0.0f, 400.0f);
    auto hull = [&](float x, float y, bool bObstacle) {
        auto* c = new CollisionCircle;
        c->local_attachTo(boss, V3(), 30.0f);
        c->position = V3(x, y, 0.0f);
        c->bObstacle = bObstacle;
        gc.enemyCircles.addChild(new ObjectRefNode(c));
    };
    // Above the view, and armour: neither is a body to shoot at.
    hull(120.0f, 260.0f, false);
    hull(-150.0f, 200.0f, true);
    EXPECT_EQ(Autopilot::target(gc, ship).x, 0.0f) << "nothing to shoot: the middle";
    hull(120.0f, 200.0f, false);
    EXPECT_EQ(Autopilot::target(gc, ship).x, 120.0f);

    // One lower than the ship goes is left for last, though it is the nearest.
    EXPECT_FALSE(Autopilot::aboveReach(floor + Autopilot::SHIP_RADIUS - 1.0f, floor));
    EXPECT_TRUE(Autopilot::aboveReach(floor + Autopilot::SHIP_RADIUS, floor));
    Enemy* under = enemy(-300.0f, floor);
    const void* chosen = nullptr;
    EXPECT_EQ(Autopilot::target(gc, ship, std::nullopt, {}, &chosen).x, 120.0f);
    EXPECT_EQ(chosen, boss);
    gc.enemyCircles.deleteChildren();
    EXPECT_EQ(Autopilot::target(gc, ship, std::nullopt, {}, &chosen), V3(-300.0f, floor, 0.0f));
    EXPECT_EQ(chosen, under);
}

TEST(AutopilotTest, WearsDownOnePreyAndShootsWhereItWillBe)
{
    using namespace autopilot_test;
    const V3 ship(0.0f, LOW, 0.0f);
    const float climb = 300.0f;
    struct Lead {
        const char* what;
        V3 prey;
        V3 velocity;
        float expected;
    };
    // A shot takes climb / SHOT_SPEED seconds to get up to the creature.
    const Lead leads[] = {
        {"still", V3(50.0f, LOW + climb, 0.0f), V3(), 50.0f},
        {"crossing right", V3(50.0f, LOW + climb, 0.0f), V3(120.0f, 0.0f, 0.0f),
         50.0f + 120.0f * climb / Autopilot::SHOT_SPEED},
        {"crossing left", V3(50.0f, LOW + climb, 0.0f), V3(-120.0f, 0.0f, 0.0f),
         50.0f - 120.0f * climb / Autopilot::SHOT_SPEED},
        {"falling only", V3(50.0f, LOW + climb, 0.0f), V3(0.0f, -200.0f, 0.0f), 50.0f},
        {"level with the ship", V3(50.0f, LOW, 0.0f), V3(120.0f, 0.0f, 0.0f), 50.0f},
        {"below the ship", V3(50.0f, LOW - 40.0f, 0.0f), V3(120.0f, 0.0f, 0.0f), 50.0f},
    };
    for (const Lead& c : leads)
        EXPECT_NEAR(Autopilot::leadX(c.prey, c.velocity, ship), c.expected, 1e-3f) << c.what;

    struct Choice {
        const char* what;
        std::vector<V3> at;
        std::optional<size_t> previous;
        std::optional<size_t> expected;
    };
    const V3 near(20.0f, LOW + 100.0f, 0.0f);
    const V3 far(-300.0f, LOW + 350.0f, 0.0f);
    const Choice choices[] = {
        {"nothing", {}, {}, {}},
        {"the nearest", {far, near}, {}, size_t{1}},
        {"the one shot at last, though farther", {far, near}, size_t{0}, size_t{0}},
        {"the nearest once the last is gone", {near}, size_t{1}, size_t{0}},
    };
    for (const Choice& c : choices)
        EXPECT_EQ(Autopilot::choosePrey(c.at, ship, c.previous), c.expected) << c.what;
}
