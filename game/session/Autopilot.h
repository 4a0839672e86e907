// The pilot of the autoplay test switch: it holds the local player's keys as a player would,
// fire always, and steers the ship low in its play area under a required enemy in view that its
// shots can hurt, one with an enabled circle of its own that takes damage and under no bubble (the
// one it shot at last while that stays in view, else the nearest, one seen firing beams before any
// other; ahead of it when it crosses the screen, where its shots meet it; for a part that shots
// cannot wear down, such as the joints of a boss's arms, the body it belongs to), or in
// the middle when there is none, braking in time so it comes to rest there. Like a player it keeps
// clear of what would hurt the ship: it watches the enemies' shots and circles near the ship on its
// own peer, tells from frame to frame how each one moves, and when one would come too close in the
// next moment it picks the nearest spot out of harm's way instead. Beams are kept clear of from
// their warning on, force fields across their whole disc. When the view is turned (the ship then fires along the view's
// heading, not up the screen) or a wave keeps the ship in a safe zone, it goes for the nearest creature it can shoot
// from where it may be: behind it along the heading, as far back as its room allows and its gun reaches, but not next
// to another creature's body. In a view that swings from one turned heading to another it shoots from near the middle
// instead, where the lines it will fire along next pass, and fires only while a creature it must kill is in its line.
// In a turned view it leaves a safe zone for a creature it cannot shoot from there when a spot well away from every
// other body lets it.
#pragma once

#include "engine/core/text/V3.h"
#include "engine/media/graphics/Vertex.h"
#include "game/player/PlayerInfo.h"

#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

class BulletForceField;
class BulletGrenade;
class BulletRamboKnife;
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
// The room it wants from cover that need not be killed, which stands where it is.
constexpr float COVER_MARGIN = SAFE_MARGIN;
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

// A body that rides a curve turns as it goes: between this many radians a second and the most, the
// pilot reckons it turning on as it turned over the last frames instead of moving in a line.
constexpr float LEAST_TURN = 0.05f;
constexpr float MOST_TURN = 6.0f;
// `threat` reckoned as turning at `turnRate` radians a second (anticlockwise when positive) round
// the point its velocity curves about, unless it already spins or turns too slowly or too fast to tell.
void turnWith(Threat& threat, float turnRate);

// How far beyond the visible area a circle is watched, in world units: it may come into view.
constexpr float WATCH_BEYOND_VIEW = 200.0f;
// How far ahead the pilot looks, and in what steps, in seconds.
constexpr float LOOK_AHEAD = 1.2f;
constexpr float LOOK_STEP = 0.075f;
// The spots the pilot weighs: this many across the play area, at these heights in it (fractions of
// its height above the bottom), besides the wanted one and where the ship is.
constexpr int32_t SPOTS_ACROSS = 25;
constexpr float SPOT_HEIGHTS[] = {0.04f, LOW_IN_PLAY_AREA, 0.3f};
// The heights it flees to when no spot at those is safe, as the same fractions.
constexpr float ESCAPE_HEIGHTS[] = {0.45f, 0.6f};
// A ship whose best spot is where it stands, further than this from the spot it wants, is held
// there; held for HELD_TIME seconds, it looks for a way round, by a spot on the way or higher in
// the wanted spot's line, in steps of ROUND_STEP up to ROUND_RISE above it (world units).
constexpr float HELD_RADIUS = SHIP_RADIUS;
constexpr double HELD_TIME = 4.0;
// A wanted spot further than this from the last one starts the count again (world units).
constexpr float HELD_JUMP = 200.0f;
constexpr float ROUND_STEP = 16.0f;
constexpr float ROUND_RISE = 112.0f;
// Beside where it stands it looks up and down in GAP_STEPS steps of GAP_STEP to either side.
constexpr int32_t GAP_STEPS = 3;
constexpr float GAP_STEP = 6.0f;
// The steps in which the pilot flies the ship ahead in its mind, in seconds: a frame's.
constexpr float FLIGHT_STEP = 1.0f / 60.0f;
// How far apart the pilot reckons the points of a beam, in world units, and at most how many.
constexpr float BEAM_SAMPLE = 24.0f;
constexpr int32_t MAX_BEAM_SAMPLES = 48;
// A warned beam is not there yet: the pilot reckons it as wide as the widest beam the enemies
// fire (its width where it starts, in world units) and opening as wide as theirs do.
constexpr float WARNED_BEAM_WIDTH = 48.0f;
constexpr float WARNED_BEAM_APERTURE = 0.19634955f;
// The spots across and up the play area the pilot weighs in a turned view.
constexpr int32_t SPOTS_UP = 13;
// How far along its firing line from its middle the pilot keeps clear of a space ship's energy
// balls before they are shots of their own, in world units: its mouth and two balls' reach beyond.
constexpr float BALL_CANNON_REACH = 600.0f;
// A speed no shot or creature has, in world units per second: more than this between two frames
// is an object put somewhere new, not moving.
constexpr float TOP_THREAT_SPEED = 1500.0f;

// How far below the creature it shoots at the pilot wants the ship, in world units: enough for
// the ship and a creature's body to keep their safe room.
constexpr float UNDER_CLEARANCE = 100.0f;

// How far above the height the ship keeps to a body that rides a curve must be for the pilot to
// go under it, in world units: the snake of others behind it, as wide as a creature's row or four,
// sweeps below it.
constexpr float TRAIN_CLEARANCE = 250.0f;

// The heading of an unturned view: the ship fires up the screen.
constexpr float UPRIGHT = 1.5707964f;
// How far the view may be turned, in radians, and still count as unturned.
constexpr float UPRIGHT_TOLERANCE = 0.05f;
// How far from every other creature's circle the pilot wants the spot it shoots from in a turned
// view, in world units beyond that circle: there the ship is shot at from across the field, not
// point-blank, and has room to dodge.
constexpr float KEEP_AWAY = 150.0f;
// The steps in which the pilot slides a firing spot forward to keep away, in world units.
constexpr float FIRING_LINE_STEP = 8.0f;

// How much further than a clear line the pilot would go, in world units, not to shoot through
// something it need not kill (a barrier in front of the prey) in a turned view or a safe zone:
// farther than any spot in the play area.
constexpr float SCREENED_DETOUR = 10000.0f;
// Among lines that barriers block, one whose barrier has all its health left counts this much
// further again, one worn down part of the way that part of it: the stream of shots goes on
// wearing down the barrier it has broken into when its grid comes back into reach, instead of
// starting on whichever line lies nearest then.
constexpr float WORN_BARRIER_DETOUR = 10000.0f;

// A circle the ship's centre keeps in: `radius` is the room the ship's own circle leaves.
struct Zone {
    V3 at;
    float radius = 0.0f;
};

// How far beyond a safe zone the pilot may dodge what comes into it, in world units: a zone keeps
// the ship clear of what sweeps the field, not of every creature that strays near it.
constexpr float ZONE_DODGE = 40.0f;

// Where the ship at `ship` waits in a turned view when none of the creatures at `prey` can be shot
// along `heading` from where it may be (see firingSpot): on the nearest of their lines, at the spot
// it would shoot from were that creature at the far edge of `area`. What rides round the field (a
// grid that swaps ends of a loop, a lane that wraps) comes round onto the same lines in front of it.
// None when no such line passes through where it may be.
std::optional<V3> waitingSpot(const std::vector<V3>& prey, const V3& ship, float heading, const FloatRect& area,
                              const std::optional<Zone>& zone);

// Where in the safe `zone` the ship shoots from in `gc`'s world: under a turned view, once none of
// the prey (see target) can be shot from the zone, or while `bViewSwings` (each heading brings only
// a few lines through a small zone, and it does not last), from the whole room it dodges in, as the
// creatures that ride round such a zone keep their outer lines just beyond the zone's own.
Zone huntingZone(const GameController& gc, const Zone& zone, bool bViewSwings = false);

// How much a spot KEEP_AWAY nearer a creature's body than it wants counts against it, in world
// units of detour per unit, when the pilot dodges in a turned view.
constexpr float KEEP_AWAY_WEIGHT = 2.0f;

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

// A power-up drifting across the field: where it is and how far it moves in a second.
struct Item {
    V3 at;
    V3 velocity;
    // Which power-up it is, only to be found again in the next frame (none: not followed).
    const void* key = nullptr;
};
// How fast the pilot reckons the ship gets anywhere when it goes for a power-up, in world units a
// second, and how far ahead it reckons where one drifts, in seconds and in what steps.
constexpr float PICKUP_CHASE_SPEED = 300.0f;
constexpr float PICKUP_LOOK_AHEAD = 8.0f;
constexpr float PICKUP_STEP = 0.1f;
// The pilot sees a power-up where its own peer shows it, a little behind where the server has it,
// and the server has the ship a little behind where the pilot flies it: it waits this many
// seconds of the power-up's drift ahead of it, or a ship that keeps pace above a falling one
// never touches it.
constexpr float PICKUP_LEAD = 0.15f;
// Where the ship at `ship` meets the first of `items` it can reach in `area` (and in `zone`, if there
// is one) before the item gets there, PICKUP_LEAD ahead of it; none when it can reach none.
std::optional<V3> meetingPoint(const V3& ship, const std::vector<Item>& items, const FloatRect& area,
                               const std::optional<Zone>& zone);

// The meeting point the pilot keeps for the power-up it goes for: the ship waits there, standing
// still, until the power-up drifts through it. A point that followed the power-up down would keep
// the server's ship, which trails where the pilot steers it, behind the server's power-up, which
// is ahead of what the pilot sees of it, and never let the two touch.
class Catch
{
public:
    // The point where the ship at `ship` waits for one of `items` (see meetingPoint): the one
    // chosen before while its power-up is still there, has not drifted past it and the ship can
    // still get there first; else a new one. None when it can reach none.
    std::optional<V3> spot(const V3& ship, const std::vector<Item>& items, const FloatRect& area,
                           const std::optional<Zone>& zone);

private:
    const void* item = nullptr;
    V3 at;
};

// Whether a view turned to `heading` counts as unturned.
bool upright(float heading);

// A creature's body as the pilot keeps away from it.
struct Circle {
    V3 at;
    float radius = 0.0f;
};

// How far beside a creature's centre the pilot may shoot at it, in world units, when the line
// through the centre misses where the ship may be (a creature at the very edge of the play area),
// and in what steps it looks for such a line.
constexpr float OFF_CENTRE = 16.0f;
constexpr float OFF_CENTRE_STEP = 4.0f;

// How far short of its gun's reach the pilot keeps the ship from the prey, in world units: the gun's
// kick throws the ship back (see MOST_RECOIL) and it dodges about the spot it wants.
constexpr float REACH_MARGIN = 60.0f;
// How far from its prey the ship shoots with a gun of `weaponType`, in world units: a laser's ray
// ends a view's height from the ship, REACH_MARGIN short of that; every other gun's shots cross the
// whole field (infinity).
float gunReach(int32_t weaponType);

// Where in `area` (and in `zone`, if there is one) the ship can shoot `prey` from, firing along
// `heading`: on the line behind the prey (or beside it, by up to OFF_CENTRE, when that line
// misses), at least UNDER_CLEARANCE away from it and no further than `reach`, as far back as the
// area allows once a margin of LOW_IN_PLAY_AREA of its size is kept at the edges the heading points
// away from, but not within KEEP_AWAY of the circles in `others` (the nearest to that when none is
// clear of them all). Given a `hub`, as near it as that allows instead of as far back: in a view
// that keeps swinging round, the lines it fires along next all pass near the middle. None when no
// such point lies in the area.
std::optional<V3> firingSpot(const V3& prey, float heading, const FloatRect& area, const std::optional<Zone>& zone,
                             const std::vector<Circle>& others = {}, const std::optional<V3>& hub = std::nullopt,
                             float reach = std::numeric_limits<float>::infinity());

// The corridor ahead of the ship in which a creature is worth a shot: this wide to each side of
// the line the ship fires along (world units, beyond the creature's circle), widening by this much
// per unit ahead.
constexpr float FIRE_CORRIDOR = 60.0f;
constexpr float FIRE_SPREAD = 0.25f;
// Below this much coolant the pilot saves the rest for a creature in the corridor: an overheated
// gun is silent until it has cooled right down.
constexpr float SAVE_COOLANT = 0.5f;
// Whether the pilot fires in `gc`'s world only while something is in the corridor, however cool the
// gun: under a view turned for good.
bool savesHeat(const GameController& gc);
// Below this much coolant the pilot holds fire under a turned view, where the creatures come into its
// line by turns: a gun run dry is silent until it has cooled right down, seconds that may be all the
// while a grid stays in its line, where one kept just above that fires as fast as it cools.
constexpr float COOLANT_FLOOR = 0.1f;
// Whether the pilot holds fire in `gc`'s world, to keep a gun with `coolant` left, not
// `bOverheated`, from running dry.
bool keepsFromRunningDry(const GameController& gc, float coolant, bool bOverheated);

// A gun's first volley after a pause costs half the heat of the volleys held fire brings after it:
// a gun that runs hot fires more often tapped, as a player taps the key, than held until it runs dry
// and falls silent until it has cooled right down. The pilot holds fire for TAP_HOLD seconds and
// lets go for TAP_RELEASE (longer for a slow gun: it taps no faster than the gun fires held), each
// two of the times a second the host hears the keys, so it never misses a let-go, and it taps only
// below TAP_COOLANT: above that a held gun fires faster still.
constexpr double TAP_HOLD = 0.1;
constexpr double TAP_RELEASE = 0.1;
constexpr float TAP_COOLANT = 0.5f;
// How many volleys a second a gun fires for good, held, and tapped: one that fires a volley every
// `fireInterval` seconds while fire is held, the first no sooner than `startDelay` seconds after the
// last and at half of `heatPerShot`, on a ship whose coolant comes back at `recovery` a second. A gun
// run dry is silent while it cools: what it fires for good is what its coolant pays for.
double heldVolleys(double fireInterval, float heatPerShot, float recovery);
double tappedVolleys(double fireInterval, double startDelay, float heatPerShot, float recovery);
// How often the pilot taps a gun that fires a volley every `fireInterval` seconds held, in seconds.
double tapPeriod(double fireInterval);
// Whether fire is held at game time `time` while the pilot taps that gun.
bool tapHeld(double time, double fireInterval);

// Whether a circle at `at` of `radius` lies in the corridor ahead of a ship at `ship` firing along
// `heading`.
bool inLineOfFire(const V3& ship, float heading, const V3& at, float radius);
// Whether a shot from `ship` along `heading` strikes, inside the visible area, the body of
// something that holds the wave although that body's centre lies beyond the view (a boss's hull
// reaching in from an edge): the line of fire to its centre says nothing of that.
bool strikesBodyInView(const GameController& gc, const V3& ship, float heading);

// Whether a creature at `at` of `radius`, moving at `velocity` (world units a second), is on the
// line a ship at `ship` fires along `heading` once a shot gets to it: its circle within OFF_CENTRE
// of that line. With its coolant below SAVE_COOLANT a gun under a turned view fires only at prey on
// its line: the shots into the field beside it bring on the overheated gun's silence, which
// falls while its prey is in line.
bool onLineOfFire(const V3& ship, float heading, const V3& at, const V3& velocity, float radius);

// How much a creature's height above the ship counts, against its distance across the screen, in
// which of the prey the pilot goes under next (see target).
constexpr float HEIGHT_WEIGHT = 0.25f;
// How fast the pilot reckons the ship's shots fly, in world units a second (the slowest of its
// guns): it aims where a creature crossing the screen will be when they get there.
constexpr float SHOT_SPEED = 1000.0f;
// Where across the screen the ship at `ship`, firing up it, meets a creature at `prey` moving at
// `velocity` (world units a second) with its shots: where the creature will be once a shot has
// climbed to it. Straight under it when it is not above the ship.
float leadX(const V3& prey, const V3& velocity, const V3& ship);

// Where a creature at `prey` moving at `velocity` (world units a second) is when a shot from `ship`,
// fired now along whatever line, gets to it: the shot's flight is reckoned to the point it meets.
V3 leadPoint(const V3& prey, const V3& velocity, const V3& ship);

// Whether a creature at height `y` can be shot up the screen by a ship that goes no lower than
// `floor`.
bool aboveReach(float y, float floor);

// How wide the ship's stream of shots is to each side of the line it fires along, in world units.
constexpr float SHOT_HALF_WIDTH = 8.0f;
// The lowest height from which a ship that goes no lower than `floor` shoots up the screen at
// `prey` over every one of `screens` on its line below it (circles of what stops shots and need
// not be killed first), keeping its safe room above them: `floor` when none is there.
float clearHeight(const V3& prey, float floor, const std::vector<Circle>& screens);
// The steps in which the pilot looks across a creature's circle for a line past cover, in world units.
constexpr float ASIDE_STEP = 1.0f;
// How far beside the centre of `prey`, a creature of `radius`, a shot along `heading` passes every one of
// `screens` (circles of what stops shots and need not be killed) that stands in front of it, keeping
// SHOT_HALF_WIDTH from each, and still strikes its circle: 0 when the line through its centre is clear,
// else the middle of the widest such stretch of lines (positive: to the left of the heading). None
// when every line across the circle is blocked.
std::optional<float> clearAside(const V3& prey, float radius, float heading, const std::vector<Circle>& screens);
// Where the ship shoots `prey` from at the lowest (see clearHeight), while that leaves it
// UNDER_CLEARANCE below the prey; none when the screens sit too close under it.
std::optional<float> perch(const V3& prey, float floor, const std::vector<Circle>& screens);

// Which of the creatures at `at` the pilot shoots at from `ship`: the one it shot at last
// (`previous`, an index into `at`) while it is still there, so that its shots wear down one
// creature instead of scratching each that passes nearest; else the nearest. None when `at` is empty.
std::optional<size_t> choosePrey(const std::vector<V3>& at, const V3& ship, std::optional<size_t> previous);

// What the pilot knows of its prey from earlier frames: the creature it shot at last and how fast
// each one moves (world units a second), keyed by the creature only to be found again.
struct Aim {
    const void* previous = nullptr;
    std::map<const void*, V3> velocities;
    // Whether the view has swung from one turned heading to another in this wave: it will again,
    // and the ship shoots from near the middle, where it has the least way to go when it does.
    bool bViewSwings = false;
    // The middle of the safe zone the ship has left to hunt: it shoots from as near it as it may,
    // to be back in it soon.
    std::optional<V3> home;
    // The creatures seen in this wave firing a beam or warning of one.
    std::set<const void*> beamers;
    // How far from its prey the ship shoots (see gunReach).
    float reach = std::numeric_limits<float>::infinity();
};

// Whether the ship leaves the safe `zone` to hunt, in a turned view: none of the prey in `gc`'s world
// (see target) can be shot along the heading from anywhere in it, but one can from a firing spot as
// near the zone as may be that every other creature's body among `threats` keeps KEEP_AWAY from, also
// where it moves in the next LOOK_AHEAD: as safe as the zone.
bool leavesZone(const GameController& gc, const Zone& zone, const std::vector<Threat>& threats);

// The heading the ship shoots along in `gc`'s world, as the pilot aims: the one the view turns to,
// except in a view that swings (see Aim), where it is the one the view has.
float aimingHeading(const GameController& gc, const Aim& aim);

// Where the ship should be, seen from `ship` in `gc`'s world, were nothing in its way: low in
// the play area under its prey (see choosePrey, among those aboveReach, and TRAIN_CLEARANCE above it if they ride a
// curve, when there are any; ahead of it by leadX when `aim` tells how it moves), lower still when that one hangs
// low. A required
// creature whose centre is beyond the view is shot at its circles in it. In a turned view or in `zone`, on the firing
// spot of the creature whose spot is nearest (the one shot at last while it has a spot, unless the view swings; one
// no barrier that need not be killed stands in front of before one that it does, and of those one whose barrier is
// worn down further first), each shot where leadPoint has it from there (from `ship` while it has no spot) when `aim`
// tells how it moves; near the middle of the play area when `aim` tells the view swings, or near the safe zone the
// ship has left when it names one. Shots stop at a circle that takes no harm: a creature under another's is not prey.
// Under an upright view a bomb whose blast reaches prey that cover screens from below comes before
// all, shot from below it; then one of `aim`'s beamers before any other: while it lives the ship must leave every spot
// under it from each warning on. Under it, too, a barrier fixed to other prey is left for that prey, and prey a shot
// reaches past cover before prey behind it, shot from above what screens it where the ship has room, and from above
// a bomb parked low under the ship's spot. The school the
// jellyfish boss sends across the field is let pass by: it leaves by itself. `chosen`, if
// given, receives the prey (none: nullptr).
V3 target(const GameController& gc, const V3& ship, const std::optional<Zone>& zone = std::nullopt, const Aim& aim = {},
          const void** chosen = nullptr);

// The ship as the pilot reckons its flight: where it is (world units), how fast it moves and how
// fast at most (pixels a second), the keys' acceleration (pixels a second squared), and the world
// units to the pixel.
struct Flight {
    V3 at;
    V3 velocity;
    float topSpeed = 512.0f;
    float acceleration = 2048.0f;
    float pixelScale = 1.0f;
    // How far behind where it is steered its gun's recoil may throw the ship's circle, in world
    // units: the circle that is hit may lie anywhere between the two.
    V3 recoil;
};

// The deepest a gun's kick throws the ship back, as the pilot reckons it, in world units, and how
// fast it forgets a kick, in world units a second: kicks come with every volley.
constexpr float MOST_RECOIL = 32.0f;
constexpr float RECOIL_FORGET = 64.0f;
// A gun that kicks hard but seldom (once a second) lets the ship creep forward between volleys,
// and the next volley throws it back as deep: a kick is reckoned with until this long after it, in
// seconds, when the gun has stopped firing.
constexpr double KICK_MEMORY = 2.0;

// The spot that keeps `ship` clear of `threats` over the next LOOK_AHEAD seconds, flown there
// with the keys keysFor holds: `wanted` when that is safe, else the safest spot low in `area`, the
// nearest to `wanted` (and to `previous`, so the pilot does not waver between two spots) among
// the equally safe ones. In a view turned to `heading` the spots weighed cover the whole area,
// and the line the ship fires along through `wanted`; so they do given `bWholeRoom`, when `area` is
// no more than the room round a safe zone, which what rides round the zone sweeps from every side.
// A ship `bHeldLong` (see Hold) that would stay where it is goes the way round to `wanted`, if any.
V3 clearSpot(const Flight& ship, const V3& wanted, const V3& previous, const std::vector<Threat>& threats,
             const FloatRect& area, float heading = UPRIGHT, bool bWholeRoom = false, bool bHeldLong = false);

// How deep the next kick of a ship's gun may throw it back.
class Kick
{
public:
    // The depth to reckon with at `time`, the gun's recoil throwing the ship `now` deep: the deepest
    // kick within KICK_MEMORY seconds, or, once the gun has stopped, the last one forgotten at
    // RECOIL_FORGET a second. A clock set back starts afresh.
    float depth(double time, float now);

private:
    float deepest = 0.0f;
    float last = 0.0f;
    std::optional<double> kicked;
    std::optional<double> seen;
};

// How long a ship has been held short of the spot it wants (see HELD_RADIUS).
class Hold
{
public:
    // Whether the ship at `ship`, sent to `spot` last and wanting `wanted`, has been held at `time`
    // for HELD_TIME seconds, since when it has not got to the spot it wants. A clock set back, or
    // a wanted spot more than HELD_JUMP from the last, starts the count again.
    bool heldLong(double time, const V3& ship, const V3& spot, const V3& wanted);

private:
    std::optional<double> since;
    std::optional<double> seen;
    std::optional<V3> lastWanted;
    bool bLong = false;
};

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
    // Its keys: fire held, unless the gun runs hot or the view is turned (see savesHeat) and nothing
    // is in its line; in a view that swings, only while a required creature is in its line; under a
    // turned view with the coolant low, only while prey is on the line itself (see onLineOfFire). A
    // gun that runs low is tapped where that pays (see TAP_HOLD).
    PlayerInfo::FedKeys keys(const PlayerInfo& player);

private:
    // The safe zone the current wave marked, if it marked one: the pilot keeps the ship in it for
    // the rest of the wave, long after its ring has faded.
    using SafeZone = Zone;
    void lookForSafeZone(const GameController& gc);
    // The warning lines drawn where a beam is about to be fired.
    void lookForWarnings(const GameController& gc, double dt);
    // The bosses' electric arcs, each a band along its direction.
    void lookForArcs(const GameController& gc, double dt);
    // In front of a space ship that fires energy balls: the cone they leave its mouth in.
    void lookForBallCannons(const ZeqBase* parent, double dt);
    // Where `grenade` will blow up, bouncing inside `view` and off `floor`.
    void seeGrenade(const BulletGrenade& grenade, const FloatRect& view, float floor);
    // A thrown knife, along its whole blade.
    void seeKnife(const BulletRamboKnife& knife, double dt);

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
    double lastTime = -1.0;
    const GameController* lastWorld = nullptr;
    // Each local player's last spot.
    std::map<const PlayerInfo*, V3> spots;
    // How long each local player's ship has been held short of its wanted spot.
    std::map<const PlayerInfo*, Hold> holds;
    // How far back the gun's recoil throws each local player's ship (see Flight::recoil).
    std::map<const PlayerInfo*, Kick> recoils;
    V3 recoilBehind(const GameController& gc, const PlayerInfo& player);
    std::optional<SafeZone> safeZone;
    // Which wave the pilot's memory of it belongs to: the wave object and its number, as a new wave
    // may well be made where the last one was freed.
    struct WaveSeen {
        const void* wave = nullptr;
        int32_t number = -1;
        bool operator==(const WaveSeen&) const = default;
    };
    static WaveSeen waveOf(const GameController& gc);
    WaveSeen safeZoneWave;
    // The turned heading the view was last seen at in the current wave: another one after it means
    // the view swings.
    void lookForSwing(const GameController& gc);
    std::optional<float> lastTurnedHeading;
    WaveSeen swingWave;
    // Who fires the beams and warnings in view, remembered for the rest of the wave.
    void lookForBeamers(const GameController& gc);
    WaveSeen beamerWave;
    // The prey: the one shot at last, and where each was when the world's clock last stood elsewhere.
    void trackPrey(const GameController& gc);
    Aim aim;
    // The power-up the ship goes for and where it waits for it.
    Catch catching;
    std::map<const void*, V3> preyAt;
    double preyTime = -1.0;
};

// A pilot with a fresh memory: the keys for the local player's record each frame.
PlayerInfo::KeyFeed newPilot();

} // namespace Autopilot
