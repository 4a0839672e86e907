// Aiming: the spot the ship fires from along a heading, as far back as its room allows (beside the
// centre of a creature on the edge of its reach), the height it shoots up the screen from over what
// screens the prey, and the line past the cover in front of the prey.
#include "game/session/autopilot/Aiming.h"

#include "game/session/autopilot/Measures.h"
#include "game/session/autopilot/Zone.h"
#include "tests/game/session/autopilot/PilotFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

TEST(AimingTest, ShootsFromBehindThePreyAlongTheHeadingAsFarBackAsItsRoomAllows)
{
    using namespace autopilot_test;
    const float pi = std::numbers::pi_v<float>;
    const Autopilot::Zone zone{V3(), 42.0f};
    struct Case {
        const char* what;
        V3 prey;
        float heading;
        std::optional<Autopilot::Zone> zone;
        std::vector<Autopilot::Circle> others;
        // The spot expected, or none; NAN where only the line and the room are checked.
        std::optional<V3> expected;
        // In a view that swings: the middle the spot keeps near.
        std::optional<V3> hub = {};
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"upright: low under it", V3(100.0f, 100.0f, 0.0f), Autopilot::UPRIGHT, {}, {}, V3(100.0f, LOW, 0.0f)},
        {"upright, hanging too low to keep clear of it", V3(0.0f, -180.0f, 0.0f), Autopilot::UPRIGHT, {}, {}, {}},
        {"firing left: far right, level with it",
         V3(-200.0f, 50.0f, 0.0f),
         pi,
         {},
         {},
         V3(AREA.right - (AREA.right - AREA.left) * Autopilot::LOW_IN_PLAY_AREA, 50.0f, 0.0f)},
        {"firing left at one by the right edge", V3(370.0f, 0.0f, 0.0f), pi, {}, {}, {}},
        {"diagonal: back in the far corner", V3(300.0f, 180.0f, 0.0f), DIAGONAL, {}, {}, V3(nan, nan, 0.0f)},
        {"diagonal, a turret in the far corner",
         V3(300.0f, 180.0f, 0.0f),
         DIAGONAL,
         {},
         {{V3(-300.0f, -180.0f, 0.0f), 30.0f}},
         V3(nan, nan, 0.0f)},
        {"diagonal, behind it off the field", V3(-300.0f, -180.0f, 0.0f), DIAGONAL, {}, {}, {}},
        {"in a safe zone: its bottom under the prey",
         V3(20.0f, 150.0f, 0.0f),
         Autopilot::UPRIGHT,
         zone,
         {},
         V3(20.0f, -std::sqrt(42.0f * 42.0f - 20.0f * 20.0f), 0.0f)},
        {"in a safe zone, prey beside it", V3(200.0f, 150.0f, 0.0f), Autopilot::UPRIGHT, zone, {}, {}},
        // The turrets' diagonals all cross the middle: from there each is shot without a move.
        {"swinging: from the middle", V3(300.0f, 180.0f, 0.0f), DIAGONAL, {}, {}, V3(), V3()},
        {"swinging, the lower left turret: from the middle",
         V3(-300.0f, -180.0f, 0.0f),
         DIAGONAL + std::numbers::pi_v<float>,
         {},
         {},
         V3(),
         V3()},
        {"swinging, a body on the middle: along the line clear of it",
         V3(300.0f, 180.0f, 0.0f),
         DIAGONAL,
         {},
         {{V3(), 30.0f}},
         V3(nan, nan, 0.0f),
         V3()},
        {"swinging, the middle beyond the prey: the clearance",
         V3(-100.0f, -60.0f, 0.0f),
         DIAGONAL,
         {},
         {},
         V3(-100.0f - Autopilot::UNDER_CLEARANCE * std::cos(DIAGONAL),
            -60.0f - Autopilot::UNDER_CLEARANCE * std::sin(DIAGONAL), 0.0f),
         V3()},
    };
    for (const Case& c : cases) {
        const std::optional<V3> spot = Autopilot::firingSpot(c.prey, c.heading, AREA, c.zone, c.others, c.hub);
        ASSERT_EQ(spot.has_value(), c.expected.has_value()) << c.what;
        if (!spot) continue;
        EXPECT_LT(offLine(*spot, c.prey, c.heading), 0.5f) << c.what;
        EXPECT_GE(behind(*spot, c.prey, c.heading), Autopilot::UNDER_CLEARANCE) << c.what;
        EXPECT_GE(spot->x, AREA.left) << c.what;
        EXPECT_LE(spot->x, AREA.right) << c.what;
        EXPECT_GE(spot->y, AREA.bottom) << c.what;
        EXPECT_LE(spot->y, AREA.top) << c.what;
        if (!std::isnan(c.expected->x)) {
            EXPECT_NEAR(spot->x, c.expected->x, 0.01f) << c.what;
            EXPECT_NEAR(spot->y, c.expected->y, 0.01f) << c.what;
        }
        for (const Autopilot::Circle& other : c.others)
            EXPECT_GE(std::hypot(spot->x - other.at.x, spot->y - other.at.y) - other.radius,
                      Autopilot::KEEP_AWAY - Autopilot::FIRING_LINE_STEP)
                << c.what;
        if (c.others.empty() && !c.zone && !c.hub && c.heading == DIAGONAL) {
            EXPECT_LT(spot->x, -250.0f) << c.what;
            EXPECT_LT(spot->y, -150.0f) << c.what;
        }
    }
}

TEST(AimingTest, ShootsACreatureOnTheEdgeOfItsReachBesideItsCentre)
{
    using namespace autopilot_test;
    const float pi = std::numbers::pi_v<float>;
    const Autopilot::Zone zone{V3(), 42.0f};
    struct Case {
        const char* what;
        V3 prey;
        float heading;
        std::optional<Autopilot::Zone> zone;
        // How far beside the prey's centre the line the ship fires along passes; none: no spot.
        std::optional<float> aside;
    };
    const Case cases[] = {
        {"firing right at one a unit below the play area",
         V3(300.0f, AREA.bottom - 1.0f, 0.0f),
         0.0f,
         {},
         Autopilot::OFF_CENTRE_STEP},
        {"firing left at one just above it",
         V3(-300.0f, AREA.top + 6.0f, 0.0f),
         pi,
         {},
         2.0f * Autopilot::OFF_CENTRE_STEP},
        {"firing right at one too far below it",
         V3(300.0f, AREA.bottom - Autopilot::OFF_CENTRE - 1.0f, 0.0f),
         0.0f,
         {},
         {}},
        {"from a safe zone whose lines pass just under it", V3(300.0f, 45.0f, 0.0f), 0.0f, zone,
         Autopilot::OFF_CENTRE_STEP},
        {"from a safe zone whose lines pass far under it",
         V3(300.0f, 42.0f + Autopilot::OFF_CENTRE + 1.0f, 0.0f),
         0.0f,
         zone,
         {}},
    };
    for (const Case& c : cases) {
        const std::optional<V3> spot = Autopilot::firingSpot(c.prey, c.heading, AREA, c.zone);
        ASSERT_EQ(spot.has_value(), c.aside.has_value()) << c.what;
        if (!spot) continue;
        EXPECT_NEAR(offLine(*spot, c.prey, c.heading), *c.aside, 0.01f) << c.what;
        EXPECT_GE(behind(*spot, c.prey, c.heading), Autopilot::UNDER_CLEARANCE) << c.what;
        EXPECT_GE(spot->y, AREA.bottom) << c.what;
        EXPECT_LE(spot->y, AREA.top) << c.what;
        if (c.zone) {
            EXPECT_LE(std::hypot(spot->x - c.zone->at.x, spot->y - c.zone->at.y), c.zone->radius + 0.01f) << c.what;
        }
    }
}

TEST(AimingTest, ShootsUpTheScreenFromAboveWhatScreensThePreyWhereTheShipHasRoom)
{
    // A prey at y = 150 over a floor at -200; the ship keeps its safe room above a screen, and
    // UNDER_CLEARANCE below the prey.
    const V3 prey(0.0f, 150.0f, 0.0f);
    const float floor = -200.0f;
    const float room = Autopilot::SHIP_RADIUS + Autopilot::SAFE_MARGIN;
    struct Case {
        const char* what;
        std::vector<Autopilot::Circle> screens;
        std::optional<float> expected;
    };
    const Case cases[] = {
        {"nothing in the way: from the floor", {}, floor},
        {"a screen beside the line: from the floor", {{V3(40.0f, 0.0f, 0.0f), 22.0f}}, floor},
        {"a screen above the prey: from the floor", {{V3(0.0f, 200.0f, 0.0f), 22.0f}}, floor},
        {"a screen low on the line: from above it", {{V3(10.0f, -60.0f, 0.0f), 22.0f}}, -60.0f + 22.0f + room},
        {"the higher of two screens",
         {{V3(0.0f, -150.0f, 0.0f), 22.0f}, {V3(0.0f, -20.0f, 0.0f), 22.0f}},
         -20.0f + 22.0f + room},
        {"a screen right under the prey: no room", {{V3(0.0f, 120.0f, 0.0f), 16.0f}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<float> got = Autopilot::perch(prey, floor, c.screens);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (!got) continue;
        EXPECT_FLOAT_EQ(*got, *c.expected) << c.what;
        EXPECT_LE(*got, prey.y - Autopilot::UNDER_CLEARANCE) << c.what;
    }
}

TEST(AimingTest, ShootsBesideThePreysCentreOnALinePastTheCoverInFrontOfIt)
{
    // A saucer of radius 25 at the back of a column, fired at along the heading; barriers of a rank
    // in front of it (circles of 12 and 16) stand across part of its circle.
    const float halfTurn = std::numbers::pi_v<float>;
    const V3 prey(-364.0f, -30.0f, 0.0f);
    const float radius = 25.0f;
    const std::vector<Autopilot::Circle> bar = {
        {V3(-272.0f, -82.0f, 0.0f), 12.0f}, {V3(-272.0f, -60.0f, 0.0f), 16.0f}, {V3(-272.0f, -38.0f, 0.0f), 12.0f}};
    struct Case {
        const char* what;
        float heading;
        std::vector<Autopilot::Circle> screens;
        // Where the line may pass, across the heading (left of it positive); none: no line.
        std::optional<std::pair<float, float>> within;
    };
    const Case cases[] = {
        {"nothing in the way: through the centre", halfTurn, {}, std::pair{0.0f, 0.0f}},
        {"a bar beside the line: through the centre",
         halfTurn,
         {{V3(-272.0f, 30.0f, 0.0f), 12.0f}},
         std::pair{0.0f, 0.0f}},
        {"a bar behind the prey: through the centre",
         halfTurn,
         {{V3(-420.0f, -30.0f, 0.0f), 16.0f}},
         std::pair{0.0f, 0.0f}},
        // Firing towards -x, left of the heading is -y: the clear lines lie above the bar, at -y of them.
        {"a bar across its lower half: above the bar", halfTurn, bar, std::pair{-25.0f, -12.0f}},
        {"upright, a bar across its left: to the right",
         Autopilot::UPRIGHT,
         {{V3(-380.0f, -100.0f, 0.0f), 16.0f}},
         std::pair{-25.0f, -12.0f}},
        {"bars across the whole circle: no line", halfTurn, {{V3(-272.0f, -30.0f, 0.0f), 40.0f}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<float> got = Autopilot::clearAside(prey, radius, c.heading, c.screens);
        ASSERT_EQ(got.has_value(), c.within.has_value()) << c.what;
        if (!got) continue;
        EXPECT_GE(*got, c.within->first - 0.01f) << c.what;
        EXPECT_LE(*got, c.within->second + 0.01f) << c.what;
        // The line strikes the prey and keeps the shots' width from every circle in front of it.
        EXPECT_LT(std::fabs(*got), radius) << c.what;
        const float fx = std::cos(c.heading);
        const float fy = std::sin(c.heading);
        for (const Autopilot::Circle& s : c.screens) {
            const float dx = s.at.x - prey.x;
            const float dy = s.at.y - prey.y;
            if (dx * fx + dy * fy >= 0.0f) continue;
            EXPECT_GE(std::fabs(dy * fx - dx * fy - *got), s.radius + Autopilot::SHOT_HALF_WIDTH) << c.what;
        }
    }
}
