// A ring of hazard-striped band round a point with a caption in its middle, shown for three
// seconds: it fades in over half a second, turns slowly and fades out over the last half second.
// The danger-zone and safe-zone strips are its two stock uses.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/core/text/UString.h"
#include "engine/media/graphics/Renderable.h"

class TextLabel;

class WarningStrip : public Renderable
{
public:
    WarningStrip(const V3& at, UColor colour, const UString& caption, float radius);

    void tick(double time, double dt) override;
    // The ring, then its caption.
    void render() override;

    // How many times the texture runs round a ring of that radius: one repeat per 256 units of
    // circumference, rounded down to a quarter.
    static float textureRepeats(float radius);
    // The alpha byte at a time into a life of `duration`.
    static uint8_t alphaAt(double elapsed, double duration);

    double duration = 3.0;
    double elapsed = 0.0;
    // The ring's middle line, in world units from its centre.
    float radius;
    float repeats;
    // A child; null when the game has no font for it.
    TextLabel* label = nullptr;
};

class DangerZoneStrip : public WarningStrip
{
public:
    DangerZoneStrip(float x, float y, float depth, float radius);
};

class SafeZoneStrip : public WarningStrip
{
public:
    SafeZoneStrip(float x, float y, float depth, float radius);
};
