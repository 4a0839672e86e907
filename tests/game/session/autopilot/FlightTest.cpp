// The pilot's keys: which it holds to bring the ship to a spot, letting go in time to coast there,
// and that a ship steered by them comes to rest on the spot.
#include "game/session/autopilot/Flight.h"

#include "game/player/PlayerInfo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Builds the expected key state for one table row; the caller names the four directions only.
PlayerInfo::FedKeys keys(bool left, bool right, bool up, bool down)
{
    PlayerInfo::FedKeys k;
    k.left = left;
    k.right = right;
    k.up = up;
    k.down = down;
    // Fire is set in every expected value, so even the rows where no direction is held still
    // expect the ship to shoot.
    k.fire = true;
    return k;
}

} // namespace

TEST(FlightTest, HoldsFireAndTheKeysTowardsTheTargetUntilTheShipCanCoastThere)
{
    struct Case {
        const char* what;
        V3 ship;
        V3 velocity;
        V3 to;
        // World units to one screen pixel: at 2.0, a target 10 units below is 5 pixels off and
        // needs the down key, while 6 units is 3 pixels and needs none.
        float pixelScale;
        PlayerInfo::FedKeys expected;
    };
    // Keys at 2048 px/s²: coasting from 512 px/s takes 128 px, from 256 px/s 32 px.
    const Case cases[] = {
        {"at rest, target to the right", V3(), V3(), V3(100.0f, 0.0f, 0.0f), 1.0f, keys(false, true, false, false)},
        {"at rest, target up and left", V3(), V3(), V3(-50.0f, 80.0f, 0.0f), 1.0f, keys(true, false, true, false)},
        {"close enough", V3(), V3(), V3(3.0f, -3.0f, 0.0f), 1.0f, keys(false, false, false, false)},
        {"fast towards it: coasts", V3(), V3(512.0f, 0.0f, 0.0f), V3(100.0f, 0.0f, 0.0f), 1.0f,
         keys(false, false, false, false)},
        {"slow towards it: goes on", V3(), V3(256.0f, 0.0f, 0.0f), V3(100.0f, 0.0f, 0.0f), 1.0f,
         keys(false, true, false, false)},
        {"moving away: turns", V3(), V3(-300.0f, 0.0f, 0.0f), V3(10.0f, 0.0f, 0.0f), 1.0f,
         keys(false, true, false, false)},
        {"below, in world units of two pixels", V3(0.0f, 0.0f, 0.0f), V3(), V3(0.0f, -10.0f, 0.0f), 2.0f,
         keys(false, false, false, true)},
        {"six world units are three pixels", V3(0.0f, 0.0f, 0.0f), V3(), V3(0.0f, -6.0f, 0.0f), 2.0f,
         keys(false, false, false, false)},
    };
    // The coasting rows turn on speed squared over 2048: 512 gives 128 px, past the 100 px left,
    // so the key is released; 256 gives 32 px, so it stays held.
    for (const Case& c : cases)
        EXPECT_EQ(Autopilot::keysFor(c.ship, c.velocity, c.to, 2048.0f, c.pixelScale), c.expected) << c.what;
}

TEST(FlightTest, AShipSteeredByThePilotsKeysComesToRestOnTheTarget)
{
    struct Case {
        V3 to;
        float pixelScale;
    };
    // The scale changes how far the flight is on screen: 600 units at 0.5 are 1200 pixels, 700
    // units at 1.6 about 438.
    for (const Case& c : {Case{V3(300.0f, -200.0f, 0.0f), 1.0f}, Case{V3(-700.0f, 30.0f, 0.0f), 1.6f},
                          Case{V3(2.0f, 600.0f, 0.0f), 0.5f}}) {
        // A new ship for each target, so no position or speed carries over from the last case.
        PlayerInfo ship;
        const double dt = 1.0 / 60.0;
        for (int frame = 0; frame < 6 * 60; ++frame) {
            // The keys are chosen afresh each frame from the place and speed the last step left.
            // Both calls must get the same pixel scale, and the 0 passed to each must match too,
            // or the coasting would be judged for a different flight.
            const PlayerInfo::FedKeys k = Autopilot::keysFor(ship.localWantedPosition, ship.keyboardVelocity, c.to,
                                                             PlayerInfo::keyboardAcceleration(0), c.pixelScale);
            ship.steerByKeyboard(dt, k.left, k.right, k.up, k.down, 0, c.pixelScale);
        }
        // Back to pixels, so the tolerance is equally strict on screen at each scale.
        const float dx = (ship.localWantedPosition.x - c.to.x) / c.pixelScale;
        const float dy = (ship.localWantedPosition.y - c.to.y) / c.pixelScale;
        EXPECT_LT(std::hypot(dx, dy), 2.0f * Autopilot::CLOSE_ENOUGH) << c.to.x;
        // Distance alone would also pass a ship caught flying through the target on the last
        // frame.
        EXPECT_LT(std::hypot(ship.keyboardVelocity.x, ship.keyboardVelocity.y), 40.0f) << c.to.x;
    }
}
