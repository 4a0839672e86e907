// What the creatures share: where down the screen is and how far the campaign has come, the
// forth-and-back animation of their sheets, the recoil of a hit, and the sounds and local effects
// they look up by name.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/core/text/UString.h"
#include "engine/core/text/V3.h"

#include <cstdint>
#include <numbers>

class GameObject;
class InterpolatedVector;
class Skin;
class Sound;
class SoundGroup;
class Texture;
class ZeqBase;

namespace creature
{

constexpr float PI = std::numbers::pi_v<float>;
constexpr float TWO_PI = 2.0f * PI;

// The camera heading + pi (up the screen without a controller).
float downTheScreen();
// The camera heading + pi/2: across the screen.
float acrossTheScreen();
// The global wave number / 119: 0 at the first wave, 1 at the last.
float campaignProgress();
// The planet index 0-11 of the running game (0 without one).
int32_t planet();

// Draws of the shared generator, for bodies that every peer runs (0 without a role).
uint32_t sharedRandomI(uint32_t n);
float sharedRandomF(float range);

// The frame of `count` that a phase in [0, 1) shows when an animation runs from the first frame
// to the last and back once per cycle.
int32_t forthAndBackFrame(int32_t count, float phase);
int32_t frameCount(const Texture* set);
// Frame `index` of the set; null when the set lacks it or the slot is empty.
Skin* frameOf(const Texture* set, int32_t index);

// A hit at `at` pushes the creature `strength` units away from it (times the knockback factor of
// a shot), and the push returns to nothing: the offset starts there and slides back to zero.
void recoil(InterpolatedVector& offset, const V3& position, GameObject* attacker, const V3& at, float strength);

// Named resources; null (logged once) when the content lacks them.
Sound* sound(const UString& name);
SoundGroup* soundGroup(const UString& name);
// One of the group's sounds, or null.
Sound* pick(SoundGroup* group);

// Client side: a creature's death puff of smoke and a flash into the local effect list, `count`
// puffs flying `minSpeed` to `maxSpeed` in every direction, sizes 0.5 to 1, living `minLife` to
// `maxLife` (the spawner's rate arguments).
void addDeathSmoke(const V3& at, float minSpeed, float maxSpeed, UColor smoke, UColor flash, double minLife,
                   double maxLife);
// Client side: a falling feather of that kind into the local effect list, speed 25 to 50 in a
// random direction (two draws of the game's generator).
void addFeather(int32_t kind, const V3& at);

} // namespace creature
