// The commands that move their owner from where the previous command left it to somewhere else:
// an eased straight line to a target, and curves that bend out of the current heading, sway
// sideways, fly to a random point of a screen rectangle, or follow a laid-out curve as it is, as
// the level scrolls, or with some of its vertices glued to the level.
#pragma once

#include "game/enemies/navigation/NavCommand.h"

class NavGoto : public NavProgress
{
    ZEQ_DECLARE_CLASS();

public:
    void render() override;
    void netSerializeState(Packet& packet) override;
    void onTick(double time, double dt) override;
    void local_begin(const V3& startPosition, float startAngle, GameObject* startParent) override;
    void setup(float value, bool bTime, const V3& target);
    virtual void local_setup(float value, bool bTime, const V3& target);

    V3 from;
    V3 to;
};

// Leaves from where the navigator stands along the current heading, then runs through the vertices
// its creator added: its begin puts a vertex in front of them there. A later begin (a looping
// queue) moves that vertex instead of adding another.
class NavArc : public NavBezier
{
    ZEQ_DECLARE_CLASS();

public:
    // Also tells from what it reads whether the start vertex is in: a begun arc has a rate.
    void netSerializeState(Packet& packet) override;
    void local_begin(const V3& startPosition, float startAngle, GameObject* startParent) override;
    void setup(float value, bool bTime, float tangentLength);
    virtual void local_setup(float value, bool bTime, float tangentLength);

    float startTangentLength = 0.0f;
    bool bStartInserted = false;
};

// Sways across its curve by a cosine of a phase; its heading follows the sway by a fraction.
class NavCurveSine : public NavBezier
{
    ZEQ_DECLARE_CLASS();

public:
    void netSerializeState(Packet& packet) override;
    void onTick(double time, double dt) override;
    void setup(float value, bool bTime, float swayAmplitude, double swayRate, float firstPhase, float follow);
    virtual void local_setup(float value, bool bTime, float swayAmplitude, double swayRate, float firstPhase,
                             float follow);

    float amplitude = 0.0f;
    double phaseRate = 0.0;
    float headingFollow = 0.0f;
    float phase = 0.0f;
};

// Builds a two-vertex curve at every begin, from where the navigator stands to a point drawn from
// the shared generator inside a rectangle: of the half screen (values up to 10) or of the world.
class NavCurveFollow : public NavBezier
{
    ZEQ_DECLARE_CLASS();

public:
    void netSerializeState(Packet& packet) override;
    void local_begin(const V3& startPosition, float startAngle, GameObject* startParent) override;
    void setup(float value, bool bTime, float left, float top, float right, float bottom, float tangent);
    virtual void local_setup(float value, bool bTime, float left, float top, float right, float bottom, float tangent);

    bool bAbsolute = false;
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
    float tangentLength = 0.0f;
};

// Follows its curve; two parameter triples are kept and replicated but do not change the motion.
class NavGotoBezier : public NavBezier
{
    ZEQ_DECLARE_CLASS();

public:
    void netSerializeState(Packet& packet) override;
    void setOffCenter(float start, float stop, int32_t interpolation);
    void setSqueeze(float start, float stop, int32_t interpolation);
    virtual void local_setOffCenter(float start, float stop, int32_t interpolation);
    virtual void local_setSqueeze(float start, float stop, int32_t interpolation);

    float offCenterStart = 0.0f;
    float offCenterStop = 0.0f;
    int32_t offCenterInterpolation = 0;
    float squeezeStart = 1.0f;
    float squeezeStop = 1.0f;
    int32_t squeezeInterpolation = 0;
};

// Its curve is laid out on the level relative to `origin` (set by its creator before it is
// registered) and scrolls with the level's camera.
class NavGotoBezierScrolling : public NavBezier
{
    ZEQ_DECLARE_CLASS();

public:
    void netSerializeState(Packet& packet) override;
    void onTick(double time, double dt) override;

    V3 origin;
};

// Glued vertices keep the level's spot they had when the speed was set; the others stay on the
// screen. The glue flags are set by the creator before the command is registered.
class NavGotoBezierGlued : public NavBezier
{
    ZEQ_DECLARE_CLASS();

public:
    void netSerializeState(Packet& packet) override;
    void local_begin(const V3& startPosition, float startAngle, GameObject* startParent) override;
    // Also notes the level camera.
    void local_setSpeed(float value, bool bTime) override;

    bool bGlueFirstPoint = false;
    bool bGlueLastPoint = false;
    bool bGlueAllPoints = false;
    V3 cameraAtSetup;
};
