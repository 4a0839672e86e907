// Small numeric and text helpers used across the game: the screen width, score texts, random
// ship colours, a table arcsine, angle arithmetic and where a ray leaves a rectangle.
#pragma once

#include "engine/core/text/UString.h"
#include "engine/core/text/V3.h"

#include <cstdint>

struct FloatRect;

// The screen's size in pixels: the graphics device's, or without one (tests, tools) the size set
// for that case, 800 x 600 until set.
int32_t gameScreenWidth();
int32_t gameScreenHeight();
void setScreenSizeWithoutDevice(int32_t width, int32_t height);

// The value with the current language's thousands separator between groups of three digits
// ("1,234,567" in English). Without a selected language, the English separator.
UString formatThousands(int value);
UString formatThousands(int value, const UString& separator);

// An opaque colour from the game's local generator: one to two channels full (255), each other
// channel 0, 32, 64, 96 or 128. Channels are drawn in the order red, green, blue.
uint32_t randomColor();

// The arcsine of |x| from a 256-entry table with linear interpolation (never negative).
class AsinTable
{
public:
    AsinTable();
    float fastAsin(float x) const;

    float entries[256];
};

// The standard single-precision arcsine.
float floatAsin(float x);

// The unit vector (0, 0, -1) turned by the yaw-pitch-roll rotation with the yaw negated, the
// given pitch and no roll.
V3 yawPitchToDirection(float yaw, float pitch);

// The signed shortest turn from angle a to angle b, in (-pi, pi]; a turn of exactly pi is -pi
// when a < b after wrapping and +pi when a > b.
float angleDifference(float a, float b);

// Where a ray from `start` at `angle` leaves the rectangle that contains the start: left and
// right are x1 and x2, top (the larger y) and bottom are y1 and y2; the point lies exactly on the
// edge it crosses. The start's z is kept.
V3 rayExitPoint(float angle, const V3& start, const FloatRect& rectangle);

// Extra lives come at score thresholds `step` apart. A step of 0 or less can only come from a
// damaged saved game and gives no more extra lives, so a loop that hands out every life the
// score has reached always ends.
bool isExtraLifeDue(int score, int nextExtraLifeScore, int extraLifeStep);
// The threshold after `next`; the largest int, which is never due, when the sum would overflow
// (rather than wrapping below the score).
int followingExtraLifeScore(int next, int step);

// The screen manager's transition rings: closed over the screen (they close at their own pace),
// or open at once.
void closeTransitionRings();
void openTransitionRings();
