// Power-ups: the pilot meets the one it can reach first, in the safe zone if there is one, and waits
// for it where it meets it, so that the server's ship, behind the pilot's, touches it.
#include "game/session/autopilot/Powerups.h"

#include "game/session/autopilot/Measures.h"
#include "game/session/autopilot/Zone.h"
#include "tests/game/session/autopilot/PilotFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

TEST(PowerupsTest, MeetsThePowerUpItCanReachFirst)
{
    using namespace autopilot_test;
    const V3 ship(0.0f, LOW, 0.0f);
    const Autopilot::Item falling{V3(0.0f, 300.0f, 0.0f), V3(0.0f, -100.0f, 0.0f)};
    const Autopilot::Item far{V3(300.0f, 300.0f, 0.0f), V3(0.0f, -60.0f, 0.0f)};
    const Autopilot::Item fleeing{V3(370.0f, 0.0f, 0.0f), V3(500.0f, 0.0f, 0.0f)};
    const Autopilot::Item aside{V3(200.0f, 100.0f, 0.0f), V3(0.0f, -100.0f, 0.0f)};
    const Autopilot::Zone zone{V3(), 42.0f};
    struct Case {
        const char* what;
        std::vector<Autopilot::Item> items;
        std::optional<Autopilot::Zone> zone;
        std::optional<V3> expected;
    };
    // The falling one is in the play area after 0.75 s, and the ship reaches it after 1.12 s; it
    // comes into the safe zone at 42 units. The ship waits for it `lead` below.
    const float lead = 100.0f * Autopilot::PICKUP_LEAD;
    const Case cases[] = {
        {"nothing", {}, {}, {}},
        {"falling above the ship", {falling}, {}, V3(0.0f, 180.0f - lead, 0.0f)},
        {"the nearer of two", {far, falling}, {}, V3(0.0f, 180.0f - lead, 0.0f)},
        {"fleeing off the side", {fleeing}, {}, {}},
        {"falling into the safe zone", {falling}, zone, V3(0.0f, 40.0f - lead, 0.0f)},
        {"falling beside the safe zone", {aside}, zone, {}},
    };
    for (const Case& c : cases) {
        const std::optional<V3> at = Autopilot::meetingPoint(ship, c.items, AREA, c.zone);
        ASSERT_EQ(at.has_value(), c.expected.has_value()) << c.what;
        if (!at) continue;
        EXPECT_NEAR(at->x, c.expected->x, 0.5f) << c.what;
        EXPECT_NEAR(at->y, c.expected->y, Autopilot::PICKUP_STEP * 100.0f + 0.5f) << c.what;
    }
}

TEST(PowerupsTest, WaitsForAPowerUpWhereItMeetsItSoThatTheServersShipTouchesIt)
{
    using namespace autopilot_test;
    // The server has the power-up `seen` seconds further along its drift than the pilot sees it,
    // and the ship where the pilot steered it `steered` seconds before.
    struct Case {
        const char* what;
        V3 ship;
        Autopilot::Item item;
        double seen;
        double steered;
    };
    const Case cases[] = {
        {"falling onto the ship", V3(0.0f, LOW, 0.0f), {V3(0.0f, 200.0f, 0.0f), V3(0.0f, -100.0f, 0.0f)}, 0.2, 0.2},
        {"falling beside the ship", V3(0.0f, LOW, 0.0f), {V3(250.0f, 200.0f, 0.0f), V3(0.0f, -75.0f, 0.0f)}, 0.2, 0.2},
        {"falling far off", V3(-300.0f, LOW, 0.0f), {V3(250.0f, 0.0f, 0.0f), V3(0.0f, -100.0f, 0.0f)}, 0.25, 0.25},
        {"falling below the ship", V3(0.0f, 0.0f, 0.0f), {V3(100.0f, -60.0f, 0.0f), V3(0.0f, -50.0f, 0.0f)}, 0.2, 0.2},
        {"low, far off", V3(-200.0f, 0.0f, 0.0f), {V3(150.0f, -80.0f, 0.0f), V3(0.0f, -80.0f, 0.0f)}, 0.25, 0.25},
        {"slowly, far off", V3(300.0f, LOW, 0.0f), {V3(-250.0f, 50.0f, 0.0f), V3(0.0f, -50.0f, 0.0f)}, 0.3, 0.3},
        {"drifting aslant", V3(0.0f, LOW, 0.0f), {V3(-300.0f, 100.0f, 0.0f), V3(60.0f, -80.0f, 0.0f)}, 0.2, 0.2},
        {"without lag", V3(0.0f, LOW, 0.0f), {V3(250.0f, 200.0f, 0.0f), V3(0.0f, -75.0f, 0.0f)}, 0.0, 0.0},
    };
    constexpr double STEP = 1.0 / 60.0;
    // Faster than the pilot reckons, as the keys fly the ship; touching as the ship's circle does.
    constexpr float SHIP_SPEED = 400.0f;
    constexpr float TOUCH = Autopilot::SHIP_RADIUS;
    for (const Case& c : cases) {
        Autopilot::Catch catching;
        V3 pilot = c.ship;
        std::vector<V3> steeredAt;
        bool bTouched = false;
        for (int32_t frame = 0; frame < 600 && !bTouched; ++frame) {
            const double t = frame * STEP;
            auto along = [&](double late) {
                const float d = static_cast<float>(std::max(t - late, 0.0));
                return V3(c.item.at.x + c.item.velocity.x * d, c.item.at.y + c.item.velocity.y * d, 0.0f);
            };
            const V3 item = along(0.0);
            const size_t behind = static_cast<size_t>(std::lround(c.steered / STEP));
            const V3 ship = steeredAt.size() > behind ? steeredAt[steeredAt.size() - 1 - behind] : c.ship;
            bTouched = std::hypot(item.x - ship.x, item.y - ship.y) < TOUCH;
            const std::vector<Autopilot::Item> items{{along(c.seen), c.item.velocity, &catching}};
            const std::optional<V3> to = catching.spot(pilot, items, AREA, std::nullopt);
            if (to) {
                const float dx = to->x - pilot.x;
                const float dy = to->y - pilot.y;
                const float d = std::hypot(dx, dy);
                const float k = d > 0.0f ? std::min(1.0f, SHIP_SPEED * static_cast<float>(STEP) / d) : 0.0f;
                pilot = V3(pilot.x + dx * k, pilot.y + dy * k, 0.0f);
            }
            steeredAt.push_back(pilot);
        }
        EXPECT_TRUE(bTouched) << c.what;
    }
}
