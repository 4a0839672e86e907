// The autoplay pilot: where it takes the ship (low in the play area, under the required enemy in
// view it shot at last or else the nearest, ahead of it as it moves, else the middle; in a turned view or a safe zone,
// behind the creature it can shoot along the heading, where a moving one will be; first to a power-up it can catch),
// which keys it holds to get there, that a ship steered by those keys comes to rest on the spot, and that it keeps the
// ship clear of what falls or rises at it (as far as a shot reaches, and wherever its gun's recoil throws the ship's
// circle; in a safe zone's room, from the top of the room too), of beams from their warning on, of force
// fields across their disc, of where a body riding a curved path turns to, of the space ship's electric arcs and
// the mouth it fires energy balls from, and in a turned view of the turrets; in a view that swings, that it shoots
// from the middle and only at what is in its line, and in a view turned for good that it fires only while something
// is in its line;
// that it goes first for what fires beams; that it leaves alone what a bubble covers, shoots a creature on the edge of
// its reach beside its centre, and in a turned view leaves a safe zone for what it cannot shoot from there and goes
// on with the barrier it has worn down furthest; that it shoots what a barrier is fixed to rather than the barrier,
// from above what screens its prey where it has room, and what cover does not screen first, keeping its full room from
// that cover; that it keeps clear of a fence from its warning on; and that a ship held for a few seconds beside or over
// low cover, every way to its spot cutting through the cover's room, goes the way round.
#include "game/session/autopilot/Autopilot.h"
#include "game/session/autopilot/Aiming.h"
#include "game/session/autopilot/Dodging.h"
#include "game/session/autopilot/Flight.h"
#include "game/session/autopilot/Gun.h"
#include "game/session/autopilot/Pilot.h"
#include "game/session/autopilot/Powerups.h"
#include "game/session/autopilot/Prey.h"
#include "game/session/autopilot/Threats.h"
#include "game/session/autopilot/Zone.h"

#include "engine/core/object/ObjectRefNode.h"
#include "engine/media/images/Skin.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/effects/ScrollingBeam.h"
#include "game/effects/WarningStrip.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/bosses/mothership/BossMothershipVariants.h"
#include "game/enemies/creatures/Egg5.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/hazards/Bomb.h"
#include "game/enemies/hazards/Fence.h"
#include "game/enemies/jellyfish/Jellyfish.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/enemies/obstacles/DamageSkinEnemy.h"
#include "game/level/CollisionCircle.h"
#include "game/online/MyServer.h"
#include "game/player/PlayerObject.h"
#include "game/player/weapons/HypergunWeapon.h"
#include "game/player/weapons/LaserWeapon.h"
#include "game/player/weapons/emitters/OutletLaser.h"
#include "game/projectiles/BulletElectricityArc.h"
#include "game/projectiles/BulletEnergyBall.h"
#include "game/projectiles/BulletForceField.h"
#include "game/projectiles/BulletGrenade.h"
#include "game/projectiles/BulletRamboKnife.h"
#include "game/session/GameController.h"
#include "game/waves/Wave.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"
#include "support/TestGlobal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace testsupport;

namespace
{

PlayerInfo::FedKeys keys(bool left, bool right, bool up, bool down)
{
    PlayerInfo::FedKeys k;
    k.left = left;
    k.right = right;
    k.up = up;
    k.down = down;
    k.fire = true;
    return k;
}

// While one lives the pilot flies every local ship, as under autoplay.
struct PilotAtTheKeys {
    PilotAtTheKeys() { PlayerInfo::keyFeed = Autopilot::newPilot(); }
    ~PilotAtTheKeys() { PlayerInfo::keyFeed = nullptr; }
};

// Flies a ship from `from` towards `spot` with the pilot's keys, one frame at a time for `frames`
// frames at 60 a second, and hands `frame` the game time and where the ship is after each.
void flyTowards(const V3& from, const V3& spot, float acceleration, int frames,
                const std::function<void(float, const V3&)>& frame)
{
    PlayerInfo flown;
    flown.localWantedPosition = from;
    const double dt = 1.0 / 60.0;
    for (int i = 1; i <= frames; ++i) {
        const PlayerInfo::FedKeys k =
            Autopilot::keysFor(flown.localWantedPosition, flown.keyboardVelocity, spot, acceleration, 1.0f);
        flown.steerByKeyboard(dt, k.left, k.right, k.up, k.down, 0, 1.0f);
        frame(float(i * dt), flown.localWantedPosition);
    }
}

} // namespace

TEST(AutopilotTest, CountsAShipHeldShortOfItsSpotUntilItGetsThere)
{
    // A ship whose spot is where it stands, far from the one it wants, is held; after HELD_TIME
    // seconds of that it keeps to the way round, which may lead away first, until it gets there.
    const V3 ship(300.0f, -70.0f, 0.0f);
    const V3 away(300.0f, 0.0f, 0.0f);
    const V3 wanted(0.0f, -130.0f, 0.0f);
    const double held = Autopilot::HELD_TIME;
    struct Step {
        double time;
        V3 ship;
        V3 spot;
        V3 wanted;
        bool bHeldLong;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"held throughout",
         {{0.0, ship, ship, wanted, false}, {held - 0.1, ship, ship, wanted, false}, {held, ship, ship, wanted, true}}},
        {"sent elsewhere in between",
         {{0.0, ship, ship, wanted, false},
          {held - 1.0, ship, away, wanted, false},
          {held - 0.5, ship, ship, wanted, false},
          {2.0 * held - 0.6, ship, ship, wanted, false},
          {2.0 * held - 0.5, ship, ship, wanted, true}}},
        {"going round, away first, until it gets there",
         {{0.0, ship, ship, wanted, false},
          {held, ship, ship, wanted, true},
          {held + 0.5, ship, away, wanted, true},
          {held + 1.0, away, wanted, wanted, true},
          {held + 2.0, wanted, wanted, wanted, false},
          {held + 2.5, wanted, away, away, false}}},
        {"wanting a spot far from the last",
         {{0.0, ship, ship, wanted, false},
          {held - 0.5, ship, ship, V3(-300.0f, -130.0f, 0.0f), false},
          {held, ship, ship, V3(-300.0f, -130.0f, 0.0f), false},
          {2.0 * held - 0.5, ship, ship, V3(-300.0f, -130.0f, 0.0f), true},
          {2.0 * held, away, away, wanted, false}}},
        {"a clock set back",
         {{0.0, ship, ship, wanted, false}, {held, ship, ship, wanted, true}, {1.0, ship, ship, wanted, false}}},
        {"at the spot it wants", {{0.0, wanted, wanted, wanted, false}, {2.0 * held, wanted, wanted, wanted, false}}},
    };
    for (const Case& c : cases) {
        Autopilot::Hold hold;
        for (const Step& step : c.steps)
            EXPECT_EQ(hold.heldLong(step.time, step.ship, step.spot, step.wanted), step.bHeldLong)
                << c.what << " at " << step.time;
    }
}

TEST(AutopilotTest, AShipHeldBesideOrOverLowCoverFindsTheWayRoundToTheSpotItWants)
{
    // A row of cover low in the field (upturned barriers, three circles each) and a ship beside or
    // over it, its gun kicking it back, wanting a spot between two barriers or over one: every
    // slant straight there cuts through the cover's room, and the spot may lie in it. Flown frame by
    // frame as the pilot steers it, the ship comes to rest in the spot's line (near enough for its
    // shots to meet the prey) within a few seconds, and never touches the cover on the way.
    const FloatRect area{-380.0f, 210.0f, 380.0f, -190.0f};
    std::vector<Autopilot::Threat> cover;
    for (const float x : {-240.0f, -80.0f, 80.0f, 240.0f}) {
        cover.push_back({V3(x, -122.0f, 0.0f), V3(), 16.0f, Autopilot::COVER_MARGIN, true});
        cover.push_back({V3(x + 22.0f, -120.0f, 0.0f), V3(), 12.0f, Autopilot::COVER_MARGIN, true});
        cover.push_back({V3(x - 22.0f, -120.0f, 0.0f), V3(), 12.0f, Autopilot::COVER_MARGIN, true});
    }
    struct Case {
        const char* what;
        V3 ship;
        V3 wanted;
    };
    const Case cases[] = {
        {"beside the last barrier at the height over it, wanting the gap in the middle", V3(300.0f, -70.0f, 0.0f),
         V3(2.0f, -130.0f, 0.0f)},
        {"over the gap beside a barrier, wanting the spot over that barrier", V3(150.0f, -62.0f, 0.0f),
         V3(90.0f, -64.0f, 0.0f)},
        {"over the gap beside a barrier, wanting the gap in the middle", V3(150.0f, -62.0f, 0.0f),
         V3(-10.0f, -130.0f, 0.0f)},
        {"low in the middle gap, wanting a spot too near the next barrier", V3(-2.0f, -108.0f, 0.0f),
         V3(-124.0f, -130.0f, 0.0f)},
        {"low in the narrow gap beside, wanting the gap in the middle", V3(-155.0f, -133.0f, 0.0f),
         V3(8.0f, -130.0f, 0.0f)},
    };
    const float acceleration = PlayerInfo::keyboardAcceleration(0);
    for (const Case& c : cases) {
        PlayerInfo flown;
        flown.localWantedPosition = c.ship;
        V3 previous = c.ship;
        bool bInLine = false;
        float closest = std::numeric_limits<float>::infinity();
        for (int i = 0; i < 4 * 60; ++i) {
            const Autopilot::Flight ship{flown.localWantedPosition,
                                         flown.keyboardVelocity,
                                         flown.maxKeyboardSpeed,
                                         acceleration,
                                         1.0f,
                                         V3(0.0f, -Autopilot::MOST_RECOIL, 0.0f)};
            previous = Autopilot::clearSpot(ship, c.wanted, previous, cover, area, Autopilot::UPRIGHT, false, true);
            const PlayerInfo::FedKeys k =
                Autopilot::keysFor(flown.localWantedPosition, flown.keyboardVelocity, previous, acceleration, 1.0f);
            flown.steerByKeyboard(1.0 / 60.0, k.left, k.right, k.up, k.down, 0, 1.0f);
            const V3& at = flown.localWantedPosition;
            for (const Autopilot::Threat& threat : cover)
                closest = std::fmin(closest, std::hypot(at.x - threat.at.x, at.y - threat.at.y) - threat.radius);
            if (std::fabs(at.x - c.wanted.x) < 12.0f && at.y >= c.wanted.y - 8.0f &&
                std::hypot(flown.keyboardVelocity.x, flown.keyboardVelocity.y) < 40.0f)
                bInLine = true;
        }
        const V3& at = flown.localWantedPosition;
        EXPECT_TRUE(bInLine) << c.what << ": held at (" << at.x << ", " << at.y << ")";
        EXPECT_GT(closest, Autopilot::SHIP_RADIUS) << c.what;
    }
    // Held at the lowest heights it keeps to, under the cover, it waits there for the prey to come
    // over instead of climbing in among the cover.
    const float floor = area.bottom + (area.top - area.bottom) * Autopilot::SPOT_HEIGHTS[0];
    const std::pair<float, float> fromTo[] = {{180.0f, 300.0f}, {-20.0f, -160.0f}};
    for (const auto& [x, wantedX] : fromTo) {
        Autopilot::Flight ship;
        ship.at = V3(x, floor, 0.0f);
        ship.recoil = V3(0.0f, -Autopilot::MOST_RECOIL, 0.0f);
        const V3 spot = Autopilot::clearSpot(ship, V3(wantedX, -130.0f, 0.0f), ship.at, cover, area, Autopilot::UPRIGHT,
                                             false, true);
        EXPECT_LT(spot.y, floor + Autopilot::HELD_RADIUS) << "from the floor at " << x << " to " << wantedX;
    }
}

TEST(AutopilotTest, HoldsFireAndTheKeysTowardsTheTargetUntilTheShipCanCoastThere)
{
    struct Case {
        const char* what;
        V3 ship;
        V3 velocity;
        V3 to;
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
    for (const Case& c : cases)
        EXPECT_EQ(Autopilot::keysFor(c.ship, c.velocity, c.to, 2048.0f, c.pixelScale), c.expected) << c.what;
}

TEST(AutopilotTest, AShipSteeredByThePilotsKeysComesToRestOnTheTarget)
{
    struct Case {
        V3 to;
        float pixelScale;
    };
    for (const Case& c : {Case{V3(300.0f, -200.0f, 0.0f), 1.0f}, Case{V3(-700.0f, 30.0f, 0.0f), 1.6f},
                          Case{V3(2.0f, 600.0f, 0.0f), 0.5f}}) {
        PlayerInfo ship;
        const double dt = 1.0 / 60.0;
        for (int frame = 0; frame < 6 * 60; ++frame) {
            const PlayerInfo::FedKeys k = Autopilot::keysFor(ship.localWantedPosition, ship.keyboardVelocity, c.to,
                                                             PlayerInfo::keyboardAcceleration(0), c.pixelScale);
            ship.steerByKeyboard(dt, k.left, k.right, k.up, k.down, 0, c.pixelScale);
        }
        const float dx = (ship.localWantedPosition.x - c.to.x) / c.pixelScale;
        const float dy = (ship.localWantedPosition.y - c.to.y) / c.pixelScale;
        EXPECT_LT(std::hypot(dx, dy), 2.0f * Autopilot::CLOSE_ENOUGH) << c.to.x;
        EXPECT_LT(std::hypot(ship.keyboardVelocity.x, ship.keyboardVelocity.y), 40.0f) << c.to.x;
    }
}

TEST(AutopilotTest, PicksASpotClearOfWhatWouldComeTooClose)
{
    // The play area of the headless screen; the ship at rest on the wanted spot, low in it.
    const FloatRect area{-380.0f, 225.0f, 380.0f, -215.0f};
    const float low = area.bottom + (area.top - area.bottom) * Autopilot::LOW_IN_PLAY_AREA;
    const V3 wanted(0.0f, low, 0.0f);
    Autopilot::Flight ship;
    ship.at = wanted;
    const float reach = Autopilot::SHIP_RADIUS + Autopilot::SHOT_RADIUS;
    struct Case {
        const char* what;
        std::vector<Autopilot::Threat> threats;
        bool bStays;
    };
    const Case cases[] = {
        {"nothing near", {}, true},
        {"an egg falling beside the ship", {{V3(120.0f, low + 150.0f, 0.0f), V3(0.0f, -200.0f, 0.0f), 10.0f}}, true},
        {"an egg high above, slow", {{V3(0.0f, area.top, 0.0f), V3(0.0f, -50.0f, 0.0f), 10.0f}}, true},
        {"an egg rising away", {{V3(0.0f, low + 80.0f, 0.0f), V3(0.0f, 100.0f, 0.0f), 10.0f}}, true},
        // The creature the pilot came under to shoot, hanging low and bobbing down a little: the
        // ship holds its spot instead of shying away from it for good.
        {"a creature's body bobbing above the ship",
         {{V3(0.0f, low + 60.0f, 0.0f), V3(0.0f, -10.0f, 0.0f), 16.0f, Autopilot::BODY_MARGIN}},
         true},
        {"an egg falling onto the ship", {{V3(0.0f, low + 150.0f, 0.0f), V3(0.0f, -200.0f, 0.0f), 10.0f}}, false},
        {"a creature rising from below the screen",
         {{V3(5.0f, area.bottom - 60.0f, 0.0f), V3(0.0f, 120.0f, 0.0f), 16.0f}},
         false},
        {"a creature crossing the ship's row", {{V3(-200.0f, low, 0.0f), V3(250.0f, 0.0f, 0.0f), 16.0f}}, false},
        {"a column of eggs onto the ship",
         {{V3(0.0f, low + 120.0f, 0.0f), V3(0.0f, -250.0f, 0.0f), 10.0f},
          {V3(0.0f, low + 220.0f, 0.0f), V3(0.0f, -250.0f, 0.0f), 10.0f},
          {V3(0.0f, low + 320.0f, 0.0f), V3(0.0f, -250.0f, 0.0f), 10.0f}},
         false},
    };
    for (const Case& c : cases) {
        const V3 spot = Autopilot::clearSpot(ship, wanted, wanted, c.threats, area);
        if (c.bStays) {
            EXPECT_EQ(spot, wanted) << c.what;
            continue;
        }
        EXPECT_NE(spot, wanted) << c.what;
        EXPECT_GE(spot.x, area.left) << c.what;
        EXPECT_LE(spot.x, area.right) << c.what;
        EXPECT_LE(spot.y, area.top) << c.what;
        // Flown there by the pilot's keys, the ship keeps clear of every threat on the way.
        flyTowards(ship.at, spot, ship.acceleration, 90, [&](float t, const V3& at) {
            for (const Autopilot::Threat& threat : c.threats) {
                const float gap = std::hypot(at.x - (threat.at.x + threat.velocity.x * t),
                                             at.y - (threat.at.y + threat.velocity.y * t));
                EXPECT_GT(gap, std::max(reach, threat.radius + Autopilot::SHIP_RADIUS)) << c.what << " at " << t;
            }
        });
    }

    // Between two equally safe spots the last one holds: the pilot does not waver.
    const std::vector<Autopilot::Threat> egg = {{V3(0.0f, low + 150.0f, 0.0f), V3(0.0f, -200.0f, 0.0f), 10.0f}};
    const V3 first = Autopilot::clearSpot(ship, wanted, wanted, egg, area);
    const V3 mirrored(-first.x, first.y, 0.0f);
    EXPECT_EQ(Autopilot::clearSpot(ship, wanted, mirrored, egg, area), mirrored);
}

TEST(AutopilotTest, FleesAboveABodyThatSweepsEveryLowHeightAtOnce)
{
    // A long snake of creatures rising across the whole bottom of the play area: every spot at the
    // heights the ship keeps to is rammed within the look-ahead, and only above them is it safe.
    const FloatRect area{-380.0f, 225.0f, 380.0f, -215.0f};
    const float low = area.bottom + (area.top - area.bottom) * Autopilot::LOW_IN_PLAY_AREA;
    const float radius = 16.0f;
    struct Case {
        const char* what;
        std::vector<float> rows;
        float spacing;
        V3 velocity;
    };
    const Case cases[] = {
        {"rising straight up", {-250.0f, -200.0f}, 40.0f, V3(0.0f, 100.0f, 0.0f)},
        {"rising as it sweeps sideways", {-290.0f, -240.0f}, 50.0f, V3(80.0f, 120.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        std::vector<Autopilot::Threat> snake;
        for (float y : c.rows)
            for (float x = area.left - 200.0f; x <= area.right + 200.0f; x += c.spacing) {
                snake.push_back({V3(x, y, 0.0f), c.velocity, radius, Autopilot::BODY_MARGIN});
                snake.back().bBody = true;
            }
        Autopilot::Flight ship;
        ship.at = V3(0.0f, low, 0.0f);
        const V3 spot = Autopilot::clearSpot(ship, ship.at, ship.at, snake, area);
        EXPECT_GT(spot.y, area.bottom + (area.top - area.bottom) * Autopilot::SPOT_HEIGHTS[2]) << c.what;
        flyTowards(ship.at, spot, ship.acceleration, 72, [&](float t, const V3& at) {
            float nearest = std::numeric_limits<float>::infinity();
            for (const Autopilot::Threat& body : snake)
                nearest = std::min(nearest, std::hypot(at.x - (body.at.x + body.velocity.x * t),
                                                       at.y - (body.at.y + body.velocity.y * t)));
            EXPECT_GT(nearest, radius + Autopilot::SHIP_RADIUS) << c.what << " at " << t;
        });
    }
}

TEST(AutopilotTest, KeepsTheCircleTheGunsRecoilThrowsBackClearToo)
{
    // The gun's kick throws the ship's circle back along the heading with every volley: a body
    // that passes just clear of where the ship is steered strikes where the kick puts it.
    const FloatRect area{-380.0f, 225.0f, 380.0f, -215.0f};
    const float low = area.bottom + (area.top - area.bottom) * Autopilot::LOW_IN_PLAY_AREA;
    const float radius = 40.0f;
    const float kick = 16.0f;
    // Room enough from the steered point, none from the kicked one.
    const float clear = radius + Autopilot::SHIP_RADIUS + Autopilot::BODY_MARGIN + 4.0f;
    struct Case {
        const char* what;
        V3 recoil;
        // The body's way past the ship, from the ship: where it starts and how it moves.
        V3 offset;
        V3 velocity;
        bool bStays;
    };
    const Case cases[] = {
        {"no kick, a body passing below", V3(), V3(-100.0f, -clear, 0.0f), V3(100.0f, 0.0f, 0.0f), true},
        {"a kick down, a body passing below", V3(0.0f, -kick, 0.0f), V3(-100.0f, -clear, 0.0f), V3(100.0f, 0.0f, 0.0f),
         false},
        {"a kick down, a body passing above", V3(0.0f, -kick, 0.0f), V3(-100.0f, clear, 0.0f), V3(100.0f, 0.0f, 0.0f),
         true},
        {"a kick to the left in a turned view, a body passing left", V3(-kick, 0.0f, 0.0f), V3(-clear, 100.0f, 0.0f),
         V3(0.0f, -100.0f, 0.0f), false},
    };
    for (const Case& c : cases) {
        Autopilot::Flight ship;
        ship.at = V3(0.0f, low, 0.0f);
        ship.recoil = c.recoil;
        Autopilot::Threat body{V3(ship.at.x + c.offset.x, ship.at.y + c.offset.y, 0.0f), c.velocity, radius,
                               Autopilot::BODY_MARGIN};
        body.bBody = true;
        const V3 spot = Autopilot::clearSpot(ship, ship.at, ship.at, {body}, area);
        if (c.bStays) {
            EXPECT_EQ(spot, ship.at) << c.what;
            continue;
        }
        EXPECT_NE(spot, ship.at) << c.what;
        // Flown there, the circle is clear of the body wherever along the kick it is thrown.
        flyTowards(ship.at, spot, ship.acceleration, 72, [&](float t, const V3& at) {
            const V3 was(body.at.x + body.velocity.x * t, body.at.y + body.velocity.y * t, 0.0f);
            for (float along : {0.0f, 0.5f, 1.0f})
                EXPECT_GT(std::hypot(at.x + c.recoil.x * along - was.x, at.y + c.recoil.y * along - was.y),
                          radius + Autopilot::SHIP_RADIUS)
                    << c.what << " at " << t;
        });
    }
}

TEST(AutopilotTest, ReckonsWithAGunsKickUntilItsNextVolley)
{
    // A gun that kicks hard once a second lets the ship creep forward between volleys; the next
    // volley throws it back as deep, so the depth reckoned with is the kick's until the gun stops.
    struct Sample {
        double time;
        float now;
    };
    const float kick = Autopilot::MOST_RECOIL;
    struct Case {
        const char* what;
        std::vector<Sample> samples;
        float depth;
    };
    // The ship's offset fading from a kick at `at` over one second, sampled every tenth of one.
    auto fading = [&](double at, std::vector<Sample>& into) {
        for (int32_t i = 0; i <= 10; ++i)
            into.push_back({at + 0.1 * i, kick * (1.0f - 0.1f * static_cast<float>(i))});
    };
    std::vector<Sample> once;
    fading(0.0, once);
    std::vector<Sample> twice = once;
    fading(1.2, twice);
    std::vector<Sample> stopped = once;
    for (int32_t i = 1; i <= 30; ++i)
        stopped.push_back({1.0 + 0.1 * i, 0.0f});
    const Case cases[] = {
        {"a second after a kick", once, kick},
        {"just after the next volley's kick fades", twice, kick},
        {"long after the gun stopped", stopped, 0.0f},
        {"a clock set back", {{5.0, kick}, {1.0, 0.0f}}, 0.0f},
        {"a light kick, then a hard one", {{0.0, 8.0f}, {0.5, 4.0f}, {0.6, kick}, {1.4, 2.0f}}, kick},
        {"never kicked", {{0.0, 0.0f}, {1.0, 0.0f}}, 0.0f},
    };
    for (const Case& c : cases) {
        Autopilot::Kick recoil;
        float depth = -1.0f;
        for (const Sample& s : c.samples)
            depth = recoil.depth(s.time, s.now);
        EXPECT_FLOAT_EQ(depth, c.depth) << c.what;
    }
}

TEST(AutopilotTest, InASafeZonesRoomDodgesARisingRingAboveItself)
{
    // The room round a safe zone, and the arc of a ring of creatures riding round it rising from
    // below faster than the ship's usual heights and its escapes above them can keep ahead of:
    // only the top of the room stays clear.
    const FloatRect room{-82.0f, 82.0f, 82.0f, -82.0f};
    const float radius = 20.0f;
    std::vector<Autopilot::Threat> arc;
    for (float x = -200.0f; x <= 200.0f; x += 30.0f) {
        arc.push_back({V3(x, -150.0f, 0.0f), V3(0.0f, 110.0f, 0.0f), radius, Autopilot::BODY_MARGIN});
        arc.back().bBody = true;
    }
    Autopilot::Flight ship;
    ship.at = V3(0.0f, -35.0f, 0.0f);
    struct Case {
        const char* what;
        bool bWholeRoom;
        bool bClear;
    };
    const Case cases[] = {
        {"low in the play area only", false, false},
        {"over the whole room", true, true},
    };
    for (const Case& c : cases) {
        const V3 spot = Autopilot::clearSpot(ship, ship.at, ship.at, arc, room, Autopilot::UPRIGHT, c.bWholeRoom);
        float nearest = std::numeric_limits<float>::infinity();
        flyTowards(ship.at, spot, ship.acceleration, 72, [&](float t, const V3& at) {
            for (const Autopilot::Threat& body : arc)
                nearest = std::min(nearest, std::hypot(at.x - (body.at.x + body.velocity.x * t),
                                                       at.y - (body.at.y + body.velocity.y * t)) -
                                                radius - Autopilot::SHIP_RADIUS);
        });
        EXPECT_EQ(nearest > Autopilot::BODY_MARGIN, c.bClear) << c.what << ": " << nearest;
        EXPECT_LE(spot.y, room.top) << c.what;
    }
}

TEST(AutopilotTest, KeepsClearOfWhereASpinningBodysCirclesSwingTo)
{
    // A large feather batted into a spin: a circle far out along its quill swings round its middle
    // and down onto the ship, where a line along its way this moment would pass beside it.
    const FloatRect area{-380.0f, 225.0f, 380.0f, -215.0f};
    const float low = area.bottom + (area.top - area.bottom) * Autopilot::LOW_IN_PLAY_AREA;
    const float radius = 30.0f;
    struct Case {
        const char* what;
        V3 pivot;
        V3 offset;
        float spin;
        V3 drift;
    };
    const Case cases[] = {
        {"turning clockwise in place", V3(0.0f, low + 130.0f, 0.0f), V3(120.0f, 0.0f, 0.0f), -5.0f, V3()},
        {"turning the other way as it drifts", V3(-60.0f, low + 130.0f, 0.0f), V3(-120.0f, 0.0f, 0.0f), 5.0f,
         V3(60.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        Autopilot::Threat circle{V3(c.pivot.x + c.offset.x, c.pivot.y + c.offset.y, 0.0f), c.drift, radius,
                                 Autopilot::BODY_MARGIN};
        circle.bBody = true;
        circle.spin = c.spin;
        circle.pivot = c.pivot;
        Autopilot::Flight ship;
        ship.at = V3(0.0f, low, 0.0f);
        const V3 spot = Autopilot::clearSpot(ship, ship.at, ship.at, {circle}, area);
        flyTowards(ship.at, spot, ship.acceleration, 72, [&](float t, const V3& flown) {
            const float a = c.spin * t;
            const V3 at(c.pivot.x + c.drift.x * t + c.offset.x * std::cos(a) - c.offset.y * std::sin(a),
                        c.pivot.y + c.drift.y * t + c.offset.x * std::sin(a) + c.offset.y * std::cos(a), 0.0f);
            const V3 told = Autopilot::placeAfter(circle, t);
            EXPECT_NEAR(told.x, at.x, 0.01f) << c.what << " at " << t;
            EXPECT_NEAR(told.y, at.y, 0.01f) << c.what << " at " << t;
            EXPECT_GT(std::hypot(flown.x - at.x, flown.y - at.y), radius + Autopilot::SHIP_RADIUS)
                << c.what << " at " << t;
        });
    }
}

TEST(AutopilotTest, KeepsClearOfWhereABodyRidingACurveTurnsTo)
{
    // The end of a long snake's loop: its bodies pass above the ship, going across, and round the
    // end of the loop down into it, where a line along their way this moment passes well above.
    const FloatRect area{-380.0f, 225.0f, 380.0f, -215.0f};
    const float low = area.bottom + (area.top - area.bottom) * Autopilot::LOW_IN_PLAY_AREA;
    const float radius = 16.0f;
    const float bend = 120.0f;
    struct Case {
        const char* what;
        // Where the loop's end turns about, beside the ship, and how fast, anticlockwise when positive.
        V3 pivot;
        float turn;
        int32_t bodies;
    };
    const Case cases[] = {
        {"one body turning clockwise", V3(-bend, low, 0.0f), -1.5f, 1},
        {"a train of bodies turning anticlockwise", V3(bend, low, 0.0f), 1.5f, 4},
        {"a slower train turning clockwise", V3(-bend, low, 0.0f), -1.1f, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each body on the circle through the ship, the first a quarter turn before the ship, the
        // others trailing it by 40 units along the curve.
        auto where = [&](int32_t body, float t) {
            const float behind = (40.0f / bend) * float(body);
            const float a = std::numbers::pi_v<float> / 2.0f + (c.turn > 0.0f ? -behind : behind) + c.turn * t;
            return V3(c.pivot.x + bend * std::cos(a), c.pivot.y + bend * std::sin(a), 0.0f);
        };
        std::vector<Autopilot::Threat> train;
        for (int32_t b = 0; b < c.bodies; ++b) {
            const V3 at = where(b, 0.0f);
            // Its way this moment: square to the line from the pivot.
            const V3 velocity(-c.turn * (at.y - c.pivot.y), c.turn * (at.x - c.pivot.x), 0.0f);
            train.push_back({at, velocity, radius, Autopilot::BODY_MARGIN});
            train.back().bBody = true;
            Autopilot::turnWith(train.back(), c.turn);
        }
        for (float t = 0.0f; t <= Autopilot::LOOK_AHEAD; t += Autopilot::LOOK_STEP) {
            const V3 told = Autopilot::placeAfter(train.back(), t);
            const V3 truth = where(c.bodies - 1, t);
            EXPECT_NEAR(told.x, truth.x, 0.1f) << "at " << t;
            EXPECT_NEAR(told.y, truth.y, 0.1f) << "at " << t;
        }
        Autopilot::Flight ship;
        ship.at = V3(0.0f, low, 0.0f);
        const V3 spot = Autopilot::clearSpot(ship, ship.at, ship.at, train, area);
        flyTowards(ship.at, spot, ship.acceleration, 72, [&](float t, const V3& at) {
            for (int32_t b = 0; b < c.bodies; ++b) {
                const V3 body = where(b, t);
                EXPECT_GT(std::hypot(at.x - body.x, at.y - body.y), radius + Autopilot::SHIP_RADIUS)
                    << "body " << b << " at " << t;
            }
        });
    }
}

namespace autopilot_test
{

// The play area of the headless screen, and the diagonal a four-turret wave swings the view to.
const FloatRect AREA{-380.0f, 225.0f, 380.0f, -215.0f};
const float LOW = AREA.bottom + (AREA.top - AREA.bottom) * Autopilot::LOW_IN_PLAY_AREA;
const float DIAGONAL = std::atan2(240.0f, 400.0f);

// How far `spot` lies off the line through `prey` along `heading`, and how far behind the prey.
float offLine(const V3& spot, const V3& prey, float heading)
{
    return std::fabs((spot.x - prey.x) * std::sin(heading) - (spot.y - prey.y) * std::cos(heading));
}
float behind(const V3& spot, const V3& prey, float heading)
{
    return (prey.x - spot.x) * std::cos(heading) + (prey.y - spot.y) * std::sin(heading);
}

// A plain enemy has no circle of its own: its body, which a shot can hit, on this peer.
Enemy* withBody(Enemy* enemy, float radius = 16.0f)
{
    (new CollisionCircle)->local_attachTo(enemy, V3(), radius);
    return enemy;
}
// The pilot flies in the client's world.
void giveBodies(PeerGame& peers)
{
    for (Enemy* e : peers.objectsOf<Enemy>(Peer::CLIENT))
        withBody(e);
}

} // namespace autopilot_test

TEST(AutopilotTest, ShootsFromBehindThePreyAlongTheHeadingAsFarBackAsItsRoomAllows)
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

TEST(AutopilotTest, ShootsACreatureOnTheEdgeOfItsReachBesideItsCentre)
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

TEST(AutopilotTest, MeetsThePowerUpItCanReachFirst)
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

TEST(AutopilotTest, WaitsForAPowerUpWhereItMeetsItSoThatTheServersShipTouchesIt)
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

TEST(AutopilotTest, AHotGunIsSavedForWhatIsInItsLineOfFire)
{
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        const char* what;
        float heading;
        V3 at;
        float radius;
        bool bInLine;
    };
    // The ship at the origin; the corridor is 60 units to each side, a quarter wider per unit ahead.
    const Case cases[] = {
        {"straight ahead", Autopilot::UPRIGHT, V3(0.0f, 300.0f, 0.0f), 0.0f, true},
        {"behind", Autopilot::UPRIGHT, V3(0.0f, -300.0f, 0.0f), 0.0f, false},
        {"aside, near", Autopilot::UPRIGHT, V3(100.0f, 50.0f, 0.0f), 0.0f, false},
        {"aside, far ahead", Autopilot::UPRIGHT, V3(100.0f, 400.0f, 0.0f), 0.0f, true},
        {"a wide body reaching into it", Autopilot::UPRIGHT, V3(150.0f, 50.0f, 0.0f), 100.0f, true},
        {"turned: ahead to the left", pi, V3(-300.0f, 10.0f, 0.0f), 0.0f, true},
        {"turned: above is aside", pi, V3(0.0f, 300.0f, 0.0f), 0.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Autopilot::inLineOfFire(V3(), c.heading, c.at, c.radius), c.bInLine) << c.what;
}

TEST(AutopilotTest, TapsAGunThatRunsLowWhereTappedItFiresMoreForGood)
{
    // The ship's coolant comes back at 0.35 a second.
    constexpr float RECOVERY = 0.35f;
    struct Case {
        const char* what;
        double fireInterval;
        double startDelay;
        float heatPerShot;
        double held;
        double tapped;
    };
    const Case cases[] = {
        // Held, it runs dry: its coolant pays for 0.35 / 0.085 volleys a second; tapped, each at
        // half the heat, one every tap.
        {"a hot gun", 0.17, 0.15, 0.085f, 0.35 / 0.085, 5.0},
        {"a gun its coolant keeps up with", 0.17, 0.15, 0.02f, 1.0 / 0.17, 5.0},
        {"a gun that never heats", 0.17, 0.15, 0.0f, 1.0 / 0.17, 5.0},
        // Tapped no faster than it fires held.
        {"a slow hot gun", 0.5, 0.15, 0.3f, 0.35 / 0.3, 2.0},
        // Two volleys a hold, the second at the full heat: the coolant pays for fewer than ten.
        {"a fast hot gun", 0.095, 0.0475, 0.055f, 0.35 / 0.055, 0.35 / (0.055 * 0.75)},
        // A tap before the start delay is over fires nothing.
        {"a gun slow to start", 0.17, 0.3, 0.085f, 0.35 / 0.085, 2.5},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Autopilot::heldVolleys(c.fireInterval, c.heatPerShot, RECOVERY), c.held, 1e-3) << c.what;
        EXPECT_NEAR(Autopilot::tappedVolleys(c.fireInterval, c.startDelay, c.heatPerShot, RECOVERY), c.tapped, 1e-3)
            << c.what;
    }
    // Held for the first tenth of a second of each tap, let go for the rest: a fifth of a second,
    // or as long as the gun takes between volleys.
    struct Moment {
        double time;
        double fireInterval;
        bool bHeld;
    };
    const Moment moments[] = {
        {0.05, 0.17, true}, {0.15, 0.17, false}, {0.25, 0.17, true}, {0.39, 0.17, false},
        {0.3, 0.5, false},  {0.45, 0.5, false},  {0.55, 0.5, true},
    };
    for (const Moment& m : moments)
        EXPECT_EQ(Autopilot::tapHeld(m.time, m.fireInterval), m.bHeld) << m.time << " " << m.fireInterval;
}

TEST(AutopilotTest, InATurnedViewTheShipDodgesAwayFromATurretNotPastIt)
{
    using namespace autopilot_test;
    // On the firing line, an egg about to hit; a turret's body close on one side.
    Autopilot::Flight ship;
    ship.at = V3(-90.0f, -50.0f, 0.0f);
    const V3 turret(-20.0f, -50.0f, 0.0f);
    const std::vector<Autopilot::Threat> threats = {
        {V3(-90.0f, 50.0f, 0.0f), V3(0.0f, -250.0f, 0.0f), Autopilot::SHOT_RADIUS},
        {turret, V3(), 30.0f, Autopilot::BODY_MARGIN, true},
    };
    const V3 turned = Autopilot::clearSpot(ship, ship.at, ship.at, threats, AREA, DIAGONAL);
    EXPECT_GT(std::hypot(turned.x - turret.x, turned.y - turret.y) - 30.0f, Autopilot::KEEP_AWAY * 0.75f)
        << turned.x << ", " << turned.y;
    // The egg is dodged all the same.
    EXPECT_GT(std::fabs(turned.x - ship.at.x), Autopilot::SHIP_RADIUS + Autopilot::SHOT_RADIUS);
}

namespace
{

// A client's world with its controller and an enemy layer of plain enemies.
struct PilotTargetTest : ::testing::Test {
    PilotTargetTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        gc.enemyLayer = gc.addChild(new ZeqBase);
        gc.visibleArea = FloatRect{-400.0f, 240.0f, 400.0f, -240.0f};
        gc.playArea = FloatRect{-380.0f, 225.0f, 380.0f, -215.0f};
    }
    static MyClient* makeRole()
    {
        auto* client = new MyClient(NetRole::GAME_LOCAL, nullptr, u"KZ5", 0.01, u"Ace");
        NetRoleBase::setCurrent(client);
        return client;
    }
    Enemy* enemy(float x, float y, ZeqBase* parent = nullptr)
    {
        auto* e = autopilot_test::withBody(new Enemy);
        e->position = V3(x, y, 0.0f);
        (parent ? parent : gc.enemyLayer)->addChild(e);
        return e;
    }
    // A body as wide as a boss's hull, its circle placed where the enemy is.
    Enemy* hullAt(const V3& centre, float radius)
    {
        auto* e = new Enemy;
        e->position = centre;
        e->updateXform();
        autopilot_test::withBody(e, radius);
        gc.enemyLayer->addChild(e);
        e->netPostReplicate();
        return e;
    }
    // A navigator of the enemy's own, as its construction on a server gives it.
    static Enemy* navigated(Enemy* e)
    {
        auto* nav = new Navigator;
        e->addChild(nav);
        e->navigator.set(nav);
        nav->local_setOwner(e);
        return e;
    }
    // A grid in the enemy layer, bent along the curved path it follows when `bPath`.
    GridFormation* grid(bool bPath)
    {
        auto* g = new GridFormation;
        navigated(g);
        gc.enemyLayer->addChild(g);
        if (bPath) drive(g, new NavGotoBezier);
        return g;
    }
    // `command` at the head of `e`'s navigator, as the navigator holds the command it carries out.
    static void drive(Enemy* e, NavCommand* command)
    {
        e->getNavigator()->addChild(command);
        e->getNavigator()->local_setActiveCommand(command);
    }
    // `e` sitting on a knot of `g`.
    static Enemy* seated(Enemy* e, GridFormation* g)
    {
        navigated(e);
        auto* seat = new NavGlueToGrid;
        seat->grid.set(g);
        drive(e, seat);
        return e;
    }
    // The spot the pilot flies a ship standing at `wanted`, where it wants to be, to keep clear of what
    // the world holds now.
    V3 spotClearOfAll(const V3& wanted)
    {
        Autopilot::Flight ship;
        ship.at = wanted;
        Autopilot::Watch watch;
        return Autopilot::clearSpot(ship, wanted, wanted, watch.look(gc), gc.playArea);
    }
    NetTestEngine engine;
    std::unique_ptr<MyClient> role{makeRole()};
    GameController gc;
};

} // namespace

TEST_F(PilotTargetTest, LowInThePlayAreaUnderTheNearestRequiredEnemyInView)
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

TEST_F(PilotTargetTest, StaysUnderThePreyItShotAtLastAndAheadOfItWhenItMoves)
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

TEST_F(PilotTargetTest, GoesUnderThePreyNearestAcrossTheScreenWhateverItsHeight)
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

TEST_F(PilotTargetTest, ShootsFirstTheLowCreatureThatLeavesNoRoomUnderItsPrey)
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

TEST_F(PilotTargetTest, GoesUnderABodyRidingACurveOnlyWhereTheSnakeBehindItSweepsAboveTheShip)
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

TEST_F(PilotTargetTest, GoesFirstForWhatFiresBeamsWhileItCanShootIt)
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

TEST_F(PilotTargetTest, NeverChasesWhatItsShotsCannotHit)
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

TEST_F(PilotTargetTest, LetsTheSchoolTheJellyfishBossSendsAcrossPassByAndShootsTheBoss)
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

TEST_F(PilotTargetTest, ShootsTheBodyThatAPartItsShotsCannotWearDownBelongsTo)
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

TEST_F(PilotTargetTest, ShootsABossAtItsBodyInViewAndWhatItCanGetUnderFirst)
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

TEST_F(PilotTargetTest, InATurnedViewOrASafeZoneGoesForThePreyItCanShootAlongTheHeading)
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

TEST_F(PilotTargetTest, InAViewThatKeepsTurningShootsAlongTheHeadingItHasNotTheOneItTurnsTo)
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

TEST_F(PilotTargetTest, InATurnedViewWaitsOnTheLineOfWhatWillComeRoundInFrontOfIt)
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

TEST_F(PilotTargetTest, HoldsFireToKeepTheGunFromRunningDryOnlyUnderATurnedView)
{
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        const char* what;
        float heading;
        float coolant;
        bool bOverheated;
        bool bHolds;
    };
    const Case cases[] = {
        {"turned, about to run dry", pi, 0.05f, false, true},
        {"turned, coolant to spare", pi, 0.3f, false, false},
        {"turned, already overheated: silent anyway", pi, 0.05f, true, false},
        {"upright", Autopilot::UPRIGHT, 0.05f, false, false},
    };
    for (const Case& c : cases) {
        gc.heading.setValue(c.heading);
        EXPECT_EQ(Autopilot::keepsFromRunningDry(gc, c.coolant, c.bOverheated), c.bHolds) << c.what;
    }
}

TEST_F(PilotTargetTest, InATurnedViewKeepsToOneLineAndToLinesWhoseBarrierIsDown)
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

TEST_F(PilotTargetTest, InATurnedViewGoesOnWithTheBarrierItHasWornDownMost)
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

TEST_F(PilotTargetTest, InATurnedViewOrASafeZoneShootsAMovingPreyWhereItWillBe)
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

TEST_F(PilotTargetTest, ReckonsABodyRidingACurvedPathAsTurningAndNoOtherBody)
{
    // Each body goes round a circle frame by frame. Only one that sits on a grid bent along the
    // curved path it follows is reckoned as going on round; one on a grid that follows no path, or
    // on none, may move any way, and is reckoned in a line as before.
    struct Case {
        const char* what;
        bool bGlued;
        bool bPath;
        bool bTurns;
    };
    const Case cases[] = {
        {"on a grid bent along its path", true, true, true},
        {"on a grid that follows no path", true, false, false},
        {"on no grid", false, false, false},
    };
    const V3 pivot(0.0f, 0.0f, 0.0f);
    const float bend = 120.0f;
    const float turn = -1.5f;
    auto round = [&](float t) {
        const float a = std::numbers::pi_v<float> / 2.0f + turn * t;
        return V3(pivot.x + bend * std::cos(a), pivot.y + bend * std::sin(a), 0.0f);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gc.enemyLayer->deleteChildren();
        GridFormation* g = grid(c.bPath);
        Enemy* body = hullAt(round(0.0f), 16.0f);
        if (c.bGlued)
            seated(body, g);
        else
            navigated(body);
        Autopilot::Watch watch;
        std::vector<Autopilot::Threat> threats;
        for (int32_t frame = 0; frame < 3; ++frame) {
            gc.time = frame / 60.0;
            body->position = round(float(gc.time));
            body->updateXform();
            for (ZeqBase* circle = body->circles.getFirstChild(); circle; circle = static_cast<ZeqBase*>(circle->next))
                if (auto* cc = CollisionCircle::from(circle)) cc->updateWorldPosition();
            threats = watch.look(gc);
        }
        ASSERT_EQ(threats.size(), 1u);
        const float t = 1.0f;
        const V3 told = Autopilot::placeAfter(threats[0], t);
        const V3 truth = round(2.0f / 60.0f + t);
        const float miss = std::hypot(told.x - truth.x, told.y - truth.y);
        if (c.bTurns)
            EXPECT_LT(miss, 4.0f) << "told (" << told.x << ", " << told.y << ")";
        else
            EXPECT_EQ(threats[0].spin, 0.0f);
    }
}

TEST_F(PilotTargetTest, KeepsClearOfABeamFromItsWarningOn)
{
    using namespace autopilot_test;
    Texture texture(64, 16, Texture::KEEP_SOURCE);
    gc.lowEffectLayer = gc.addChild(new ZeqBase);
    // The warning a saucer shows a second before it fires its beam straight down over the ship.
    auto* warning = new ScrollingBeam(-0.25f, static_cast<Quad*>(texture.skins[0]));
    warning->position = V3(0.0f, 200.0f, 0.0f);
    warning->rotation = V3(0.0f, 0.0f, -std::numbers::pi_v<float> / 2.0f);
    warning->lifetime = 1.0;
    gc.lowEffectLayer->addChild(warning);
    Autopilot::Watch watch;
    const std::vector<Autopilot::Threat>& threats = watch.look(gc);
    ASSERT_FALSE(threats.empty());
    Autopilot::Flight ship;
    ship.at = V3(0.0f, LOW, 0.0f);
    const V3 spot = Autopilot::clearSpot(ship, ship.at, ship.at, threats, gc.playArea);
    EXPECT_GT(std::fabs(spot.x), Autopilot::WARNED_BEAM_WIDTH * 0.5f + Autopilot::SHOT_RADIUS + Autopilot::SHIP_RADIUS);
    // Gone with its warning.
    warning->bDead = true;
    gc.time += 0.1;
    EXPECT_EQ(Autopilot::clearSpot(ship, ship.at, ship.at, watch.look(gc), gc.playArea), ship.at);
}

TEST_F(PilotTargetTest, KeepsClearOfAFenceFromItsWarningOn)
{
    using namespace autopilot_test;
    // A fence hanging straight down over the ship from a saucer to the sphere under it: it strikes
    // a ship in its line the tick it switches on, a second after its warning shows.
    struct Case {
        const char* what;
        Fence::State state;
        double warnCountdown;
        bool bKeptClear;
    };
    const Case cases[] = {
        {"off, its warning not yet shown", Fence::OFF, 0.5, false},
        {"off, its warning showing", Fence::OFF, 0.0, true},
        {"on", Fence::ON, 0.0, true},
    };
    for (const Case& c : cases) {
        gc.enemyLayer->deleteChildren();
        auto* fence = new Fence;
        fence->position = V3(0.0f, 150.0f, 0.0f);
        fence->rotation = V3(0.0f, 0.0f, -std::numbers::pi_v<float> / 2.0f);
        fence->beamLength = 250.0f;
        fence->state = c.state;
        fence->warnCountdown = c.warnCountdown;
        gc.enemyLayer->addChild(fence);
        Autopilot::Watch watch;
        Autopilot::Flight ship;
        ship.at = V3(0.0f, -60.0f, 0.0f);
        const V3 spot = Autopilot::clearSpot(ship, ship.at, ship.at, watch.look(gc), gc.playArea);
        if (c.bKeptClear) {
            EXPECT_GT(std::fabs(spot.x), Autopilot::SHOT_RADIUS + Autopilot::SHIP_RADIUS) << c.what;
        } else {
            EXPECT_EQ(spot, ship.at) << c.what;
        }
    }
}

TEST_F(PilotTargetTest, KeepsClearOfAForceFieldAcrossItsWholeDisc)
{
    using namespace autopilot_test;
    gc.enemyShotLayer = gc.addChild(new ZeqBase);
    // The field a boss in the middle of the screen opens round itself, wide enough to take in the
    // spot under it where the ship keeps.
    auto* field = new BulletForceFieldElectro;
    field->position = V3(0.0f, -8.0f, 0.0f);
    field->maxRadius = 250.0f;
    field->rate = 0.2;
    field->fade = 0.25;
    gc.enemyShotLayer->addChild(field);
    Autopilot::Flight ship;
    ship.at = V3(0.0f, LOW, 0.0f);
    struct Case {
        const char* what;
        float progress;
        // The room the ship's centre needs from the field's; none: it may stay where it is.
        std::optional<float> clear;
    };
    const float open = 250.0f + Autopilot::SHIP_RADIUS;
    const Case cases[] = {
        {"just fired: it opens faster than the ship could leave", 0.0f, open},
        {"open", 0.5f, open},
        {"nearly closed: only what is left of it", 0.97f, std::nullopt},
    };
    for (const Case& c : cases) {
        field->progress = c.progress;
        Autopilot::Watch watch;
        const V3 spot = Autopilot::clearSpot(ship, ship.at, ship.at, watch.look(gc), gc.playArea);
        if (c.clear)
            EXPECT_GT(std::hypot(spot.x - field->position.x, spot.y - field->position.y), *c.clear) << c.what;
        else
            EXPECT_EQ(spot, ship.at) << c.what;
    }
}

TEST_F(PilotTargetTest, KeepsOutOfAGrenadesBlastWhereItWillBlowUp)
{
    // A grenade blows up on the floor, far wider than its body, once a bounce leaves it too slow to
    // rise again: the floor lies within the blast's reach of the height the ship keeps to.
    using namespace autopilot_test;
    gc.enemyShotLayer = gc.addChild(new ZeqBase);
    const FloatRect& view = gc.visibleArea;
    const float floor = BulletGrenade::floorOf(view.bottom, gc.pixelScale);
    const V3 fall(0.0f, -256.0f, 0.0f);
    const V3 wanted(0.0f, LOW, 0.0f);
    ASSERT_LT(LOW - floor, BulletGrenade::BLAST_RADIUS + Autopilot::SHIP_RADIUS);
    struct Case {
        const char* what;
        V3 at;
        V3 velocity;
        // Where it blows up within the pilot's foresight, across the screen; none: it does not.
        std::optional<float> blastX;
    };
    const Case cases[] = {
        {"rolling slowly onto the floor under the ship", V3(10.0f, -205.0f, 0.0f), V3(30.0f, -60.0f, 0.0f), 13.0f},
        {"dropping beside the ship, one bounce left in it", V3(60.0f, -180.0f, 0.0f), V3(0.0f, -50.0f, 0.0f), 60.0f},
        {"thrown against the side, back off it", V3(390.0f, -200.0f, 0.0f), V3(100.0f, -40.0f, 0.0f), 388.0f},
        {"thrown up high above the ship", V3(0.0f, 100.0f, 0.0f), V3(0.0f, 200.0f, 0.0f), std::nullopt},
        {"falling fast onto the floor: it bounces on", V3(-150.0f, 0.0f, 0.0f), V3(0.0f, -300.0f, 0.0f), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<V3> blast =
            Autopilot::grenadeBlast(c.at, c.velocity, fall, view, floor, Autopilot::GRENADE_FORESIGHT);
        ASSERT_EQ(blast.has_value(), c.blastX.has_value());
        auto* grenade = new BulletGrenade;
        grenade->position = c.at;
        grenade->velocity = c.velocity;
        gc.enemyShotLayer->addChild(grenade);
        const V3 spot = spotClearOfAll(wanted);
        grenade->bDead = true;
        if (!blast) {
            // A grenade that only flies by is dodged for its body alone.
            EXPECT_EQ(spot, wanted);
            continue;
        }
        EXPECT_NEAR(blast->x, *c.blastX, 6.0f);
        EXPECT_NEAR(blast->y, floor, 10.0f);
        EXPECT_GT(std::hypot(spot.x - blast->x, spot.y - blast->y),
                  BulletGrenade::BLAST_RADIUS + Autopilot::SHIP_RADIUS)
            << "at (" << spot.x << ", " << spot.y << ")";
    }
}

TEST_F(PilotTargetTest, KeepsClearOfAThrownKnifeAlongItsWholeBlade)
{
    // A knife cuts along a blade as long as its picture, far beyond a shot's reach of its middle.
    using namespace autopilot_test;
    gc.enemyShotLayer = gc.addChild(new ZeqBase);
    const V3 wanted(0.0f, LOW, 0.0f);
    Skin picture;
    picture.width = 128.0f;
    const float down = -std::numbers::pi_v<float> / 2.0f;
    struct Case {
        const char* what;
        V3 at;
        float heading;
        bool bStays;
    };
    const Case cases[] = {
        {"coming down onto the ship, its point nearly there", V3(0.0f, LOW + 70.0f, 0.0f), down, false},
        {"lying across the ship's row beside it", V3(70.0f, LOW + 20.0f, 0.0f), 0.0f, false},
        {"coming down well beside the ship", V3(150.0f, LOW + 70.0f, 0.0f), down, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* knife = new BulletRamboKnife;
        knife->pSkin = &picture;
        knife->position = c.at;
        knife->travelAngle = c.heading;
        gc.enemyShotLayer->addChild(knife);
        const V3 spot = spotClearOfAll(wanted);
        knife->bDead = true;
        knife->pSkin = nullptr;
        if (c.bStays) {
            EXPECT_EQ(spot, wanted);
            continue;
        }
        // The blade's nearest point to the spot.
        const float dx = std::cos(c.heading);
        const float dy = std::sin(c.heading);
        const float along = std::clamp((spot.x - c.at.x) * dx + (spot.y - c.at.y) * dy, -64.0f, 64.0f);
        EXPECT_GT(std::hypot(spot.x - (c.at.x + along * dx), spot.y - (c.at.y + along * dy)),
                  Autopilot::SHIP_RADIUS + Autopilot::SHOT_RADIUS)
            << "at (" << spot.x << ", " << spot.y << ")";
    }
}

TEST_F(PilotTargetTest, KeepsClearOfWhatTheSpaceShipFiresAsFarAsItReaches)
{
    // The space ship's big energy balls hurt far beyond their middle, its electric arcs along their
    // whole band, and a ball leaves its mouth faster than the ship can dodge when the ship is in
    // front of it: the pilot keeps out of all three.
    using namespace autopilot_test;
    gc.enemyShotLayer = gc.addChild(new ZeqBase);
    const V3 wanted(0.0f, LOW, 0.0f);
    const float ballReach = BulletEnergyBall::REACH_PER_SCALE * BossMothership::BALL_SCALE;
    struct Case {
        const char* what;
        std::function<GameObject*(ZeqBase& shots, ZeqBase& enemies)> place;
        // Whether a spot is clear of it.
        std::function<bool(const V3& spot)> clear;
    };
    const Case cases[] = {
        {"an energy ball of the boss's size standing above the ship",
         [&](ZeqBase& shots, ZeqBase&) {
             auto* ball = new BulletEnergyBall;
             ball->scale = V3(BossMothership::BALL_SCALE, BossMothership::BALL_SCALE, 1.0f);
             ball->position = V3(0.0f, LOW + ballReach * 0.75f, 0.0f);
             shots.addChild(ball);
             return ball;
         },
         [&](const V3& spot) {
             return std::hypot(spot.x, spot.y - (LOW + ballReach * 0.75f)) > ballReach + Autopilot::SHIP_RADIUS;
         }},
        {"an electric arc across the ship's row",
         [&](ZeqBase& shots, ZeqBase&) {
             auto* arc = new BulletElectricityArc;
             arc->position = V3(-300.0f, LOW + 10.0f, 0.0f);
             arc->travelAngle = 0.0f;
             arc->length = 600.0f;
             arc->hitWidth = 40.0f;
             shots.addChild(arc);
             return arc;
         },
         [&](const V3& spot) {
             return std::fabs(spot.y - (LOW + 10.0f)) > 20.0f + Autopilot::SHIP_RADIUS || std::fabs(spot.x) > 300.0f;
         }},
        {"the ship boss that fires energy balls, sweeping above the ship",
         [&](ZeqBase&, ZeqBase& enemies) {
             auto* boss = new BossMothershipC;
             boss->position = V3(-200.0f, LOW + 350.0f, 0.0f);
             boss->state = boss->movingState;
             enemies.addChild(boss);
             return boss;
         },
         [&](const V3& spot) {
             // Out of the first stretch of the cone the balls leave the mouth in, straight down.
             const float below = LOW + 350.0f - spot.y;
             const float half = ballReach + below * std::tan(BossMothership::BALL_REACH);
             return std::fabs(spot.x + 200.0f) > half;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.clear(wanted)) << "the case puts the ship in harm's way";
        GameObject* fired = c.place(*gc.enemyShotLayer, *gc.enemyLayer);
        const V3 spot = spotClearOfAll(wanted);
        EXPECT_TRUE(c.clear(spot)) << "at (" << spot.x << ", " << spot.y << ")";
        fired->bDead = true;
    }
}

TEST_F(PilotTargetTest, AHotGunFiresAtAHullReachingIntoTheViewFromBeyondIt)
{
    // A boss's hull whose centre lies far beyond an edge: a shot whose line meets the hull inside
    // the view wears it down, though the hull's centre is nowhere near that line.
    const float pi = std::numbers::pi_v<float>;
    const float down = -0.5f * pi;
    struct Case {
        const char* what;
        V3 centre;
        float radius;
        bool bRequired;
        V3 ship;
        float heading;
        bool bStrikes;
    };
    // The view reaches to 400 across and 240 up and down.
    const Case cases[] = {
        {"firing down onto the hull's top, far aside its centre", V3(0.0f, -1500.0f, 0.0f), 1300.0f, true,
         V3(300.0f, 100.0f, 0.0f), down, true},
        {"firing down where the hull bends away below the view", V3(0.0f, -1500.0f, 0.0f), 1300.0f, true,
         V3(360.0f, 100.0f, 0.0f), down, false},
        {"firing up, away from it", V3(0.0f, -1500.0f, 0.0f), 1300.0f, true, V3(0.0f, 100.0f, 0.0f), -down, false},
        {"firing left onto a hull from the left edge", V3(-1500.0f, 0.0f, 0.0f), 1300.0f, true,
         V3(300.0f, 200.0f, 0.0f), pi, true},
        {"firing left past a hull beyond the left edge", V3(-1500.0f, 0.0f, 0.0f), 1000.0f, true,
         V3(300.0f, 0.0f, 0.0f), pi, false},
        {"a body that need not be killed", V3(0.0f, -1500.0f, 0.0f), 1300.0f, false, V3(0.0f, 100.0f, 0.0f), down,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Enemy* hull = hullAt(c.centre, c.radius);
        hull->bRequired = c.bRequired;
        EXPECT_EQ(Autopilot::strikesBodyInView(gc, c.ship, c.heading), c.bStrikes);
        hull->bDead = true;
    }
}

TEST_F(PilotTargetTest, NeverFleesTheSpaceShipsConeIntoItsHull)
{
    // The ship boss in from the left edge of a turned view, firing right: its hull reaches a little
    // before its centre from far behind, and the cone its balls may leave the mouth in fills the
    // field ahead. A ship in the cone gets out of it, but never into the hull, a certain crash, where
    // it is and where it will be a moment on.
    using namespace autopilot_test;
    const float pi = std::numbers::pi_v<float>;
    gc.visibleArea = FloatRect{-800.0f, 480.0f, 800.0f, -480.0f};
    gc.playArea = FloatRect{-760.0f, 435.0f, 760.0f, -405.0f};
    gc.enemyShotLayer = gc.addChild(new ZeqBase);
    auto* boss = new BossMothershipC;
    boss->headingOffset = 0.5f * pi;
    boss->state = boss->movingState;
    gc.enemyLayer->addChild(boss);
    const float hullBehind = 1200.0f;
    const float hullRadius = 1400.0f;
    Enemy* hull = hullAt(V3(-hullBehind, 0.0f, 0.0f), hullRadius);
    auto* hullCircle = CollisionCircle::from(hull->circles.getFirstChild());
    ASSERT_NE(hullCircle, nullptr);
    struct Case {
        const char* what;
        float bossX;
        float speed;
        V3 ship;
    };
    const Case cases[] = {
        {"coming in, the ship low ahead of it", -400.0f, 200.0f, V3(-140.0f, -250.0f, 0.0f)},
        {"coming in, the ship before its mouth", -130.0f, 200.0f, V3(180.0f, 0.0f, 0.0f)},
        {"in the middle, the ship before its mouth", 0.0f, 200.0f, V3(340.0f, 0.0f, 0.0f)},
        {"standing, the ship before its mouth", -60.0f, 0.0f, V3(260.0f, 0.0f, 0.0f)},
        {"going back, the ship before its mouth", -130.0f, -200.0f, V3(100.0f, 0.0f, 0.0f)},
    };
    const V3 wanted(300.0f, 0.0f, 0.0f);
    const double dt = 1.0 / 60.0;
    double clock = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Autopilot::Watch watch;
        // Seen a frame apart, so that the pilot knows where they are going.
        for (int32_t frame = 0; frame < 2; ++frame) {
            const float back = frame == 0 ? static_cast<float>(dt) : 0.0f;
            boss->position = V3(c.bossX - c.speed * back, 0.0f, 0.0f);
            hull->position = V3(boss->position.x - hullBehind, 0.0f, 0.0f);
            hull->updateXform();
            hullCircle->updateWorldPosition();
            clock += dt;
            gc.time = clock;
            watch.look(gc);
        }
        clock += 10.0;
        Autopilot::Flight ship;
        ship.at = c.ship;
        const V3 spot = Autopilot::clearSpot(ship, wanted, c.ship, watch.look(gc), gc.playArea, pi);
        auto inHull = [&](float bossX) {
            return std::hypot(spot.x - (bossX - hullBehind), spot.y) < hullRadius + Autopilot::SHIP_RADIUS;
        };
        EXPECT_FALSE(inHull(c.bossX) && inHull(c.bossX + c.speed * Autopilot::LOOK_AHEAD))
            << "at (" << spot.x << ", " << spot.y << ")";
    }
}

TEST_F(PilotTargetTest, LeavesAloneABubbleAndWhatItCovers)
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

TEST_F(PilotTargetTest, ShootsTheBarriersLeftOfARankWhenNothingRequiredIsInView)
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

TEST(AutopilotTest, ShootsUpTheScreenFromAboveWhatScreensThePreyWhereTheShipHasRoom)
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

TEST_F(PilotTargetTest, ShootsWhatABarrierIsFixedToAndPastWhatScreensThePrey)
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

TEST_F(PilotTargetTest, KeepsItsFullRoomFromCoverThatNeedNotBeKilled)
{
    // Cover stands where it is and never comes down to the ship: skimming it only gets the ship
    // rammed. A creature's body, or a boss's part, may hang low where the ship shoots it from. Cover
    // fixed to something else goes with that (the sphere under a saucer sweeps the bottom of the
    // field with it), and is never shot from close by either.
    struct Case {
        const char* what;
        bool bRequired;
        bool bOptional;
        float margin;
        bool bFixed = false;
    };
    const Case cases[] = {
        {"a creature's body", true, false, Autopilot::BODY_MARGIN},
        {"cover that need not be killed", false, true, Autopilot::COVER_MARGIN},
        {"a part of something else, neither required nor optional", false, false, Autopilot::BODY_MARGIN},
        {"a sphere fixed under a saucer", true, false, Autopilot::COVER_MARGIN, true},
    };
    for (const Case& c : cases) {
        gc.enemyLayer->deleteChildren();
        gc.enemyCircles.deleteChildren();
        Enemy* e = nullptr;
        if (c.bFixed) {
            auto* sphere = new BarrierSphere;
            autopilot_test::withBody(sphere, 22.0f);
            sphere->position = V3(50.0f, -100.0f, 0.0f);
            gc.enemyLayer->addChild(sphere);
            sphere->mount.parentObject.set(enemy(50.0f, 150.0f));
            sphere->mount.bParentSet = true;
            e = sphere;
        } else {
            e = enemy(50.0f, -100.0f);
        }
        e->bRequired = c.bRequired;
        e->bOptional = c.bOptional;
        auto* circle = static_cast<CollisionCircle*>(e->circles.getFirstChild());
        circle->position = e->position;
        gc.enemyCircles.addChild(new ObjectRefNode(circle));
        Autopilot::Watch watch;
        const std::vector<Autopilot::Threat>& threats = watch.look(gc);
        ASSERT_EQ(threats.size(), 1u) << c.what;
        EXPECT_TRUE(threats[0].bBody) << c.what;
        EXPECT_EQ(threats[0].margin, c.margin) << c.what;
    }
    EXPECT_GT(Autopilot::COVER_MARGIN, Autopilot::BODY_MARGIN);
}

TEST_F(PilotTargetTest, SetsOffABombWhoseBlastTakesPreyWithIt)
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

TEST_F(PilotTargetTest, ShootsFromAboveABombParkedLowBesideThePreysLine)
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

TEST_F(PilotTargetTest, InATurnedViewLeavesTheSafeZoneOnlyForWhatItCannotShootFromThereAndSafely)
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

TEST_F(PilotTargetTest, InATurnedViewShootsFromTheRoomItDodgesInWhatTheSafeZoneCannotReach)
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

TEST(AutopilotFlightTest, TheLocalShipFliesLowUnderTheEnemyAndHoldsFire)
{
    NetTestEngine engine("autopilot-flight");
    HeldKeys keys(engine);
    TestGlobal game;
    const PilotAtTheKeys pilot;
    PeerGame peers(engine);
    GameController* gc = peers.controller(Peer::CLIENT);
    const V3 at(-150.0f, gc->playArea.top * 0.5f, 0.0f);
    Enemy* enemy = nullptr;
    peers.on(Peer::SERVER, [&] {
        enemy = new Enemy;
        peers.server->registerObject(enemy, 0);
        enemy->construct();
        enemy->netCallPostReplicate();
        enemy->netCallPostReplicateTree();
        peers.controller(Peer::SERVER)->enemyLayer->netAddChild(enemy);
    });
    peers.frames(2);
    autopilot_test::giveBodies(peers);
    // A plain enemy stays where it is put.
    ASSERT_NE(peers.copyOn(Peer::CLIENT, enemy), nullptr);
    enemy->position = peers.copyOn(Peer::CLIENT, enemy)->position = at;
    PlayerInfo* player = peers.player(Peer::CLIENT);
    const float low = gc->playArea.bottom + (gc->playArea.top - gc->playArea.bottom) * Autopilot::LOW_IN_PLAY_AREA;
    const float near = 2.0f * Autopilot::CLOSE_ENOUGH * gc->pixelScale;
    EXPECT_TRUE(peers.runUntil(
        [&] {
            return std::fabs(player->localWantedPosition.x - at.x) < near &&
                   std::fabs(player->localWantedPosition.y - low) < near;
        },
        6.0))
        << player->localWantedPosition.x << ", " << player->localWantedPosition.y;
    // The server hears the fire button held.
    EXPECT_TRUE(peers.player(Peer::SERVER)->bFire);
}

TEST(AutopilotFlightTest, TheShipDodgesEggsDroppedOntoItWhileItHunts)
{
    NetTestEngine engine("autopilot-dodge");
    HeldKeys keys(engine);
    TestGlobal game;
    const PilotAtTheKeys pilot;
    PeerGame peers(engine);
    GameController* gc = peers.controller(Peer::CLIENT);
    PlayerInfo* player = peers.player(Peer::CLIENT);
    // An enemy to hunt, high above the middle, keeps the ship wanting to sit under it.
    peers.on(Peer::SERVER, [&] {
        auto* enemy = new Enemy;
        peers.server->registerObject(enemy, 0);
        enemy->construct();
        enemy->netCallPostReplicate();
        enemy->netCallPostReplicateTree();
        peers.controller(Peer::SERVER)->enemyLayer->netAddChild(enemy);
    });
    peers.frames(2);
    autopilot_test::giveBodies(peers);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        for (Enemy* e : peers.objectsOf<Enemy>(peer))
            e->position = V3(0.0f, gc->playArea.top * 0.5f, 0.0f);
    ASSERT_TRUE(peers.runUntil([&] { return std::fabs(player->localWantedPosition.x) < 8.0f; }, 6.0));

    // Every half second an egg falls from above the ship's place at that moment, quick enough to
    // hit a ship that stays; the ship is never where an egg passes.
    float nearest = 1e9f;
    for (int drop = 0; drop < 12; ++drop) {
        const V3 at(player->localWantedPosition.x, player->localWantedPosition.y + 160.0f, 0.0f);
        peers.on(Peer::SERVER, [&] { Egg5::drop(at, -std::numbers::pi_v<float> / 2.0f, 250.0f, 1.0f, true); });
        for (int frame = 0; frame < 30; ++frame) {
            peers.frame();
            for (ZeqBase* c = gc->enemyShotLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
                if (auto* egg = dynamic_cast<Egg5*>(c))
                    nearest = std::min(nearest, std::hypot(egg->position.x - player->localWantedPosition.x,
                                                           egg->position.y - player->localWantedPosition.y));
        }
    }
    EXPECT_GT(nearest, Autopilot::SHIP_RADIUS + 4.0f);
    // And with the eggs gone it goes back under its prey.
    EXPECT_TRUE(peers.runUntil([&] { return std::fabs(player->localWantedPosition.x) < 8.0f; }, 6.0));
}

TEST(AutopilotFlightTest, TheShipKeepsInsideTheSafeZoneTheWaveMarkedUntilTheWaveChanges)
{
    NetTestEngine engine("autopilot-safe-zone");
    HeldKeys keys(engine);
    TestGlobal game;
    const PilotAtTheKeys pilot;
    PeerGame peers(engine);
    GameController* gc = peers.controller(Peer::CLIENT);
    const V3 at(300.0f, gc->playArea.top * 0.5f, 0.0f);
    Enemy* enemy = nullptr;
    peers.on(Peer::SERVER, [&] {
        enemy = new Enemy;
        peers.server->registerObject(enemy, 0);
        enemy->construct();
        enemy->netCallPostReplicate();
        enemy->netCallPostReplicateTree();
        peers.controller(Peer::SERVER)->enemyLayer->netAddChild(enemy);
    });
    peers.frames(2);
    autopilot_test::giveBodies(peers);
    ASSERT_NE(peers.copyOn(Peer::CLIENT, enemy), nullptr);
    enemy->position = peers.copyOn(Peer::CLIENT, enemy)->position = at;
    // The ring a wave shows on the client round the spot that stays safe; it fades after three
    // seconds, and the pilot keeps to it all the same.
    ASSERT_NE(gc->layer(4), nullptr);
    const float radius = 60.0f;
    gc->layer(4)->addChild(new SafeZoneStrip(0.0f, 0.0f, 0.0f, radius));
    PlayerInfo* player = peers.player(Peer::CLIENT);
    const float room = radius - Autopilot::SHIP_RADIUS + Autopilot::CLOSE_ENOUGH * gc->pixelScale;
    peers.runUntil([] { return false; }, 6.0);
    EXPECT_LE(std::hypot(player->localWantedPosition.x, player->localWantedPosition.y), room)
        << player->localWantedPosition.x << ", " << player->localWantedPosition.y;
    // Towards the enemy as far as the ring allows.
    EXPECT_GT(player->localWantedPosition.x, 0.0f);

    // Eggs dropped onto it there are dodged, a little beyond the ring if need be, and no further.
    float nearest = 1e9f;
    float farthest = 0.0f;
    for (int drop = 0; drop < 6; ++drop) {
        const V3 over(player->localWantedPosition.x, player->localWantedPosition.y + 160.0f, 0.0f);
        peers.on(Peer::SERVER, [&] { Egg5::drop(over, -std::numbers::pi_v<float> / 2.0f, 250.0f, 1.0f, true); });
        for (int frame = 0; frame < 45; ++frame) {
            peers.frame();
            const V3& ship = player->localWantedPosition;
            farthest = std::max(farthest, std::hypot(ship.x, ship.y));
            for (ZeqBase* c = gc->enemyShotLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
                if (auto* egg = dynamic_cast<Egg5*>(c))
                    nearest = std::min(nearest, std::hypot(egg->position.x - ship.x, egg->position.y - ship.y));
        }
    }
    EXPECT_GT(nearest, Autopilot::SHIP_RADIUS + 4.0f);
    EXPECT_LE(farthest, room + Autopilot::ZONE_DODGE + Autopilot::CLOSE_ENOUGH * gc->pixelScale);

    // The next wave's pilot hunts the enemy again, also when the next wave is made where the last one
    // was freed: the same address, the next number.
    Wave first;
    Wave second;
    struct Next {
        const char* name;
        bool bSameAddress;
    };
    for (const Next& next : {Next{"another object", false}, Next{"the same address", true}}) {
        gc->currentWave = &first;
        gc->layer(4)->addChild(new SafeZoneStrip(0.0f, 0.0f, 0.0f, radius));
        peers.runUntil([] { return false; }, 3.5);
        EXPECT_LE(std::hypot(player->localWantedPosition.x, player->localWantedPosition.y), room) << next.name;
        if (next.bSameAddress)
            gc->wave += 1;
        else
            gc->currentWave = &second;
        EXPECT_TRUE(peers.runUntil([&] { return std::fabs(player->localWantedPosition.x - at.x) < 8.0f; }, 6.0))
            << next.name << ": " << player->localWantedPosition.x;
    }
    gc->currentWave = nullptr;
}

TEST(AutopilotFlightTest, InAViewTurnedForGoodTheShipLeavesTheSafeZoneForWhatItCannotShootFromThere)
{
    using namespace autopilot_test;
    NetTestEngine engine("autopilot-safe-zone-turned");
    HeldKeys keys(engine);
    TestGlobal game;
    const PilotAtTheKeys pilot;
    PeerGame peers(engine);
    GameController* server = peers.controller(Peer::SERVER);
    GameController* gc = peers.controller(Peer::CLIENT);
    // The ship fires to the right; a creature rests in the upper right, above every line through
    // the ring round the middle.
    const V3 high(300.0f, gc->playArea.top * 0.8f, 0.0f);
    const V3 level(300.0f, 0.0f, 0.0f);
    auto spawn = [&] {
        peers.on(Peer::SERVER, [&] {
            auto* enemy = new Enemy;
            peers.server->registerObject(enemy, 0);
            enemy->construct();
            enemy->netCallPostReplicate();
            enemy->netCallPostReplicateTree();
            server->enemyLayer->netAddChild(enemy);
        });
        peers.frames(2);
    };
    spawn();
    giveBodies(peers);
    auto place = [&](size_t i, const V3& at) {
        for (Peer peer : {Peer::SERVER, Peer::CLIENT})
            peers.objectsOf<Enemy>(peer).at(i)->position = at;
    };
    place(0, high);
    peers.on(Peer::SERVER, [&] { server->setCameraHeading(0.0f, 0.25f); });
    const float radius = 60.0f;
    gc->layer(4)->addChild(new SafeZoneStrip(0.0f, 0.0f, 0.0f, radius));
    PlayerInfo* player = peers.player(Peer::CLIENT);
    const float room = radius - Autopilot::SHIP_RADIUS + Autopilot::CLOSE_ENOUGH * gc->pixelScale;
    auto inZone = [&] { return std::hypot(player->localWantedPosition.x, player->localWantedPosition.y) <= room; };
    // Out to its line, from as near the ring as the line allows.
    EXPECT_TRUE(peers.runUntil(
        [&] { return std::fabs(player->localWantedPosition.y - high.y) < 2.0f * Autopilot::CLOSE_ENOUGH; }, 4.0))
        << player->localWantedPosition.x << ", " << player->localWantedPosition.y;
    EXPECT_LT(std::fabs(player->localWantedPosition.x), 50.0f) << player->localWantedPosition.x;
    // Back in the ring once another can be shot from there.
    spawn();
    withBody(peers.objectsOf<Enemy>(Peer::CLIENT).at(1));
    place(0, high);
    place(1, level);
    EXPECT_TRUE(peers.runUntil(inZone, 4.0)) << player->localWantedPosition.x << ", " << player->localWantedPosition.y;
    peers.runUntil([] { return false; }, 1.0);
    EXPECT_TRUE(inZone()) << player->localWantedPosition.x << ", " << player->localWantedPosition.y;
}

TEST(AutopilotFlightTest, InAViewThatSwingsFromDiagonalToDiagonalTheShipShootsFromTheMiddle)
{
    using namespace autopilot_test;
    NetTestEngine engine("autopilot-swing");
    HeldKeys keys(engine);
    TestGlobal game;
    const PilotAtTheKeys pilot;
    PeerGame peers(engine);
    GameController* server = peers.controller(Peer::SERVER);
    GameController* gc = peers.controller(Peer::CLIENT);
    // Four turrets on the diagonals of the view, three quarters of the way to its corners.
    const float hw = gc->halfVisibleWidth();
    const float hh = gc->halfVisibleHeight();
    std::vector<V3> posts;
    for (int32_t c = 0; c < 4; ++c)
        posts.emplace_back(0.75f * hw * float(2 * (c % 2) - 1), 0.75f * hh * float(2 * (c / 2) - 1), 0.0f);
    peers.on(Peer::SERVER, [&] {
        for (size_t i = 0; i < posts.size(); ++i) {
            auto* enemy = new Enemy;
            peers.server->registerObject(enemy, 0);
            enemy->construct();
            enemy->netCallPostReplicate();
            enemy->netCallPostReplicateTree();
            server->enemyLayer->netAddChild(enemy);
        }
    });
    peers.frames(2);
    autopilot_test::giveBodies(peers);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        const std::vector<Enemy*> turrets = peers.objectsOf<Enemy>(peer);
        ASSERT_EQ(turrets.size(), posts.size());
        for (size_t i = 0; i < posts.size(); ++i)
            turrets[i]->setPosition(posts[i]);
    }
    const V3 middle((gc->playArea.left + gc->playArea.right) * 0.5f, (gc->playArea.top + gc->playArea.bottom) * 0.5f,
                    0.0f);
    PlayerInfo* player = peers.player(Peer::CLIENT);
    auto fromMiddle = [&] {
        return std::hypot(player->localWantedPosition.x - middle.x, player->localWantedPosition.y - middle.y);
    };
    // Turned once, as a view that stays turned: as far back behind the upper right turret as may be.
    const float upperRight = std::atan2(hh, hw);
    peers.on(Peer::SERVER, [&] { server->setCameraHeading(upperRight, 2.0f); });
    peers.runUntil([] { return false; }, 2.5);
    const V3 once = player->localWantedPosition;
    EXPECT_LT(offLine(once, posts[3], upperRight), 8.0f) << once.x << ", " << once.y;
    EXPECT_GT(fromMiddle(), 100.0f) << once.x << ", " << once.y;
    // Swung on to the upper left one: from the middle, where both lines cross, and again on the
    // next swing, to the lower left one.
    for (const int32_t corner : {2, 0}) {
        const float heading = std::atan2(posts[size_t(corner)].y, posts[size_t(corner)].x);
        peers.on(Peer::SERVER, [&] { server->setCameraHeading(heading, 2.0f); });
        peers.runUntil([] { return false; }, 2.5);
        EXPECT_LT(fromMiddle(), 2.0f * Autopilot::CLOSE_ENOUGH * gc->pixelScale + 10.0f)
            << corner << ": " << player->localWantedPosition.x << ", " << player->localWantedPosition.y;
    }
    // The server hears the fire button held.
    EXPECT_TRUE(peers.player(Peer::SERVER)->bFire);
    // The gun's heat is kept while the view points into a corner with nothing that holds the wave.
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        peers.objectsOf<Enemy>(peer)[1]->bRequired = false;
    struct Swing {
        int32_t corner;
        bool bFire;
    };
    for (const Swing& swing : {Swing{1, false}, Swing{3, true}}) {
        const float heading = std::atan2(posts[size_t(swing.corner)].y, posts[size_t(swing.corner)].x);
        peers.on(Peer::SERVER, [&] { server->setCameraHeading(heading, 2.0f); });
        peers.runUntil([] { return false; }, 1.5);
        EXPECT_EQ(peers.player(Peer::SERVER)->bFire, swing.bFire) << swing.corner;
    }
}

TEST(AutopilotTest, AGunLowOnCoolantFiresOnlyWhereItsShotsMeetPrey)
{
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        const char* what;
        float heading;
        V3 at;
        V3 velocity;
        float radius;
        bool bOnLine;
    };
    // The ship at the origin, firing left; shots fly 1,000 units a second.
    const Case cases[] = {
        {"on the line ahead", pi, V3(-300.0f, 10.0f, 0.0f), V3(), 20.0f, true},
        {"in the corridor, beside the line", pi, V3(-300.0f, 80.0f, 0.0f), V3(), 20.0f, false},
        {"a wide body reaching the line", pi, V3(-300.0f, 60.0f, 0.0f), V3(), 50.0f, true},
        {"behind", pi, V3(300.0f, 0.0f, 0.0f), V3(), 20.0f, false},
        {"crossing: met on the line", pi, V3(-300.0f, -60.0f, 0.0f), V3(0.0f, 200.0f, 0.0f), 20.0f, true},
        {"on the line, leaving it before a shot gets there", pi, V3(-300.0f, 10.0f, 0.0f), V3(0.0f, 200.0f, 0.0f),
         20.0f, false},
        {"upright: above", Autopilot::UPRIGHT, V3(10.0f, 300.0f, 0.0f), V3(), 20.0f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Autopilot::onLineOfFire(V3(), c.heading, c.at, c.velocity, c.radius), c.bOnLine) << c.what;
}

TEST(AutopilotFlightTest, InAViewTurnedForGoodTheGunIsKeptCoolUntilSomethingComesIntoLine)
{
    using namespace autopilot_test;
    NetTestEngine engine("autopilot-turned-fire");
    HeldKeys keys(engine);
    TestGlobal game;
    const PilotAtTheKeys pilot;
    PeerGame peers(engine);
    GameController* server = peers.controller(Peer::SERVER);
    GameController* gc = peers.controller(Peer::CLIENT);
    const bool& bFire = peers.player(Peer::SERVER)->bFire;
    struct Step {
        const char* what;
        float heading;
        bool bCreature;
        bool bFire;
    };
    // The creature comes in on the left, where a ship firing left along the turned view meets it.
    const Step steps[] = {
        {"upright, an empty field: a cool gun fires", Autopilot::UPRIGHT, false, true},
        {"turned, an empty field: it is kept cool", std::numbers::pi_v<float>, false, false},
        {"turned, a creature in line: it fires", std::numbers::pi_v<float>, true, true},
    };
    for (const Step& step : steps) {
        if (step.bCreature) {
            peers.on(Peer::SERVER, [&] {
                auto* enemy = new Enemy;
                peers.server->registerObject(enemy, 0);
                enemy->construct();
                enemy->netCallPostReplicate();
                enemy->netCallPostReplicateTree();
                server->enemyLayer->netAddChild(enemy);
            });
            peers.frames(2);
            giveBodies(peers);
            for (Peer peer : {Peer::SERVER, Peer::CLIENT})
                peers.objectsOf<Enemy>(peer)[0]->position = V3(-0.75f * gc->halfVisibleWidth(), 0.0f, 0.0f);
        }
        peers.on(Peer::SERVER, [&] { server->setCameraHeading(step.heading, 2.0f); });
        peers.runUntil([] { return false; }, 2.5);
        EXPECT_EQ(bFire, step.bFire) << step.what;
    }
}

TEST(AutopilotFlightTest, InAViewTurnedForGoodTheGunFiresAtAHullReachingInFromBeyondTheEdge)
{
    // A boss's hull, its centre far beyond the left edge and its body reaching well into the view:
    // the ship firing left along the turned view wears it down from wherever it waits, far from the
    // line through the hull's centre.
    using namespace autopilot_test;
    NetTestEngine engine("autopilot-turned-hull");
    HeldKeys keys(engine);
    TestGlobal game;
    const PilotAtTheKeys pilot;
    PeerGame peers(engine);
    GameController* server = peers.controller(Peer::SERVER);
    GameController* gc = peers.controller(Peer::CLIENT);
    const bool& bFire = peers.player(Peer::SERVER)->bFire;
    peers.on(Peer::SERVER, [&] { server->setCameraHeading(std::numbers::pi_v<float>, 2.0f); });
    peers.runUntil([] { return false; }, 2.5);
    ASSERT_FALSE(bFire) << "a turned view with nothing in line keeps the gun cool";
    peers.on(Peer::SERVER, [&] {
        auto* enemy = new Enemy;
        peers.server->registerObject(enemy, 0);
        enemy->construct();
        enemy->netCallPostReplicate();
        enemy->netCallPostReplicateTree();
        server->enemyLayer->netAddChild(enemy);
    });
    peers.frames(2);
    const float w = gc->halfVisibleWidth();
    const float h = gc->halfVisibleHeight();
    const float radius = 4.0f * (w + h);
    peers.on(Peer::CLIENT, [&] {
        Enemy* hull = peers.objectsOf<Enemy>(Peer::CLIENT)[0];
        hull->bRequired = true;
        // Its centre beyond the edge, its body reaching half way from there to the middle.
        hull->position = V3(-0.5f * w - radius, 0.0f, 0.0f);
        hull->updateXform();
        withBody(hull, radius);
        hull->netPostReplicate();
    });
    peers.runUntil([] { return false; }, 2.5);
    EXPECT_TRUE(bFire);
}

TEST(AutopilotFlightTest, InAViewTurnedForGoodTheGunIsNeverRunDry)
{
    // A creature on the line of a ship firing left along the turned view: a gun about to run dry
    // is held until it has cooled a little, an overheated one is silent anyway, and under an
    // upright view the pilot fires on.
    using namespace autopilot_test;
    NetTestEngine engine("autopilot-turned-dry");
    HeldKeys keys(engine);
    TestGlobal game;
    const PilotAtTheKeys pilot;
    PeerGame peers(engine);
    GameController* server = peers.controller(Peer::SERVER);
    GameController* gc = peers.controller(Peer::CLIENT);
    const bool& bFire = peers.player(Peer::SERVER)->bFire;
    peers.on(Peer::SERVER, [&] {
        auto* enemy = new Enemy;
        peers.server->registerObject(enemy, 0);
        enemy->construct();
        enemy->netCallPostReplicate();
        enemy->netCallPostReplicateTree();
        server->enemyLayer->netAddChild(enemy);
    });
    peers.frames(2);
    giveBodies(peers);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        Enemy* enemy = peers.objectsOf<Enemy>(peer)[0];
        enemy->bRequired = true;
        enemy->setPosition(V3(-0.75f * gc->halfVisibleWidth(), 0.0f, 0.0f));
    }
    struct Step {
        const char* what;
        float heading;
        float coolant;
        bool bFire;
    };
    const Step steps[] = {
        {"turned, a cool gun", std::numbers::pi_v<float>, 1.0f, true},
        {"turned, a gun low on coolant", std::numbers::pi_v<float>, 0.3f, true},
        {"turned, a gun about to run dry", std::numbers::pi_v<float>, 0.04f, false},
        {"upright, a gun about to run dry", Autopilot::UPRIGHT, 0.04f, true},
    };
    for (const Step& step : steps) {
        peers.on(Peer::SERVER, [&] { server->setCameraHeading(step.heading, 2.0f); });
        // Time to turn and to come onto the creature's line with a cool gun.
        peers.on(Peer::SERVER, [&] {
            for (PlayerObject* ship : peers.objectsOf<PlayerObject>(Peer::SERVER))
                ship->setCoolant(1.0f);
        });
        peers.runUntil([] { return false; }, 2.5);
        peers.on(Peer::SERVER, [&] {
            for (PlayerObject* ship : peers.objectsOf<PlayerObject>(Peer::SERVER))
                ship->setCoolant(step.coolant);
        });
        peers.frames(6);
        // A gun low on coolant is tapped: it fires within a tap.
        bool bFired = bFire;
        for (int32_t i = 0; i < 12 && step.bFire && !bFired; ++i) {
            peers.frames(1);
            bFired = bFire;
        }
        EXPECT_EQ(bFired, step.bFire) << step.what;
    }
}

TEST(AutopilotFlightTest, AGunThatRunsLowIsTappedAndAColdOneHeld)
{
    // A creature straight above the ship; a hypergun that runs dry held, as it does at level 5.
    using namespace autopilot_test;
    NetTestEngine engine("autopilot-tapped-fire");
    HeldKeys keys(engine);
    TestGlobal game;
    const PilotAtTheKeys pilot;
    PeerGame peers(engine);
    GameController* server = peers.controller(Peer::SERVER);
    const bool& bFire = peers.player(Peer::SERVER)->bFire;
    peers.on(Peer::SERVER, [&] {
        auto* enemy = new Enemy;
        peers.server->registerObject(enemy, 0);
        enemy->construct();
        enemy->netCallPostReplicate();
        enemy->netCallPostReplicateTree();
        server->enemyLayer->netAddChild(enemy);
        for (PlayerObject* ship : peers.objectsOf<PlayerObject>(Peer::SERVER))
            ship->setWeapon(HypergunWeapon::TYPE, 5);
    });
    peers.frames(2);
    giveBodies(peers);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        Enemy* enemy = peers.objectsOf<Enemy>(peer)[0];
        enemy->bRequired = true;
        enemy->setPosition(V3(0.0f, 100.0f, 0.0f));
    }
    struct Step {
        const char* what;
        float coolant;
        bool bHeldThroughout;
    };
    const Step steps[] = {
        {"a cool gun is held", 1.0f, true},
        {"a gun low on coolant is tapped", 0.3f, false},
    };
    for (const Step& step : steps) {
        peers.runUntil([] { return false; }, 1.0);
        peers.on(Peer::SERVER, [&] {
            for (PlayerObject* ship : peers.objectsOf<PlayerObject>(Peer::SERVER))
                ship->setCoolant(step.coolant);
        });
        peers.frames(6);
        // Over a few taps: fire held, and let go in between.
        int32_t held = 0;
        int32_t frames = 0;
        for (; frames < 40; ++frames) {
            peers.frames(1);
            held += bFire ? 1 : 0;
        }
        EXPECT_GT(held, 0) << step.what;
        EXPECT_EQ(held == frames, step.bHeldThroughout) << step.what << ": held " << held << " of " << frames;
    }
}

TEST(AutopilotTest, ShootsBesideThePreysCentreOnALinePastTheCoverInFrontOfIt)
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

TEST_F(PilotTargetTest, InATurnedViewShootsPastTheCoverInFrontOfThePreyBesideItsCentre)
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

TEST_F(PilotTargetTest, InATurnedViewShootsFromNoFurtherThanItsGunReaches)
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
