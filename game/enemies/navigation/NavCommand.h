// One step of a navigator's queue: a point and an angle that the command updates every frame, an
// end, an influence that ramps it in against the command before it, and an optional parent object
// whose transform it follows. NavProgress moves an eased progress from 0 to 1 at a rate; NavBezier
// moves a point along the command's own curve by that progress. Commands are built on the server,
// configured by remote calls and then run alike on every peer.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/V3.h"
#include "game/level/BezierPath.h"
#include "game/level/GameObject.h"
#include "platform/GfxMath.h"

#include <cstdint>

class Navigator;

class NavCommand : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    NavCommand();

    // The state part, the kind's motion, the parent's transform cached, the influence ramp, the
    // duration.
    void tick(double time, double dt) override;
    // Point x, y, angle, parent, navigator, influence type, rate, influence, duration, elapsed.
    void netSerializeState(Packet& packet) override;

    // The kind's motion; nothing in the base.
    virtual void onTick(double time, double dt) {}
    // Begins the command from where the navigator stands; nothing in the base.
    virtual void local_begin(const V3& startPosition, float startAngle, GameObject* startParent) {}

    // Remote calls that run on every peer; none may be made from a client.
    void begin(const V3& startPosition, float startAngle, GameObject* startParent);
    void setParent(GameObject* object);
    void setDuration(double seconds);
    void setRamp(int32_t interpolation, float rate);
    void setNavigator(Navigator* value);
    void reset();

    void local_setParent(GameObject* object);
    void local_setRamp(int32_t interpolation, float rate);
    void local_reset();

    // The point in world units: through the parent, or its last cached transform, or as it is.
    V3 getWorldPosition() const;
    // The angle in the world: the parent navigator's heading (or the cached one) plus `angle`.
    float getWorldAngle() const;
    GameObject* getParentObject() const { return pParent.as<GameObject>(); }
    Navigator* getNavigator() const;
    // The navigator's owner: the object this command moves.
    GameObject* getOwner() const;

    V3 position;
    float angle = 0.0f;
    // The parent frame (the tree's `parent` is the queue the command waits in).
    ObjectRef pParent{this};
    bool bDone = false;
    bool bBeginPending = false;
    int32_t influenceInterpolation = 0;
    float influenceRate = 0.0f;
    float influence = 1.0f;
    ObjectRef navigator{this};
    double duration = -1.0;
    double elapsed = 0.0;
    bool bParentCached = false;
    Matrix cachedParentMatrix{1.0f};
    float cachedParentHeading = 0.0f;

    // The grey ramp of the debug views: channel 128 + 127 × i / (count − 1) for point i.
    static uint32_t rampColour(int i, int count);

private:
    void cacheParent();
};

class NavProgress : public NavCommand
{
    ZEQ_DECLARE_CLASS();

public:
    void netSerializeState(Packet& packet) override;
    // Advances progress by rate × dt; done at 1 or more; progress stays in [0, 1].
    void onTick(double time, double dt) override;
    // Progress back to 0; the kinds compute the rate.
    void local_begin(const V3& startPosition, float startAngle, GameObject* startParent) override;
    virtual void local_setSpeed(float value, bool bTime);

    void setSpeed(float value, bool bTime);
    void setEasing(int32_t type);

    // The eased progress, 0 to 1.
    float easedProgress() const;

    bool bTimeBased = false;
    float speed = 0.0f;
    float rate = 0.0f;
    float progress = 0.0f;
    int32_t curveEasing = 1;

protected:
    void advance(double dt);
};

class NavBezier : public NavProgress
{
    ZEQ_DECLARE_CLASS();

public:
    void render() override;
    void netSerializeState(Packet& packet) override;
    // The curve's style follows `mode`.
    void netPostReplicate() override;
    void onTick(double time, double dt) override;
    void local_begin(const V3& startPosition, float startAngle, GameObject* startParent) override;

    void setMode(int32_t style);
    void setRange(float start, float end);
    void addCurveVertex(const V3& vertexPosition, const V3& tangent);
    void closeCurve();

    void local_setMode(int32_t style);
    void local_closeCurve();

    BezierPath curve;
    int32_t mode = BezierPath::STYLE_CUBIC;
    float rangeStart = 0.0f;
    float rangeEnd = 1.0f;

protected:
    // Progress and rate from the curve as it is now.
    void beginOnCurve();
};
