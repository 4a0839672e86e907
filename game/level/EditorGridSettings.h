// The settings of a level's grid object that a grid formation copies when the level spawns it:
// the size, the heading axis, the ring layout, the travelling wave, the ripple, the edge bias, the
// thickness profile and where the grid sits on a followed path. The level model fills them in
// from the grid object's properties (the names in the comments); the defaults are the object's.
#pragma once

#include "engine/core/text/V3.h"

#include <cstdint>

struct EditorGridSettings {
    int32_t knotsX = 4;
    int32_t knotsY = 4;
    float gridWidth = 100.0f;
    float gridHeight = 100.0f;
    bool bColumnMajorHeadings = false;
    bool bInvertHeadings = false;
    bool bRadialGrid = false;
    float radialGridRadiusInner = 10.0f;
    float radialGridRadiusOuter = 100.0f;

    // postEffectWaveLocal_*
    bool bWaveEnabled = false;
    double waveTimeFactor = 1.0;
    float wavePhase = 0.0f;
    float waveAmplitude = 10.0f;
    float waveCycles1 = 6.2831855f;
    float waveCycles2 = 6.2831855f;
    // intensityTL, intensityTR, intensityBL, intensityBR: x and y of each.
    float waveIntensity[8] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

    // postEffectRippleLocal_*
    bool bRippleEnabled = false;
    double rippleTimeFactor = 1.0;
    V3 rippleCenter;
    float ripplePhase = 0.0f;
    float rippleAmplitude = 10.0f;
    float rippleWaveLength = 100.0f;
    float rippleDecayDistance = -1.0f;
    bool bRipplePositiveOnly = true;

    // thicknessOffCenter_*
    bool bOffCenterEnabled = false;
    float offCenterFactor = 0.0f;

    // thicknessBulge_*
    bool bThicknessBulgeEnabled = false;
    float thicknessLeftValue = 1.0f;
    float thicknessRightValue = 1.0f;
    float thicknessSineAmplitude = 0.1f;

    float deformBezierAlignment = 0.5f;
};
