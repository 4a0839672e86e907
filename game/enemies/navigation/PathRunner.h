// An invisible object that owns a curve and a progress that runs along it, looping or stopping at
// its ends. Formation members ride it through the commands of NavPathRiders.h at offsets ahead of
// or behind its progress, so a whole formation moves alike on every peer without further traffic.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "game/level/BezierPath.h"

#include <cstdint>

class PathRunner : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    // The state part and children, then the progress moves by rate × dt (wrapped or clamped).
    void tick(double time, double dt) override;
    // A debug aid, only while the debug display flag 0x100 is set: the curve and a marker at the
    // progress.
    void render() override;
    // The curve, mode, angle offset, rate, progress and loop flag.
    void netSerializeState(Packet& packet) override;
    // The curve's style follows `mode`.
    void netPostReplicate() override;

    // The point at progress + offset (wrapped when looping, else clamped to [0, 1]), and its angle
    // plus `angleOffset` when asked for. A runner whose curve has no segment answers the origin.
    V3 getPosition(float offset, float* angle) const;

    // Remote calls that run on every peer; none may be made from a client.
    void setup(int32_t style, float progressRate, float offsetAngle);
    void setLoop(bool value);
    void addVertex(const V3& vertexPosition, const V3& tangent);
    void closePath();

    virtual void local_setup(int32_t style, float progressRate, float offsetAngle);
    void local_closePath();

    BezierPath path;
    int32_t mode = BezierPath::STYLE_CUBIC;
    float angleOffset = 0.0f;
    float rate = 0.0f;
    float progress = 0.0f;
    bool bLoop = false;

private:
    float place(float p) const;
};
