// What threatens the ship, as the pilot reckons it: the enemies' shots, bodies, beams, warnings,
// arcs, cones and blasts as circles with their way over the next moment, and the watch that tells
// from frame to frame how each one moves.
#pragma once

#include "engine/core/text/V3.h"
#include "engine/media/graphics/Vertex.h"
#include "game/session/autopilot/Measures.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

class BulletForceField;
class GameController;
class GameObject;
class ZeqBase;

namespace Autopilot
{

// What the pilot keeps clear of, in world units: where it is now, how far it moves in a second,
// and how far from its centre it hurts.
struct Threat {
    V3 at;
    V3 velocity;
    float radius = 0.0f;
    // The room the pilot wants between the ship's circle and this one.
    float margin = SAFE_MARGIN;
    // A creature's body, which fires at a ship too near it: in a turned view the pilot dodges
    // away from it rather than past it.
    bool bBody = false;
    // How much of a hit it stands for: a stretch of the cone that a shot may yet be fired along
    // counts for its share of the cone, not for a shot of its own.
    float weight = 1.0f;
    // A circle on something that spins (radians a second) turns about `pivot` as well, which
    // `velocity` carries: its way from frame to frame is no line.
    float spin = 0.0f;
    V3 pivot = V3();
};

// Where `threat` is `t` seconds on.
V3 placeAfter(const Threat& threat, float t);

// How far a spinning threat lies from the point it turns about.
float orbit(const Threat& threat);

// A body that rides a curve turns as it goes: between this many radians a second and the most, the
// pilot reckons it turning on as it turned over the last frames instead of moving in a line.
constexpr float LEAST_TURN = 0.05f;
constexpr float MOST_TURN = 6.0f;
// `threat` reckoned as turning at `turnRate` radians a second (anticlockwise when positive) round
// the point its velocity curves about, unless it already spins or turns too slowly or too fast to tell.
void turnWith(Threat& threat, float turnRate);

// How far apart the pilot reckons the points of a beam, in world units, and at most how many.
constexpr float BEAM_SAMPLE = 24.0f;
constexpr int32_t MAX_BEAM_SAMPLES = 48;
// A warned beam is not there yet: the pilot reckons it as wide as the widest beam the enemies
// fire (its width where it starts, in world units) and opening as wide as theirs do.
constexpr float WARNED_BEAM_WIDTH = 48.0f;
constexpr float WARNED_BEAM_APERTURE = 0.19634955f;

// How far along its firing line from its middle the pilot keeps clear of a space ship's energy
// balls before they are shots of their own, in world units: its mouth and two balls' reach beyond.
constexpr float BALL_CANNON_REACH = 600.0f;

// A speed no shot or creature has, in world units per second: more than this between two frames
// is an object put somewhere new, not moving.
constexpr float TOP_THREAT_SPEED = 1500.0f;

// How far from its centre a force field strikes, as the pilot reckons it, in world units: as wide
// as it opens from the moment it shows (it opens faster than the ship can leave it), and while it
// closes as wide as it still is.
float fieldReach(const BulletForceField& field);

// How far ahead the pilot foresees where a grenade blows up, in seconds. Its blast hurts far
// beyond its body, on the floor where a bounce leaves it too slow to rise again: the ship keeps
// out of that spot until it has blown.
constexpr float GRENADE_FORESIGHT = LOOK_AHEAD;
// Where a grenade at `at` moving at `velocity` and falling by `fall` (world units a second, and a
// second squared), bouncing off the sides of `view` and off `floor` (each floor bounce halving its
// speed), blows up within `within` seconds unless a ship touches it first; none when it is still
// bouncing then.
std::optional<V3> grenadeBlast(const V3& at, const V3& velocity, const V3& fall, const FloatRect& view, float floor,
                               float within);

// Who in `gc`'s world fires the beams and warnings in view: added to `beamers`.
void findBeamers(const GameController& gc, std::set<const void*>& beamers);

struct ShotModel;

// Where each threat in a world was, to tell how it moves, and the threats it saw last.
class ThreatWatch
{
public:
    // Whether a look at `gc` starts the memory afresh: a new world, or its clock set back.
    bool startsAfresh(const GameController& gc) const;
    // The threats in `gc`'s world now: every enemy shot, and every tangible enemy circle in view or
    // about to come into it, the bomb `shotAt` (the prey, if one) with a body's room.
    // Their velocities come from where they were when the world's clock last stood elsewhere.
    const std::vector<Threat>& look(const GameController& gc, const void* shotAt);

private:
    // The warning lines drawn where a beam is about to be fired.
    void lookForWarnings(const GameController& gc, double dt);
    // The bosses' electric arcs, each a band along its direction.
    void lookForArcs(const GameController& gc, double dt);
    // In front of a space ship that fires energy balls: the cone they leave its mouth in.
    void lookForBallCannons(const ZeqBase* parent, double dt);

    struct Seen {
        V3 at;
        V3 velocity;
        // How fast its way turned between the last frames, in radians a second.
        float turn = 0.0f;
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
    // The enemies' shots in this look, each with its model (none: a plain shot), for what they
    // threaten beyond their point once every other threat is seen.
    struct ShotSeen {
        const GameObject* shot = nullptr;
        const ShotModel* model = nullptr;
    };
    std::vector<ShotSeen> shots;
    double lastTime = -1.0;
    const GameController* lastWorld = nullptr;
};

} // namespace Autopilot
