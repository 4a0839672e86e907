// Dodging: the spot the pilot picks keeps the ship clear of what falls or rises at it (wherever its
// gun's recoil throws the ship's circle; in a safe zone's room, from the top of the room too), of
// where a spinning or turning body goes, and in a turned view of the turrets; a ship held for a few
// seconds beside or over low cover, every way to its spot cutting through the cover's room, goes
// the way round.
#include "game/session/autopilot/Dodging.h"

#include "game/player/PlayerInfo.h"
#include "game/session/autopilot/Flight.h"
#include "game/session/autopilot/Gun.h"
#include "game/session/autopilot/Measures.h"
#include "game/session/autopilot/Threats.h"
#include "tests/game/session/autopilot/PilotFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

namespace
{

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

TEST(DodgingTest, CountsAShipHeldShortOfItsSpotUntilItGetsThere)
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

TEST(DodgingTest, AShipHeldBesideOrOverLowCoverFindsTheWayRoundToTheSpotItWants)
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

TEST(DodgingTest, PicksASpotClearOfWhatWouldComeTooClose)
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

TEST(DodgingTest, FleesAboveABodyThatSweepsEveryLowHeightAtOnce)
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

TEST(DodgingTest, KeepsTheCircleTheGunsRecoilThrowsBackClearToo)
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

TEST(DodgingTest, InASafeZonesRoomDodgesARisingRingAboveItself)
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

TEST(DodgingTest, KeepsClearOfWhereASpinningBodysCirclesSwingTo)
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

TEST(DodgingTest, KeepsClearOfWhereABodyRidingACurveTurnsTo)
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

TEST(DodgingTest, InATurnedViewTheShipDodgesAwayFromATurretNotPastIt)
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
