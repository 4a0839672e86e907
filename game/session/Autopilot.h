// The pilot of the autoplay test switch: it holds the local player's keys as a player would,
// fire always, and steers the ship low in its play area under the nearest required enemy in
// view (in the middle when there is none), braking in time so it comes to rest there. Like a
// player it keeps clear of what would hurt the ship: it watches the enemies' shots and circles
// near the ship on its own peer, tells from frame to frame how each one moves, and when one
// would come too close in the next moment it picks the nearest spot out of harm's way instead.
#pragma once

#include "engine/core/text/V3.h"
#include "engine/media/graphics/Vertex.h"
#include "game/player/PlayerInfo.h"

#include <map>
#include <optional>
#include <vector>

class GameController;

namespace Autopilot
{

// How high in the play area the ship keeps, as a fraction of its height above the bottom.
constexpr float LOW_IN_PLAY_AREA = 0.15f;
// Pixels from the target at which the pilot lets go of the keys.
constexpr float CLOSE_ENOUGH = 4.0f;

// The ship's reach (its circle) and an enemy shot's, in world units; a shot's point hurts a
// little beyond the circle it touches.
constexpr float SHIP_RADIUS = 18.0f;
constexpr float SHOT_RADIUS = 10.0f;
// The room the pilot wants between the ship's circle and a shot's or a beam's, in world units.
constexpr float SAFE_MARGIN = 24.0f;
// The room it wants from a creature's body: a body moves slowly and where it is going is told from
// frame to frame, and the full room would keep the ship from ever coming under a creature that
// hangs low near the bottom of the play area to shoot it.
constexpr float BODY_MARGIN = 6.0f;
// What the pilot keeps clear of, in world units: where it is now, how far it moves in a second,
// and how far from its centre it hurts.
struct Threat {
    V3 at;
    V3 velocity;
    float radius = 0.0f;
    // The room the pilot wants between the ship's circle and this one.
    float margin = SAFE_MARGIN;
};

// How far beyond the visible area a circle is watched, in world units: it may come into view.
constexpr float WATCH_BEYOND_VIEW = 200.0f;
// How far ahead the pilot looks, and in what steps, in seconds.
constexpr float LOOK_AHEAD = 1.2f;
constexpr float LOOK_STEP = 0.075f;
// The spots the pilot weighs: this many across the play area, at these heights in it (fractions of
// its height above the bottom), besides the wanted one and where the ship is.
constexpr int32_t SPOTS_ACROSS = 25;
constexpr float SPOT_HEIGHTS[] = {0.04f, LOW_IN_PLAY_AREA, 0.3f};
// The steps in which the pilot flies the ship ahead in its mind, in seconds: a frame's.
constexpr float FLIGHT_STEP = 1.0f / 60.0f;
// How far apart the pilot reckons the points of a beam, in world units, and at most how many.
constexpr float BEAM_SAMPLE = 24.0f;
constexpr int32_t MAX_BEAM_SAMPLES = 48;
// A speed no shot or creature has, in world units per second: more than this between two frames
// is an object put somewhere new, not moving.
constexpr float TOP_THREAT_SPEED = 1500.0f;

// How far below the creature it shoots at the pilot wants the ship, in world units: enough for
// the ship and a creature's body to keep their safe room.
constexpr float UNDER_CLEARANCE = 100.0f;

// Where the ship should be, seen from `ship` in `gc`'s world, were nothing in its way: low in
// the play area under the nearest creature, lower still when that one hangs low.
V3 target(const GameController& gc, const V3& ship);

// The ship as the pilot reckons its flight: where it is (world units), how fast it moves and how
// fast at most (pixels a second), the keys' acceleration (pixels a second squared), and the world
// units to the pixel.
struct Flight {
    V3 at;
    V3 velocity;
    float topSpeed = 512.0f;
    float acceleration = 2048.0f;
    float pixelScale = 1.0f;
};

// The spot that keeps `ship` clear of `threats` over the next LOOK_AHEAD seconds, flown there
// with the keys keysFor holds: `wanted` when that is safe, else the safest spot low in `area`, the
// nearest to `wanted` (and to `previous`, so the pilot does not waver between two spots) among
// the equally safe ones.
V3 clearSpot(const Flight& ship, const V3& wanted, const V3& previous, const std::vector<Threat>& threats,
             const FloatRect& area);

// `spot` moved the shortest way into the circle of `radius` round `centre`, if it is not in it.
V3 intoCircle(const V3& spot, const V3& centre, float radius);

// The keys that bring a ship at `ship`, moving at `velocity` pixels per second, to `to` (world
// units, `pixelScale` of them to the pixel), with keys that accelerate by `acceleration` pixels
// per second squared and let it coast back to rest at half that.
PlayerInfo::FedKeys keysFor(const V3& ship, const V3& velocity, const V3& to, float acceleration, float pixelScale);

// What the pilot remembers between frames: where each threat was, to tell how it moves, and the
// spot it flew to.
class Watch
{
public:
    // The threats in `gc`'s world now: every enemy shot, and every tangible enemy circle in view or
    // about to come into it.
    // Their velocities come from where they were when the world's clock last stood elsewhere.
    const std::vector<Threat>& look(const GameController& gc);
    // The spot for the local player's ship this frame.
    V3 spotFor(const GameController& gc, const PlayerInfo& player);
    // Its keys.
    PlayerInfo::FedKeys keys(const PlayerInfo& player);

private:
    // The safe zone the current wave marked, if it marked one: the pilot keeps the ship in it for
    // the rest of the wave, long after its ring has faded.
    struct SafeZone {
        V3 at;
        float radius = 0.0f;
    };
    void lookForSafeZone(const GameController& gc);

    struct Seen {
        V3 at;
        V3 velocity;
    };
    void see(const void* object, const V3& at, float radius, double dt, float margin = SAFE_MARGIN);
    // A beam from `from` along `angle`: points every BEAM_SAMPLE along `length`, each as wide as the
    // beam is there (`nearHalf` at its start, growing by `spread` per unit of length).
    void seeBeam(const void* object, const V3& from, float angle, float length, float nearHalf, float spread,
                 double dt);
    void lookForBeams(const ZeqBase* parent, double dt);

    // Keyed by object only to be found again, never walked: the order of threats is the world's.
    std::map<const void*, Seen> seen;
    std::map<const void*, Seen> seenNow;
    std::vector<Threat> threats;
    double lastTime = -1.0;
    const GameController* lastWorld = nullptr;
    // Each local player's last spot.
    std::map<const PlayerInfo*, V3> spots;
    std::optional<SafeZone> safeZone;
    const void* safeZoneWave = nullptr;
};

// A pilot with a fresh memory: the keys for the local player's record each frame.
PlayerInfo::KeyFeed newPilot();

} // namespace Autopilot
