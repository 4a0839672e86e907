// The commands that ride a path runner: at a fixed offset from its progress, at an offset from the
// owner's place in its group, or along a segment of the curve from one fraction to another.
#pragma once

#include "engine/media/animation/InterpolatedValue.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/PathRunner.h"

class NavOnPath : public NavCommand
{
    ZEQ_DECLARE_CLASS();

public:
    void render() override;
    void netSerializeState(Packet& packet) override;
    void onTick(double time, double dt) override;
    void setup(PathRunner* pathRunner, float value);
    virtual void local_setup(PathRunner* pathRunner, float value);

    PathRunner* getRunner() const { return runner.as<PathRunner>(); }

    float offset = 0.0f;
    // Cleared when the runner dies: the command then holds its last point.
    ObjectRef runner{this};
};

// Members of one group given the same values line up one spacing apart, in the order they were
// added to the group.
class NavOnPathSpaced : public NavOnPath
{
    ZEQ_DECLARE_CLASS();

public:
    using NavOnPath::local_setup;
    using NavOnPath::setup;
    void netSerializeState(Packet& packet) override;
    void local_begin(const V3& startPosition, float startAngle, GameObject* startParent) override;
    void setup(PathRunner* pathRunner, float base, float step);
    virtual void local_setup(PathRunner* pathRunner, float base, float step);

    float baseOffset = 0.0f;
    float spacing = 0.0f;
};

// The offset moves from one fraction to another along an easing and the command ends when it
// arrives; with the half turn the owner faces backwards along the curve.
class NavPathSegment : public NavCommand
{
    ZEQ_DECLARE_CLASS();

public:
    NavPathSegment();
    void render() override;
    void netSerializeState(Packet& packet) override;
    void onTick(double time, double dt) override;
    void local_begin(const V3& startPosition, float startAngle, GameObject* startParent) override;
    void setup(PathRunner* pathRunner, float from, float to, int32_t easing, float value, bool bTime);
    virtual void local_setup(PathRunner* pathRunner, float from, float to, int32_t easing, float value, bool bTime);
    void setHalfTurn(bool value);

    PathRunner* getRunner() const { return runner.as<PathRunner>(); }

    ObjectRef runner{this};
    InterpolatedValue segment{1.0f, 1, false};
    float segmentFrom = 0.0f;
    float segmentTo = 0.0f;
    bool bHalfTurn = false;
};
