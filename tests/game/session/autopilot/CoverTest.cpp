// Prey behind cover, shot up the screen: what a barrier is fixed to rather than the barrier, from
// above what screens the prey where the ship has room, what cover does not screen first; a bomb
// whose blast takes prey with it set off; over a bomb parked low beside the prey's line.
#include "engine/core/object/ObjectRefNode.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/hazards/Bomb.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/enemies/obstacles/DamageSkinEnemy.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/session/autopilot/Aiming.h"
#include "game/session/autopilot/Dodging.h"
#include "game/session/autopilot/Flight.h"
#include "game/session/autopilot/Gun.h"
#include "game/session/autopilot/Measures.h"
#include "game/session/autopilot/Pilot.h"
#include "game/session/autopilot/Prey.h"
#include "tests/game/session/autopilot/PilotFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>

using autopilot_test::PilotTargetTest;

using CoverTest = PilotTargetTest;

TEST_F(CoverTest, ShootsWhatABarrierIsFixedToAndPastWhatScreensThePrey)
{
    using namespace autopilot_test;
    const float floor = -215.0f + 440.0f * Autopilot::SPOT_HEIGHTS[0];
    // Its circle where it is, among those the ship may crash into.
    auto body = [&](Enemy* e, float radius) {
        auto* c = new CollisionCircle;
        c->local_attachTo(e, V3(), radius);
        c->position = e->position;
        gc.enemyCircles.addChild(new ObjectRefNode(c));
        return e;
    };
    auto place = [&](Enemy* e, float x, float y, ZeqBase* parent = nullptr) {
        e->position = V3(x, y, 0.0f);
        (parent ? parent : gc.enemyLayer)->addChild(e);
        return e;
    };
    auto fixTo = [](auto* barrier, ZeqBase* owner) {
        barrier->mount.parentObject.set(owner);
        barrier->mount.bParentSet = true;
    };
    enum class World {
        SAUCER,
        SAUCER_GONE,
        SAUCER_CROWDED,
        CAGE,
        CAGE_EMPTIED,
        CAGE_LED,
        CAGE_LED_EMPTIED,
        COVER,
        COVER_LOW,
        COVER_ONLY
    };
    struct Case {
        const char* what;
        World world;
        const char* chosen;
        // The least height it shoots from (none: low in the play area).
        std::optional<float> above;
        // The one it shot at last, if any.
        const char* previous = nullptr;
    };
    const Case cases[] = {
        {"a sphere hung under a saucer goes with it: the saucer, from above the sphere", World::SAUCER, "saucer",
         -60.0f + 22.0f + Autopilot::SHIP_RADIUS + Autopilot::SAFE_MARGIN},
        {"a sphere whose saucer is gone is prey itself", World::SAUCER_GONE, "sphere", std::nullopt},
        {"no room above the sphere: the saucer through it, from low", World::SAUCER_CROWDED, "saucer", std::nullopt},
        {"a cage's wall, fixed to no prey, is prey on an open line like any", World::CAGE, "wall", std::nullopt},
        {"and so it stays when the creatures are only behind it", World::CAGE_EMPTIED, "wall", std::nullopt},
        {"a cage's wall fixed to the leader of its creatures goes with them: the one on an open line", World::CAGE_LED,
         "open", std::nullopt},
        {"and the one behind it, shot through the wall, once no other is left", World::CAGE_LED_EMPTIED, "barred",
         std::nullopt},
        {"cover that need not be killed: the creature on an open line", World::COVER, "open", std::nullopt},
        {"cover low under a creature: from above it, where the ship has room", World::COVER_LOW, "barred",
         -50.0f + 16.0f + Autopilot::SHIP_RADIUS + Autopilot::SAFE_MARGIN},
        {"the creature behind cover shot at last keeps its turn", World::COVER, "barred", std::nullopt, "barred"},
        {"but a sphere shot at last does not, while its saucer is there", World::SAUCER, "saucer",
         -60.0f + 22.0f + Autopilot::SHIP_RADIUS + Autopilot::SAFE_MARGIN, "sphere"},
        {"behind cover, when nothing else is left", World::COVER_ONLY, "barred", std::nullopt},
    };
    for (const Case& c : cases) {
        gc.enemyLayer->deleteChildren();
        gc.enemyCircles.deleteChildren();
        std::map<std::string, const Enemy*> named;
        V3 ship(-100.0f, LOW, 0.0f);
        switch (c.world) {
        case World::SAUCER:
        case World::SAUCER_GONE:
        case World::SAUCER_CROWDED: {
            ship.x = 100.0f;
            Enemy* saucer = body(place(new Enemy, 100.0f, 190.0f), 25.0f);
            auto* sphere = new BarrierSphere;
            body(place(sphere, 100.0f, -60.0f), 22.0f);
            fixTo(sphere, saucer);
            if (c.world == World::SAUCER_GONE) saucer->bDead = true;
            // Something that need not be killed beside where the ship would be above the sphere.
            if (c.world == World::SAUCER_CROWDED) body(place(new Enemy, 140.0f, 4.0f), 16.0f)->bRequired = false;
            named = {{"saucer", saucer}, {"sphere", sphere}};
            break;
        }
        case World::CAGE:
        case World::CAGE_EMPTIED: {
            auto* inside = new NavEnemy;
            inside->bRequired = false;
            place(inside, -100.0f, 60.0f);
            Enemy* barred = body(place(new Enemy, -100.0f, 60.0f, inside), 16.0f);
            Enemy* open = body(place(new Enemy, 200.0f, 60.0f, inside), 16.0f);
            auto* wall = new Barrier5Type0;
            body(place(wall, -100.0f, 30.0f), 16.0f);
            fixTo(wall, inside);
            if (c.world == World::CAGE_EMPTIED) open->bDead = true;
            named = {{"barred", barred}, {"open", open}, {"wall", wall}};
            break;
        }
        case World::CAGE_LED:
        case World::CAGE_LED_EMPTIED: {
            // As the wave builds a cage: the creatures are members of the group the walls are fixed to.
            auto* inside = new NavEnemy;
            inside->bRequired = false;
            place(inside, -100.0f, 60.0f);
            Enemy* barred = body(place(new Enemy, -100.0f, 60.0f, inside), 16.0f);
            Enemy* open = body(place(new Enemy, 200.0f, 60.0f, inside), 16.0f);
            barred->groupLeader.set(inside);
            open->groupLeader.set(inside);
            auto* wall = new Barrier5Type0;
            body(place(wall, -100.0f, 30.0f), 16.0f);
            fixTo(wall, inside);
            if (c.world == World::CAGE_LED_EMPTIED) open->bDead = true;
            named = {{"barred", barred}, {"open", open}, {"wall", wall}};
            break;
        }
        case World::COVER:
        case World::COVER_LOW:
        case World::COVER_ONLY: {
            const float height = c.world == World::COVER_LOW ? 150.0f : 60.0f;
            Enemy* barred = body(place(new Enemy, -100.0f, height), 16.0f);
            Enemy* open = body(place(new Enemy, 200.0f, 60.0f), 16.0f);
            Enemy* cover =
                body(place(new Enemy, -100.0f, height - (c.world == World::COVER_LOW ? 200.0f : 30.0f)), 16.0f);
            cover->bRequired = false;
            cover->bOptional = true;
            if (c.world == World::COVER_ONLY) open->bDead = true;
            named = {{"barred", barred}, {"open", open}};
            break;
        }
        }
        Autopilot::Aim aim;
        if (c.previous) aim.previous = named.at(c.previous);
        const void* chosen = nullptr;
        const V3 to = Autopilot::target(gc, ship, std::nullopt, aim, &chosen);
        const Enemy* wanted = named.at(c.chosen);
        EXPECT_EQ(chosen, wanted) << c.what;
        EXPECT_EQ(to.x, wanted->position.x) << c.what;
        if (c.above) {
            EXPECT_FLOAT_EQ(to.y, *c.above) << c.what;
        } else {
            EXPECT_FLOAT_EQ(to.y, std::fmax(std::fmin(LOW, wanted->position.y - Autopilot::UNDER_CLEARANCE), floor))
                << c.what;
        }
    }
}

TEST_F(CoverTest, SetsOffABombWhoseBlastTakesPreyWithIt)
{
    // The foot of a column, its barrier below it, and a bomb resting in the middle below that: shots
    // up the prey's line wear the barrier down first, and a gun that burns the nearest enemy in its
    // cone finds the bomb nearer, or nothing, from every spot clear of it. Set off, the bomb's blast
    // takes the column with it.
    const float floor = -215.0f + 440.0f * Autopilot::SPOT_HEIGHTS[0];
    const V3 prey(-25.0f, 35.0f, 0.0f);
    struct Case {
        const char* what;
        V3 bomb;
        float blast;
        bool bSetOff;
        bool bBarrier = true;
    };
    const Case cases[] = {
        {"a bomb whose blast reaches the prey", V3(0.0f, -150.0f, 0.0f), 250.0f, true},
        {"a bomb without a blast", V3(0.0f, -150.0f, 0.0f), 0.0f, false},
        {"a bomb whose blast falls short of the prey", V3(200.0f, -150.0f, 0.0f), 150.0f, false},
        {"a bomb still above the view", V3(0.0f, 300.0f, 0.0f), 250.0f, false},
        {"a bomb too low to be shot up the screen", V3(0.0f, -190.0f, 0.0f), 250.0f, false},
        // Prey in the open is shot one by one, and the bomb kept for what cover hides.
        {"a bomb whose blast reaches prey in the open", V3(0.0f, -150.0f, 0.0f), 250.0f, false, false},
    };
    for (const Case& c : cases) {
        gc.enemyLayer->deleteChildren();
        gc.enemyCircles.deleteChildren();
        gc.time = 0.0;
        Enemy* creature = enemy(prey.x, prey.y);
        Enemy* barrier = enemy(c.bBarrier ? prey.x : 300.0f, c.bBarrier ? prey.y - 48.0f : 150.0f);
        auto* bomb = new Bomb;
        bomb->position = c.bomb;
        bomb->blastRadius = c.blast;
        autopilot_test::withBody(bomb, 20.0f);
        gc.enemyLayer->addChild(bomb);
        for (Enemy* e : {barrier, static_cast<Enemy*>(bomb)}) {
            e->bRequired = false;
            e->bOptional = true;
        }
        for (Enemy* e : {creature, barrier, static_cast<Enemy*>(bomb)}) {
            auto* circle = static_cast<CollisionCircle*>(e->circles.getFirstChild());
            circle->position = e->position;
            gc.enemyCircles.addChild(new ObjectRefNode(circle));
        }
        const V3 to = Autopilot::target(gc, V3(-60.0f, floor, 0.0f));
        if (!c.bSetOff) {
            EXPECT_EQ(to.x, prey.x) << c.what;
            continue;
        }
        EXPECT_EQ(to.x, c.bomb.x) << c.what;
        EXPECT_FLOAT_EQ(to.y, floor) << c.what;

        // The pilot flying to it keeps a body's room from the bomb it shoots, not cover's: the
        // spot stays on the bomb's line frame after frame.
        PlayerInfo player;
        player.localWantedPosition = to;
        Autopilot::Watch watch;
        for (int frame = 0; frame < 3; ++frame) {
            gc.time = frame / 60.0;
            const V3 spot = watch.spotFor(gc, player);
            if (frame == 0) continue;
            EXPECT_LT(std::fabs(spot.x - c.bomb.x), 20.0f) << c.what << ": " << spot.x << ", " << spot.y;
            EXPECT_LT(spot.y, c.bomb.y) << c.what;
        }
    }
}

TEST_F(CoverTest, ShootsFromAboveABombParkedLowBesideThePreysLine)
{
    // A bomb a wave parks at the bottom of the field cannot be shot up the screen, and the ship keeps
    // its full room from it: beside it at the usual height, the nearest spot clear of it lies off
    // the prey's line, and there the ship stays for as long as both stay put.
    const float low = -215.0f + 440.0f * Autopilot::LOW_IN_PLAY_AREA;
    const float room = 20.0f + Autopilot::SHIP_RADIUS + Autopilot::COVER_MARGIN;
    struct Case {
        const char* what;
        V3 prey;
        V3 cover;
        bool bLifted;
        bool bBomb = true;
    };
    const Case cases[] = {
        {"a bomb parked below, beside the prey's line", V3(25.0f, 10.0f, 0.0f), V3(0.0f, -190.0f, 0.0f), true},
        {"a bomb parked right under the prey", V3(0.0f, 60.0f, 0.0f), V3(0.0f, -170.0f, 0.0f), true},
        {"a bomb parked well to the side", V3(25.0f, 10.0f, 0.0f), V3(200.0f, -190.0f, 0.0f), false},
        // Lifted over it the ship would come within half its clearance of the prey's body.
        {"a bomb parked under prey that hangs low", V3(25.0f, -40.0f, 0.0f), V3(10.0f, -160.0f, 0.0f), false},
        // A wall sweeping down the field passes the ship by: climbing over it would cross its way.
        {"a wall low beside the prey's line", V3(25.0f, 10.0f, 0.0f), V3(-20.0f, -190.0f, 0.0f), false, false},
    };
    for (const Case& c : cases) {
        gc.enemyLayer->deleteChildren();
        gc.enemyCircles.deleteChildren();
        Enemy* prey = enemy(c.prey.x, c.prey.y);
        Enemy* bomb = c.bBomb ? new Bomb : new Enemy;
        bomb->position = c.cover;
        autopilot_test::withBody(bomb, 20.0f);
        gc.enemyLayer->addChild(bomb);
        bomb->bRequired = false;
        bomb->bOptional = true;
        for (Enemy* e : {prey, bomb}) {
            auto* circle = static_cast<CollisionCircle*>(e->circles.getFirstChild());
            circle->position = e->position;
            gc.enemyCircles.addChild(new ObjectRefNode(circle));
        }
        const V3 ship(-60.0f, low, 0.0f);
        const V3 to = Autopilot::target(gc, ship);
        EXPECT_EQ(to.x, c.prey.x) << c.what;
        if (!c.bLifted) {
            EXPECT_EQ(to.y, std::fmin(low, c.prey.y - Autopilot::UNDER_CLEARANCE)) << c.what;
            continue;
        }
        // Above it with the full room, kept even when the gun's kick throws the ship back.
        EXPECT_GE(std::hypot(to.x - c.cover.x, to.y - Autopilot::MOST_RECOIL - c.cover.y), room) << c.what;
        EXPECT_LE(to.y, c.prey.y - Autopilot::UNDER_CLEARANCE * 0.5f) << c.what;
        // There the ship, parked where it went to keep clear of the bomb, is clear of it, and stays
        // on the prey's line.
        Autopilot::Watch watch;
        Autopilot::Flight flight;
        flight.at = V3(-60.0f, -215.0f + 440.0f * 0.3f, 0.0f);
        flight.recoil = V3(0.0f, -Autopilot::MOST_RECOIL, 0.0f);
        const V3 spot = Autopilot::clearSpot(flight, to, flight.at, watch.look(gc), gc.playArea);
        EXPECT_LE(std::fabs(spot.x - c.prey.x), Autopilot::OFF_CENTRE) << c.what << ": " << spot.x << ", " << spot.y;
    }
}
