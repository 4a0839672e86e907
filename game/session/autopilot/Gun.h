// The gun: how far it reaches, how deep its kick throws the ship back, and when the pilot holds
// fire, taps it or lets go of it: heat kept for what is in its line, a gun that runs hot tapped.
#pragma once

#include "game/session/autopilot/Prey.h"

#include <optional>

class GameController;
class PlayerInfo;

namespace Autopilot
{

// How far short of its gun's reach the pilot keeps the ship from the prey, in world units: the gun's
// kick throws the ship back (see MOST_RECOIL) and it dodges about the spot it wants.
constexpr float REACH_MARGIN = 60.0f;
// How far from its prey the ship shoots with a gun of `weaponType`, in world units: a laser's ray
// ends a view's height from the ship, REACH_MARGIN short of that; every other gun's shots cross the
// whole field (infinity).
float gunReach(int32_t weaponType);

// The deepest a gun's kick throws the ship back, as the pilot reckons it, in world units, and how
// fast it forgets a kick, in world units a second: kicks come with every volley.
constexpr float MOST_RECOIL = 32.0f;
constexpr float RECOIL_FORGET = 64.0f;
// A gun that kicks hard but seldom (once a second) lets the ship creep forward between volleys,
// and the next volley throws it back as deep: a kick is reckoned with until this long after it, in
// seconds, when the gun has stopped firing.
constexpr double KICK_MEMORY = 2.0;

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

// Whether the pilot holds the fire key of `player`'s ship in `gc`'s world, as `aim` tells of the
// prey: held, unless the gun runs hot or the view is turned (see savesHeat) and nothing is in its
// line; in a view that swings, only while a required creature is in its line; under a turned view
// with the coolant low, only while prey is on the line itself (see onLineOfFire). A gun that runs
// low is tapped where that pays (see TAP_HOLD).
bool holdsFire(const GameController& gc, const PlayerInfo& player, const Aim& aim);

} // namespace Autopilot
