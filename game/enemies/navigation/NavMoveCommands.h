// The commands that move their owner by themselves: a straight flight at a constant velocity, a
// seat on a knot of a grid formation, and a shrinking Lissajous figure around a centre.
#pragma once

#include "engine/media/animation/InterpolatedValue.h"
#include "game/enemies/navigation/NavCommand.h"

class ZeqBase;

// What a grid formation offers the members glued to its knots; the grid formation implements it.
class NavKnotGrid
{
public:
    virtual ~NavKnotGrid() = default;
    // The knot's position (both indices clamped to the grid) and the heading along the grid's axis,
    // in world units unless `bLocal`.
    virtual V3 getKnotPosition(int32_t column, int32_t row, float* heading, bool bLocal) = 0;
};

// Flies straight on; with the kill flag the server removes an owner that has left the view and
// is moving away from it.
class NavVelocity : public NavCommand
{
    ZEQ_DECLARE_CLASS();

public:
    void netSerializeState(Packet& packet) override;
    void onTick(double time, double dt) override;
    void local_begin(const V3& startPosition, float startAngle, GameObject* startParent) override;
    void setup(const V3& value, bool bKill);
    virtual void local_setup(const V3& value, bool bKill);

    bool bKillOffscreen = false;
    V3 velocity;

private:
    void removeOwnerOffscreen();
};

// Sits on a knot of a grid formation; the server removes the owner once the grid is gone.
class NavGlueToGrid : public NavCommand
{
    ZEQ_DECLARE_CLASS();

public:
    void netSerializeState(Packet& packet) override;
    void onTick(double time, double dt) override;
    void setup(ZeqBase* gridObject, int32_t knotColumn, int32_t knotRow, bool bLocal);
    virtual void local_setup(ZeqBase* gridObject, int32_t knotColumn, int32_t knotRow, bool bLocal);

    ObjectRef grid{this};
    int32_t column = 0;
    int32_t row = 0;
    bool bUseLocalCoordinates = false;
};

// A 3:2 Lissajous figure of half-width `size` around where the navigator stood, shrinking to its
// centre at the fade rate (and ending then, when the rate is not 0).
class NavLissajous : public NavCommand
{
    ZEQ_DECLARE_CLASS();

public:
    NavLissajous();
    void netSerializeState(Packet& packet) override;
    void onTick(double time, double dt) override;
    void local_begin(const V3& startPosition, float startAngle, GameObject* startParent) override;
    void setup(float figureSize, float cyclesPerSecond, float fadeRate, float firstPhase);
    virtual void local_setup(float figureSize, float cyclesPerSecond, float fadeRate, float firstPhase);

    V3 centre;
    float size = 0.0f;
    float phaseRate = 0.0f;
    InterpolatedValue fade{0.0f, 1, false};
    float startPhase = 0.0f;
    float phase = 0.0f;
};
