// An animated three-component vector: each component follows the scalar curve from `from` to `to`
// while the progress grows by a rate per second. Owners start a move by setting from, to and
// progress themselves. Only x and y travel to peers.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/V3.h"

#include <cstdint>

class InterpolatedVector : public ZeqBase
{
public:
    explicit InterpolatedVector(int32_t type = 1, float rate = 1.0f);

    // The progress grows without bound; value uses a copy clamped to [0, 1] when bClamp is set.
    // The scalar curve is used per component, so type 0 holds value at from.
    void tick(double time, double dt) override;
    // The state of the children, then from x and y, to x and y and progress as 16-bit floats. The
    // z of from and to is set to 0 on both sides.
    void netSerializeState(Packet& packet) override;
    // Not supported: these objects travel only through their state.
    void addPropertiesTo(PropertyContainer* container) override;

    V3 value;
    float rate;
    int32_t type;
    bool bClamp = true;
    V3 from;
    V3 to;
    float progress = 0.0f;
};
