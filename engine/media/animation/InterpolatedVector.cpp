// The animated vector.
#include "engine/media/animation/InterpolatedVector.h"

#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/media/animation/InterpolatedValue.h"

#include <algorithm>

// Each tick advances one shared progress and puts x, y and z separately through the scalar curve.
// The state call carries end points and progress but not value, so a receiver shows the new move
// only after its next tick.
InterpolatedVector::InterpolatedVector(int32_t type_, float rate_) : rate(rate_), type(type_) {}

void InterpolatedVector::tick(double time, double dt)
{
    // The stored progress stays unclamped: at rate 2 and dt 0.25, 0.9 becomes 1.4, while the
    // clamped copy p is 1.
    progress = static_cast<float>(static_cast<double>(rate) * dt + static_cast<double>(progress));
    float p = bClamp ? std::clamp(progress, 0.0f, 1.0f) : progress;
    value.x = InterpolatedValue::interpolate(type, from.x, to.x, p);
    value.y = InterpolatedValue::interpolate(type, from.y, to.y, p);
    value.z = InterpolatedValue::interpolate(type, from.z, to.z, p);
}

void InterpolatedVector::netSerializeState(Packet& packet)
{
    ZeqBase::netSerializeState(packet);
    from.z = 0.0f;
    to.z = 0.0f;
    packet.doFloat16(from.x);
    packet.doFloat16(from.y);
    packet.doFloat16(to.x);
    packet.doFloat16(to.y);
    packet.doFloat16(progress);
}

void InterpolatedVector::addPropertiesTo(PropertyContainer* container)
{
    ZeqBase::addPropertiesTo(container);
    ZEQ_ERROR(u"Unimplemented.");
}
