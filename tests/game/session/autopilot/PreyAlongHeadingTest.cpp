// The prey along the heading, in a turned view or a safe zone: the creature it can shoot from where it
// may be, where a moving one will be, along the heading the view has while it swings; one line kept,
// lines whose barrier is down first, the barrier worn down most next; past the cover in front of the
// prey; no further than its gun reaches; else on the line of what will come round in front of it.
#include "engine/core/object/ObjectRefNode.h"
#include "game/enemies/Enemy.h"
#include "game/level/CollisionCircle.h"
#include "game/player/weapons/LaserWeapon.h"
#include "game/player/weapons/emitters/OutletLaser.h"
#include "game/session/autopilot/Aiming.h"
#include "game/session/autopilot/Gun.h"
#include "game/session/autopilot/Measures.h"
#include "game/session/autopilot/Prey.h"
#include "game/session/autopilot/Zone.h"
#include "tests/game/session/autopilot/PilotFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

using autopilot_test::PilotTargetTest;

using PreyAlongHeadingTest = PilotTargetTest;

TEST_F(PreyAlongHeadingTest, InATurnedViewOrASafeZoneGoesForThePreyItCanShootAlongTheHeading)
{
    using namespace autopilot_test;
    // Four turrets in the corners, the view turned to the upper right one's diagonal.
    for (const V3& at :
         {V3(-300.0f, -180.0f, 0.0f), V3(300.0f, -180.0f, 0.0f), V3(-300.0f, 180.0f, 0.0f), V3(300.0f, 180.0f, 0.0f)})
        enemy(at.x, at.y);
    gc.heading.setValue(DIAGONAL);
    const V3 upperRight(300.0f, 180.0f, 0.0f);
    for (const V3& ship : {V3(), V3(250.0f, -150.0f, 0.0f), V3(-250.0f, 150.0f, 0.0f)}) {
        const V3 spot = Autopilot::target(gc, ship);
        EXPECT_LT(offLine(spot, upperRight, DIAGONAL), 0.5f) << ship.x;
        EXPECT_GE(behind(spot, upperRight, DIAGONAL), Autopilot::UNDER_CLEARANCE) << ship.x;
    }
    // A view that swings: from the middle of the play area, wherever the ship is, on the line.
    const V3 middle(0.0f, (AREA.top + AREA.bottom) * 0.5f, 0.0f);
    Autopilot::Aim swinging;
    swinging.bViewSwings = true;
    for (const V3& ship : {V3(), V3(250.0f, -150.0f, 0.0f), V3(-250.0f, -150.0f, 0.0f)}) {
        const V3 spot = Autopilot::target(gc, ship, std::nullopt, swinging);
        EXPECT_LT(offLine(spot, upperRight, DIAGONAL), 0.5f) << ship.x;
        EXPECT_LT(std::hypot(spot.x - middle.x, spot.y - middle.y), 10.0f)
            << ship.x << ": " << spot.x << ", " << spot.y;
    }
    // Turned to where nothing can be shot from: it waits back from the middle, or in the middle of
    // a view that swings.
    gc.enemyLayer->deleteChildren();
    enemy(-300.0f, -180.0f);
    const V3 waiting = Autopilot::target(gc, V3());
    EXPECT_GT(behind(waiting, V3(), DIAGONAL), Autopilot::UNDER_CLEARANCE);
    EXPECT_EQ(Autopilot::target(gc, V3(200.0f, 100.0f, 0.0f), std::nullopt, swinging), middle);

    // Upright in a safe zone: the prey above it, not the nearer one below.
    gc.enemyLayer->deleteChildren();
    gc.heading.setValue(Autopilot::UPRIGHT);
    enemy(-30.0f, -120.0f);
    enemy(25.0f, 200.0f);
    const Autopilot::Zone zone{V3(), 42.0f};
    const V3 inZone = Autopilot::target(gc, V3(), zone);
    EXPECT_NEAR(inZone.x, 25.0f, 0.01f);
    EXPECT_LE(std::hypot(inZone.x, inZone.y), zone.radius + 0.01f);
}

TEST_F(PreyAlongHeadingTest, InAViewThatKeepsTurningShootsAlongTheHeadingItHasNotTheOneItTurnsTo)
{
    using namespace autopilot_test;
    // One creature far out at the edge, the view part of the way through a turn further round: the
    // ship's shots fly along the heading the view has.
    const V3 prey(-340.0f, 150.0f, 0.0f);
    enemy(prey.x, prey.y);
    const float now = 2.6f;
    const float next = now + 0.2f;
    struct Case {
        const char* what;
        bool bSwings;
        float along;
    };
    const Case cases[] = {
        {"a view that swings: the heading it has", true, now},
        {"a view turned for good: the heading it settles at", false, next},
    };
    for (const Case& c : cases) {
        gc.heading.setValue(now);
        gc.heading.moveTo(next, 1.0f);
        Autopilot::Aim aim;
        aim.bViewSwings = c.bSwings;
        EXPECT_FLOAT_EQ(Autopilot::aimingHeading(gc, aim), c.along) << c.what;
        const V3 spot = Autopilot::target(gc, V3(), std::nullopt, aim);
        EXPECT_LT(offLine(spot, prey, c.along), 0.5f) << c.what << ": " << spot.x << ", " << spot.y;
        EXPECT_GE(behind(spot, prey, c.along), Autopilot::UNDER_CLEARANCE) << c.what;
    }
}

TEST_F(PreyAlongHeadingTest, InATurnedViewWaitsOnTheLineOfWhatWillComeRoundInFrontOfIt)
{
    using namespace autopilot_test;
    // The ship fires left; the creatures sit behind it, on the right, as a grid does at the far end
    // of the loop it rides round to the near one at the same heights.
    const float pi = std::numbers::pi_v<float>;
    const V3 backFromMiddle(0.3f * (AREA.right - AREA.left), (AREA.top + AREA.bottom) * 0.5f, 0.0f);
    struct Case {
        const char* what;
        std::vector<V3> creatures;
        V3 ship;
        std::optional<Autopilot::Zone> zone;
        // The height of the line it waits on; none: back from the middle, as with nothing to wait for.
        std::optional<float> line;
    };
    const Case cases[] = {
        {"in a safe zone", {V3(300.0f, 60.0f, 0.0f)}, V3(), Autopilot::Zone{V3(), 200.0f}, 60.0f},
        {"the line nearest the ship",
         {V3(300.0f, 60.0f, 0.0f), V3(320.0f, -150.0f, 0.0f)},
         V3(0.0f, -120.0f, 0.0f),
         Autopilot::Zone{V3(), 200.0f},
         -150.0f},
        {"anywhere in the play area", {V3(300.0f, 60.0f, 0.0f)}, V3(-200.0f, -100.0f, 0.0f), std::nullopt, 60.0f},
        {"a line that misses the safe zone",
         {V3(300.0f, 150.0f, 0.0f)},
         V3(),
         Autopilot::Zone{V3(), 100.0f},
         std::nullopt},
    };
    gc.heading.setValue(pi);
    for (const Case& c : cases) {
        gc.enemyLayer->deleteChildren();
        for (const V3& at : c.creatures)
            enemy(at.x, at.y)->bRequired = true;
        const V3 spot = Autopilot::target(gc, c.ship, c.zone);
        if (!c.line) {
            EXPECT_LT(std::hypot(spot.x - backFromMiddle.x, spot.y - backFromMiddle.y), 0.01f) << c.what;
            continue;
        }
        EXPECT_NEAR(spot.y, *c.line, 0.5f) << c.what;
        // Back along the heading, where the creatures come into line ahead of it.
        EXPECT_GT(spot.x, 100.0f) << c.what;
        if (c.zone) {
            EXPECT_LE(std::hypot(spot.x - c.zone->at.x, spot.y - c.zone->at.y), c.zone->radius + 0.01f) << c.what;
        }
    }
}

TEST_F(PreyAlongHeadingTest, InATurnedViewKeepsToOneLineAndToLinesWhoseBarrierIsDown)
{
    using namespace autopilot_test;
    // Firing right at a grid's lines: the nearest behind a barrier that need not be killed, the
    // next one open; the ship at the left, level with the first.
    gc.heading.setValue(0.0f);
    const V3 ship(-300.0f, 20.0f, 0.0f);
    Enemy* barred = enemy(250.0f, 20.0f);
    Enemy* open = enemy(250.0f, 110.0f);
    Enemy* barrier = enemy(180.0f, 20.0f);
    barrier->bRequired = false;
    auto* wall = static_cast<CollisionCircle*>(barrier->circles.getFirstChild());
    wall->position = barrier->position;
    gc.enemyCircles.addChild(new ObjectRefNode(wall));
    struct Case {
        const char* what;
        const Enemy* previous;
        bool bBarrierUp;
        bool bSwings;
        const Enemy* chosen;
    };
    const Case cases[] = {
        {"the open line before the nearer barred one", nullptr, true, false, open},
        {"the barred line while its barrier is worn down", barred, true, false, barred},
        {"the nearer line once its barrier is down", nullptr, false, false, barred},
        {"the nearer line, not the one shot at last, in a view that swings", open, false, true, barred},
    };
    for (const Case& c : cases) {
        wall->bEnabled = c.bBarrierUp;
        Autopilot::Aim aim;
        aim.previous = c.previous;
        aim.bViewSwings = c.bSwings;
        const void* chosen = nullptr;
        const V3 spot = Autopilot::target(gc, ship, std::nullopt, aim, &chosen);
        EXPECT_EQ(chosen, c.chosen) << c.what;
        EXPECT_NEAR(spot.y, c.chosen->position.y, 0.5f) << c.what;
    }
}

TEST_F(PreyAlongHeadingTest, InATurnedViewGoesOnWithTheBarrierItHasWornDownMost)
{
    using namespace autopilot_test;
    // A barrier that keeps count of its full health, as the grids' barriers do.
    struct Barrier : Enemy {
        int32_t fullHealth() const override { return 1000; }
    };
    // Firing right at two barred lines of a grid that has just come back into reach: the nearer
    // level with the ship, the other further up; nothing shot at yet in this pass.
    gc.heading.setValue(0.0f);
    const V3 ship(-300.0f, 20.0f, 0.0f);
    Enemy* nearLine = enemy(250.0f, 20.0f);
    Enemy* farLine = enemy(250.0f, 110.0f);
    Barrier* walls[2] = {new Barrier, new Barrier};
    const float wallY[2] = {20.0f, 110.0f};
    for (int32_t i = 0; i < 2; ++i) {
        withBody(walls[i], 24.0f);
        walls[i]->bRequired = false;
        walls[i]->position = V3(180.0f, wallY[i], 0.0f);
        gc.enemyLayer->addChild(walls[i]);
        auto* circle = static_cast<CollisionCircle*>(walls[i]->circles.getFirstChild());
        circle->position = walls[i]->position;
        gc.enemyCircles.addChild(new ObjectRefNode(circle));
    }
    struct Case {
        const char* what;
        int32_t nearHealth;
        int32_t farHealth;
        const Enemy* chosen;
    };
    const Case cases[] = {
        {"both whole: the nearer", 1000, 1000, nearLine},
        {"the far one worn down to 40 %", 1000, 400, farLine},
        {"both worn, the far one further", 800, 400, farLine},
        {"both worn, the near one further", 300, 900, nearLine},
    };
    for (const Case& c : cases) {
        walls[0]->health = c.nearHealth;
        walls[1]->health = c.farHealth;
        const void* chosen = nullptr;
        const V3 spot = Autopilot::target(gc, ship, std::nullopt, Autopilot::Aim{}, &chosen);
        EXPECT_EQ(chosen, c.chosen) << c.what;
        EXPECT_NEAR(spot.y, c.chosen->position.y, 0.5f) << c.what;
    }
}

TEST_F(PreyAlongHeadingTest, InATurnedViewOrASafeZoneShootsAMovingPreyWhereItWillBe)
{
    using namespace autopilot_test;
    // Where a shot meets it: as far from where the creature was as it moves while the shot flies.
    for (const V3& velocity : {V3(), V3(-120.0f, 0.0f, 0.0f), V3(80.0f, -150.0f, 0.0f)}) {
        const V3 prey(25.0f, 200.0f, 0.0f);
        const V3 from(0.0f, -40.0f, 0.0f);
        const V3 at = Autopilot::leadPoint(prey, velocity, from);
        const float flight = std::hypot(at.x - from.x, at.y - from.y) / Autopilot::SHOT_SPEED;
        EXPECT_NEAR(at.x, prey.x + velocity.x * flight, 0.05f) << velocity.x;
        EXPECT_NEAR(at.y, prey.y + velocity.y * flight, 0.05f) << velocity.x;
    }

    struct Case {
        const char* name;
        V3 prey;
        float heading;
        std::optional<Autopilot::Zone> zone;
        V3 velocity;
    };
    const float across = 100.0f;
    const Case cases[] = {
        {"upright in a safe zone, crossing above it", V3(25.0f, 200.0f, 0.0f), Autopilot::UPRIGHT,
         Autopilot::Zone{V3(), 42.0f}, V3(-60.0f, 0.0f, 0.0f)},
        {"upright in a safe zone, coming into its reach from the side", V3(60.0f, 200.0f, 0.0f), Autopilot::UPRIGHT,
         Autopilot::Zone{V3(), 42.0f}, V3(-150.0f, 0.0f, 0.0f)},
        {"diagonal, crossing the line", V3(300.0f, 180.0f, 0.0f), DIAGONAL, std::nullopt,
         V3(-across * std::sin(DIAGONAL), across * std::cos(DIAGONAL), 0.0f)},
    };
    for (const Case& c : cases) {
        gc.enemyLayer->deleteChildren();
        gc.heading.setValue(c.heading);
        Enemy* prey = enemy(c.prey.x, c.prey.y);
        Autopilot::Aim aim;
        aim.velocities[prey] = c.velocity;
        const V3 spot = Autopilot::target(gc, V3(), c.zone, aim);
        // On the line through where its shots meet the creature, not through where it is now.
        EXPECT_LT(offLine(spot, Autopilot::leadPoint(c.prey, c.velocity, spot), c.heading), 1.0f) << c.name;
        EXPECT_GT(offLine(spot, c.prey, c.heading), 5.0f) << c.name;
        if (c.zone) {
            EXPECT_LE(std::hypot(spot.x, spot.y), c.zone->radius + 0.01f) << c.name;
        }
    }
}

TEST_F(PreyAlongHeadingTest, InATurnedViewShootsPastTheCoverInFrontOfThePreyBesideItsCentre)
{
    using namespace autopilot_test;
    // A saucer at the back of a column, the ship firing towards -x; a rank's barrier in front of it,
    // which need not be killed, across its lower half or nowhere near its line.
    const float halfTurn = std::numbers::pi_v<float>;
    gc.heading.setValue(halfTurn);
    auto barrier = [&](float x, float y, float radius) {
        auto* e = new Enemy;
        e->bRequired = false;
        e->position = V3(x, y, 0.0f);
        gc.enemyLayer->addChild(e);
        auto* c = new CollisionCircle;
        c->local_attachTo(e, V3(), radius);
        c->position = e->position;
        gc.enemyCircles.addChild(new ObjectRefNode(c));
    };
    struct Case {
        const char* what;
        float barY;
        // Where across the line the ship shoots from, at least and at most.
        float lowest;
        float highest;
    };
    const Case cases[] = {
        {"a barrier far below the line: through the centre", -150.0f, -30.0f, -30.0f},
        {"a barrier across its lower half: above it, through the saucer", -60.0f, -30.0f + 12.0f, -30.0f + 25.0f},
    };
    for (const Case& c : cases) {
        gc.enemyLayer->deleteChildren();
        gc.enemyCircles.deleteChildren();
        auto* saucer = withBody(new Enemy, 25.0f);
        saucer->position = V3(-364.0f, -30.0f, 0.0f);
        gc.enemyLayer->addChild(saucer);
        for (const float dy : {-22.0f, 0.0f, 22.0f})
            barrier(-272.0f, c.barY + dy, dy == 0.0f ? 16.0f : 12.0f);
        const V3 spot = Autopilot::target(gc, V3(200.0f, 0.0f, 0.0f));
        EXPECT_GE(spot.y, c.lowest - 0.5f) << c.what;
        EXPECT_LE(spot.y, c.highest + 0.5f) << c.what;
        EXPECT_GT(spot.x, -272.0f + Autopilot::UNDER_CLEARANCE) << c.what;
    }
}

TEST_F(PreyAlongHeadingTest, InATurnedViewShootsFromNoFurtherThanItsGunReaches)
{
    using namespace autopilot_test;
    // A laser's ray ends a view's height from the ship; every other gun's shots cross the field.
    for (int32_t weapon = 0; weapon < Weapon::TYPE_COUNT; ++weapon) {
        if (weapon == LaserWeapon::TYPE)
            EXPECT_FLOAT_EQ(Autopilot::gunReach(weapon), OutletLaser::reach() - Autopilot::REACH_MARGIN);
        else
            EXPECT_EQ(Autopilot::gunReach(weapon), std::numeric_limits<float>::infinity()) << weapon;
    }
    // A column marching in from the left, the ship firing towards -x: the prey shot at last waits at
    // its back, further from the back of the play area than a laser's ray reaches in a view 480 units
    // high; one of its front rank stands on a line of its own.
    const float halfTurn = std::numbers::pi_v<float>;
    gc.heading.setValue(halfTurn);
    Enemy* back = enemy(-364.0f, 0.0f);
    enemy(-100.0f, 150.0f);
    const float laser = 480.0f - Autopilot::REACH_MARGIN;
    const float farBack = AREA.right - (AREA.right - AREA.left) * Autopilot::LOW_IN_PLAY_AREA + 364.0f;
    ASSERT_GT(farBack, laser);
    struct Case {
        const char* what;
        float reach;
        // How far back along its line the spot lies from the prey, at least and at most.
        float nearest;
        float furthest;
    };
    const Case cases[] = {
        {"a laser: within its ray's reach", laser, Autopilot::UNDER_CLEARANCE, laser},
        {"shots that cross the field: as far back as the area allows", std::numeric_limits<float>::infinity(), farBack,
         farBack},
    };
    for (const Case& c : cases) {
        Autopilot::Aim aim;
        aim.previous = back;
        aim.reach = c.reach;
        const void* chosen = nullptr;
        const V3 spot = Autopilot::target(gc, V3(200.0f, 0.0f, 0.0f), std::nullopt, aim, &chosen);
        EXPECT_EQ(chosen, back) << c.what;
        EXPECT_LT(offLine(spot, back->position, halfTurn), 0.5f) << c.what;
        EXPECT_GE(behind(spot, back->position, halfTurn), c.nearest - 0.01f) << c.what;
        EXPECT_LE(behind(spot, back->position, halfTurn), c.furthest + 0.01f) << c.what;
    }
    // A reach short of the clearance leaves no spot.
    EXPECT_FALSE(Autopilot::firingSpot(back->position, halfTurn, AREA, std::nullopt, {}, std::nullopt,
                                       Autopilot::UNDER_CLEARANCE - 1.0f));
}
