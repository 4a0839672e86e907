// What the pilot counts as prey in a world: never what its shots cannot hit, nor what a bubble
// covers, nor the school the jellyfish boss sends across; the body a part that shots cannot wear
// down belongs to; and the barriers left of a rank when nothing required is in view.
#include "engine/core/object/ObjectRefNode.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/jellyfish/Jellyfish.h"
#include "game/level/CollisionCircle.h"
#include "game/session/autopilot/Measures.h"
#include "game/session/autopilot/Prey.h"
#include "tests/game/session/autopilot/PilotFixture.h"

#include <gtest/gtest.h>

#include <numbers>
#include <optional>

using autopilot_test::PilotTargetTest;

using WorldTest = PilotTargetTest;

TEST_F(WorldTest, NeverChasesWhatItsShotsCannotHit)
{
    const float low = -215.0f + 440.0f * Autopilot::LOW_IN_PLAY_AREA;
    const V3 ship(-100.0f, low, 0.0f);
    // A boss to the right, and its limbs near the ship: one without a circle of its own (its
    // position taken in the boss's frame, somewhere left of the middle of the screen), one whose
    // circle is switched off.
    Enemy* boss = enemy(250.0f, 80.0f);
    auto* limb = new Enemy;
    limb->position = V3(-60.0f, 50.0f, 0.0f);
    boss->addChild(limb);
    Enemy* shielded = enemy(-90.0f, 0.0f);
    static_cast<CollisionCircle*>(shielded->circles.getFirstChild())->bEnabled = false;
    const void* chosen = nullptr;
    EXPECT_EQ(Autopilot::target(gc, ship, std::nullopt, {}, &chosen), V3(250.0f, low, 0.0f));
    EXPECT_EQ(chosen, boss);
    // Not even as the prey it shot at last.
    Autopilot::Aim aim;
    aim.previous = limb;
    EXPECT_EQ(Autopilot::target(gc, ship, std::nullopt, aim, &chosen).x, 250.0f);
    EXPECT_EQ(chosen, boss);
    // Nor from a turned view: the ship fires to the right along the boss's line.
    gc.heading.setValue(0.0f);
    EXPECT_NEAR(Autopilot::target(gc, ship).y, 80.0f, 0.5f);
    gc.heading.setValue(Autopilot::UPRIGHT);
    // Once its circle is on again it is the nearest.
    static_cast<CollisionCircle*>(shielded->circles.getFirstChild())->bEnabled = true;
    EXPECT_EQ(Autopilot::target(gc, ship, std::nullopt, {}, &chosen).x, -90.0f);
    EXPECT_EQ(chosen, shielded);
}

TEST_F(WorldTest, LetsTheSchoolTheJellyfishBossSendsAcrossPassByAndShootsTheBoss)
{
    const float low = -215.0f + 440.0f * Autopilot::LOW_IN_PLAY_AREA;
    Enemy* boss = enemy(250.0f, 80.0f);
    // One of the school, nearer the ship than the boss and low, where the school crosses the field.
    auto* passing = autopilot_test::withBody(new JellyfishExtra, 30.0f);
    passing->position = V3(-100.0f, -60.0f, 0.0f);
    gc.enemyLayer->addChild(passing);
    const struct {
        const char* what;
        V3 ship;
        bool bShotAtLast;
        float heading;
    } cases[] = {
        {"the school's creature is the nearest", V3(-100.0f, low, 0.0f), false, Autopilot::UPRIGHT},
        {"and the one shot at last", V3(-100.0f, low, 0.0f), true, Autopilot::UPRIGHT},
        {"under a turned view, on its line", V3(-300.0f, -60.0f, 0.0f), false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gc.heading.setValue(c.heading);
        Autopilot::Aim aim;
        if (c.bShotAtLast) aim.previous = passing;
        const void* chosen = nullptr;
        const V3 to = Autopilot::target(gc, c.ship, std::nullopt, aim, &chosen);
        EXPECT_EQ(chosen, boss);
        if (Autopilot::upright(c.heading))
            EXPECT_EQ(to.x, 250.0f);
        else
            EXPECT_NEAR(to.y, 80.0f, 0.5f);
    }
    // With the boss away the ship waits in the middle while the school goes by.
    gc.heading.setValue(Autopilot::UPRIGHT);
    boss->bDead = true;
    const void* chosen = boss;
    EXPECT_EQ(Autopilot::target(gc, V3(-100.0f, low, 0.0f), std::nullopt, {}, &chosen), V3(0.0f, low, 0.0f));
    EXPECT_EQ(chosen, nullptr);
}

TEST_F(WorldTest, ShootsTheBodyThatAPartItsShotsCannotWearDownBelongsTo)
{
    const float low = -215.0f + 440.0f * Autopilot::LOW_IN_PLAY_AREA;
    const V3 ship(300.0f, low, 0.0f);
    enum class Part { SPENT, OWN_HEALTH, BODY_UNHITTABLE, LOOP };
    struct Case {
        const char* what;
        Part part;
        float expectedX;
    };
    // A boss's body in the middle (not itself required, as the crab's), and an arm hanging off it
    // to the right: an invisible root without a circle whose member is a joint near the ship.
    const Case cases[] = {
        {"a joint that keeps no health: its hits are spent, the body is shot", Part::SPENT, 0.0f},
        {"a joint with health of its own is worn down itself", Part::OWN_HEALTH, 250.0f},
        {"a body shots cannot hit: the joint stays the prey", Part::BODY_UNHITTABLE, 250.0f},
        {"a chain of leaders that loops holds no one up", Part::LOOP, 250.0f},
    };
    for (const Case& c : cases) {
        Enemy* body = enemy(0.0f, 120.0f);
        body->bRequired = false;
        body->health = 275000;
        if (c.part == Part::BODY_UNHITTABLE)
            static_cast<CollisionCircle*>(body->circles.getFirstChild())->bEnabled = false;
        auto* root = new Enemy;
        root->position = V3(90.0f, 100.0f, 0.0f);
        root->bRequired = false;
        root->groupLeader.set(body);
        body->addChild(root);
        Enemy* joint = enemy(250.0f, 60.0f, root);
        joint->groupLeader.set(root);
        if (c.part == Part::OWN_HEALTH) joint->health = 500;
        if (c.part == Part::LOOP) root->groupLeader.set(joint);
        const void* chosen = nullptr;
        EXPECT_EQ(Autopilot::target(gc, ship, std::nullopt, {}, &chosen).x, c.expectedX) << c.what;
        EXPECT_EQ(chosen, c.expectedX == 0.0f ? static_cast<const void*>(body) : joint) << c.what;
        body->bDead = true;
    }
}

TEST_F(WorldTest, LeavesAloneABubbleAndWhatItCovers)
{
    using namespace autopilot_test;
    // A bubble sits on the creature nearest the ship: its circle takes no harm, and every shot at
    // the creature bursts on it. The one it is tied to, further off, is free.
    const V3 ship(0.0f, LOW, 0.0f);
    Enemy* covered = enemy(20.0f, 0.0f);
    Enemy* bubble = enemy(20.0f, 0.0f);
    auto* film = static_cast<CollisionCircle*>(bubble->circles.getFirstChild());
    film->radius = 36.0f;
    film->position = bubble->position;
    film->damageFactor = 0.0f;
    gc.enemyCircles.addChild(new ObjectRefNode(film));
    Enemy* free = enemy(100.0f, 100.0f);
    struct Case {
        const char* what;
        float heading;
    };
    for (const Case& c : {Case{"upright", Autopilot::UPRIGHT}, Case{"turned", 0.0f}}) {
        gc.heading.setValue(c.heading);
        const V3 to = Autopilot::target(gc, ship);
        if (c.heading == 0.0f) {
            EXPECT_NEAR(to.y, free->position.y, 0.5f) << c.what;
        } else {
            EXPECT_EQ(to.x, free->position.x) << c.what;
        }
    }
    // Once the bubble has burst the creature under it is the nearest again.
    gc.heading.setValue(Autopilot::UPRIGHT);
    film->bEnabled = false;
    const void* chosen = nullptr;
    EXPECT_EQ(Autopilot::target(gc, ship, std::nullopt, {}, &chosen).x, 20.0f);
    EXPECT_EQ(chosen, covered);
}

TEST_F(WorldTest, ShootsTheBarriersLeftOfARankWhenNothingRequiredIsInView)
{
    using namespace autopilot_test;
    // What is left of the ranks out of a queue that keeps so many out: barriers, which need not be
    // killed, but which hold the next ranks back until they go. Not to be shot instead: one
    // neither required nor optional, an intangible barrier, one out of view.
    const V3 ship(200.0f, LOW, 0.0f);
    auto barrier = [&](float x, float y) {
        Enemy* e = enemy(x, y);
        e->bRequired = false;
        e->bOptional = true;
        return e;
    };
    const float halfTurn = std::numbers::pi_v<float>;
    struct Case {
        const char* what;
        float heading;
        bool bRequiredInView;
    };
    const Case cases[] = {
        {"upright, the barrier alone", Autopilot::UPRIGHT, false},
        {"turned, the barrier alone", halfTurn, false},
        {"upright, a creature first", Autopilot::UPRIGHT, true},
        {"turned, a creature first", halfTurn, true},
    };
    for (const Case& c : cases) {
        gc.enemyLayer->deleteChildren();
        Enemy* kept = barrier(-100.0f, 180.0f);
        barrier(150.0f, 100.0f)->bIntangible = true;
        barrier(150.0f, 300.0f);
        enemy(120.0f, 60.0f)->bRequired = false;
        Enemy* creature = c.bRequiredInView ? enemy(-300.0f, -20.0f) : nullptr;
        gc.heading.setValue(c.heading);
        const void* chosen = nullptr;
        const V3 to = Autopilot::target(gc, ship, std::nullopt, {}, &chosen);
        const Enemy* wanted = creature ? creature : kept;
        EXPECT_EQ(chosen, wanted) << c.what;
        if (c.heading == Autopilot::UPRIGHT) {
            EXPECT_EQ(to.x, wanted->position.x) << c.what;
        } else {
            EXPECT_NEAR(to.y, wanted->position.y, 0.5f) << c.what;
        }
    }
}
