// The safe zone under a turned view: the ship leaves it only for what it cannot shoot from there and
// can shoot safely from outside, and shoots from the room it dodges in what the zone cannot reach.
#include "game/session/autopilot/Zone.h"

#include "game/session/autopilot/Aiming.h"
#include "game/session/autopilot/Measures.h"
#include "game/session/autopilot/Prey.h"
#include "game/session/autopilot/Threats.h"
#include "tests/game/session/autopilot/PilotFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

using autopilot_test::PilotTargetTest;

using ZoneTest = PilotTargetTest;

TEST_F(ZoneTest, InATurnedViewLeavesTheSafeZoneOnlyForWhatItCannotShootFromThereAndSafely)
{
    using namespace autopilot_test;
    const Autopilot::Zone zone{V3(), 42.0f};
    const V3 high(300.0f, 190.0f, 0.0f);
    // Other bodies, not to be shot: where each is, how it moves and its radius.
    struct Body {
        V3 at;
        V3 velocity;
        float radius;
    };
    // A wide one along the lines outside the zone, and a grid's member sweeping down onto the spot
    // the ship would shoot from, from as far above it as it flies in the pilot's look ahead.
    const Body crowd{V3(-100.0f, 190.0f, 0.0f), V3(), 350.0f};
    const Body sweeping{V3(0.0f, 190.0f + 450.0f * Autopilot::LOOK_AHEAD, 0.0f), V3(0.0f, -450.0f, 0.0f), 16.0f};
    struct Case {
        const char* what;
        float heading;
        std::vector<V3> prey;
        std::vector<Body> others;
        bool bLeaves;
    };
    const Case cases[] = {
        {"nothing to shoot", 0.0f, {}, {}, false},
        {"one level with the zone", 0.0f, {V3(300.0f, 0.0f, 0.0f)}, {}, false},
        {"one above its lines", 0.0f, {high}, {}, true},
        {"one above its lines, one level with it", 0.0f, {high, V3(300.0f, 0.0f, 0.0f)}, {}, false},
        {"one above its lines, the way to it crowded", 0.0f, {high}, {crowd}, false},
        {"one above its lines, a body sweeping towards its spot", 0.0f, {high}, {sweeping}, false},
        {"firing left at one below its lines", std::numbers::pi_v<float>, {V3(-300.0f, -150.0f, 0.0f)}, {}, true},
        {"upright, one beside it", Autopilot::UPRIGHT, {high}, {}, false},
    };
    for (const Case& c : cases) {
        gc.enemyLayer->deleteChildren();
        gc.heading.setValue(c.heading);
        // The bodies as the pilot's watch sees them: the prey's, still, and the others.
        std::vector<Autopilot::Threat> threats;
        for (const V3& at : c.prey) {
            enemy(at.x, at.y);
            threats.push_back(Autopilot::Threat{at, V3(), 16.0f, Autopilot::BODY_MARGIN, true});
        }
        for (const Body& b : c.others)
            threats.push_back(Autopilot::Threat{b.at, b.velocity, b.radius, Autopilot::BODY_MARGIN, true});
        EXPECT_EQ(Autopilot::leavesZone(gc, zone, threats), c.bLeaves) << c.what;
        if (!c.bLeaves) continue;
        // Out of it, the ship shoots from as near it as may be.
        Autopilot::Aim aim;
        aim.home = zone.at;
        const V3 to = Autopilot::target(gc, V3(), std::nullopt, aim);
        EXPECT_LT(offLine(to, c.prey[0], c.heading), 0.5f) << c.what;
        EXPECT_LT(std::fabs(to.x - zone.at.x), 1.0f) << c.what;
    }
}

TEST_F(ZoneTest, InATurnedViewShootsFromTheRoomItDodgesInWhatTheSafeZoneCannotReach)
{
    using namespace autopilot_test;
    const Autopilot::Zone zone{V3(), 42.0f};
    const float pi = std::numbers::pi_v<float>;
    // Lines just beyond the zone's own (and beyond a shot's reach beside a creature's centre) come
    // into line from the room the ship dodges in; lines beyond that room send it out of the zone.
    const float justBeyond = zone.radius + Autopilot::OFF_CENTRE + 10.0f;
    const float beyondRoom = zone.radius + Autopilot::ZONE_DODGE + Autopilot::OFF_CENTRE + 10.0f;
    const V3 level(300.0f, 0.0f, 0.0f);
    struct Case {
        const char* what;
        float heading;
        std::vector<V3> prey;
        // How far the zone the ship shoots from reaches beyond the safe zone.
        float widened;
        bool bLeaves;
        bool bViewSwings = false;
    };
    const Case cases[] = {
        {"firing right, one above the zone's lines",
         0.0f,
         {V3(300.0f, justBeyond, 0.0f)},
         Autopilot::ZONE_DODGE,
         false},
        {"firing left, one below them", pi, {V3(-300.0f, -justBeyond, 0.0f)}, Autopilot::ZONE_DODGE, false},
        {"firing left, one above them", pi, {V3(-300.0f, justBeyond, 0.0f)}, Autopilot::ZONE_DODGE, false},
        {"firing right, one above them, one level with the zone",
         0.0f,
         {V3(300.0f, justBeyond, 0.0f), level},
         0.0f,
         false},
        {"firing right, one beyond the room", 0.0f, {V3(300.0f, beyondRoom, 0.0f)}, Autopilot::ZONE_DODGE, true},
        {"upright, one beside the zone", Autopilot::UPRIGHT, {V3(justBeyond, 200.0f, 0.0f)}, 0.0f, false},
        {"in a view that swings, one level with the zone", 0.0f, {level}, Autopilot::ZONE_DODGE, false, true},
        {"upright after a swing, one beside the zone",
         Autopilot::UPRIGHT,
         {V3(justBeyond, 200.0f, 0.0f)},
         0.0f,
         false,
         true},
    };
    for (const Case& c : cases) {
        gc.enemyLayer->deleteChildren();
        gc.heading.setValue(c.heading);
        std::vector<Autopilot::Threat> threats;
        for (const V3& at : c.prey) {
            enemy(at.x, at.y);
            threats.push_back(Autopilot::Threat{at, V3(), 16.0f, Autopilot::BODY_MARGIN, true});
        }
        const Autopilot::Zone hunting = Autopilot::huntingZone(gc, zone, c.bViewSwings);
        EXPECT_EQ(hunting.radius, zone.radius + c.widened) << c.what;
        EXPECT_EQ(Autopilot::leavesZone(gc, hunting, threats), c.bLeaves) << c.what;
        if (c.bLeaves || c.widened <= 0.0f) continue;
        // On the prey's line, as near the zone as the line allows.
        const V3 to = Autopilot::target(gc, V3(), hunting);
        EXPECT_LT(offLine(to, c.prey[0], c.heading), Autopilot::OFF_CENTRE + 0.5f) << c.what;
        EXPECT_LE(std::hypot(to.x, to.y), hunting.radius + 0.01f) << c.what;
    }
}
