// Curve vertices and segments: their records, the cubic's points, headings and length.
#include "game/level/curves/EditorBezierSegment.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyPointer.h"
#include "engine/core/properties/PropertyReference.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "game/level/curves/EditorBezierPath.h"

#include <algorithm>
#include <cmath>

namespace editorbeziersegmentcalls
{

// Sets a segment's curve and vertices on every peer. The level editor's own; no peer sends it,
// so one that arrives is damaged data.
class RPCEditorBezierSegmentSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCEditorBezierSegmentSetup(EditorBezierSegment* segment = nullptr, EditorBezierPath* path_ = nullptr,
                                EditorBezierVertex* start = nullptr, EditorBezierVertex* end = nullptr)
        : RPC(true, true, false, segment), path(path_), v1(start), v2(end)
    {
    }
    // Reads the base part first and then marks the packet as failed. The curve and the two
    // vertices are not written, so a packet could not supply them anyway.
    void serialize(Packet& packet) override
    {
        RPC::serialize(packet);
        if (packet.isReading()) packet.setReadError();
    }
    // A target that is gone or is not a segment is ignored. The length is not measured directly
    // here; calcLength runs from onEvent and netPostReplicate.
    void execute() override
    {
        auto* segment = dynamic_cast<EditorBezierSegment*>(target);
        if (!segment) return;
        segment->pPath = path;
        segment->setVertices(v1, v2);
    }

    EditorBezierPath* path;
    EditorBezierVertex* v1;
    EditorBezierVertex* v2;
};

ZEQ_REGISTER_CLASS_ID(RPCEditorBezierSegmentSetup, RPC, 0xe7ed8d03);

} // namespace editorbeziersegmentcalls

ZEQ_REGISTER_CLASS_ID(EditorBezierVertex, ZeqBase, 0xce35eae6);
ZEQ_REGISTER_CLASS_ID(EditorBezierSegment, ZeqBase, 0xad39ac5b);

namespace
{

// Clamping t makes values outside the range give an end point instead of running past it. From 10
// to 30, t = 0.25 gives 15 and t = 2 gives 30.
V3 lerpClamped(const V3& a, const V3& b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return V3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

float distance3(const V3& a, const V3& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// x and y of a vector under one group name: the record leaves depths out.
void addPlanar(V3& v, PropertyContainer* container, const UChar* name)
{
    auto* group = new PropertyContainer(name, 0);
    PropertyContainer::addFloat(v.x, group, u"x");
    PropertyContainer::addFloat(v.y, group, u"y");
    container->addChild(group);
}

} // namespace

void EditorBezierVertex::addPropertiesTo(PropertyContainer* container)
{
    ZeqBase::addPropertiesTo(container);
    addPlanar(vertex, container, u"vertex");
    addPlanar(tangent, container, u"tangent");
}

// ---------------------------------------------------------------------------------------------

EditorBezierSegment::EditorBezierSegment() = default;

void EditorBezierSegment::addPropertiesTo(PropertyContainer* container)
{
    ZeqBase::addPropertiesTo(container);
    container->addChild(new PropertyReference<EditorBezierVertex>(u"v1", 0, v1));
    container->addChild(new PropertyReference<EditorBezierVertex>(u"v2", 0, v2));
    container->addChild(new PropertyPointer(u"pPath", 0, pPath, EditorBezierPath::staticClass()));
}

// Both references belong to this segment, which is how a vertex's notifyReferenceOwners reaches
// onEvent below. Either argument may be null; the point getters then fall back to zero vectors.
void EditorBezierSegment::setVertices(EditorBezierVertex* start, EditorBezierVertex* end)
{
    v1.set(start);
    v2.set(end);
}

bool EditorBezierSegment::onEvent(ObjectEvent* event)
{
    // Measured before the base class handles the event, so anything it sets off already finds the
    // new length.
    if (event && event->type == EVENT_REFERENCE_NOTIFY) calcLength();
    return ZeqBase::onEvent(event);
}

// The length is not part of the record, so it has to be worked out once the vertices have been
// read.
void EditorBezierSegment::netPostReplicate()
{
    calcLength();
}

V3 EditorBezierSegment::startPoint() const
{
    return start() ? start()->vertex : V3();
}

V3 EditorBezierSegment::endPoint() const
{
    return end() ? end()->vertex : V3();
}

V3 EditorBezierSegment::startTangent() const
{
    return start() ? start()->tangent : V3();
}

V3 EditorBezierSegment::endTangent() const
{
    return end() ? end()->tangent : V3();
}

// Blends the four control points in three rounds. With ends at x = 0 and 80 and both tangents 20,
// the controls are 0, 20, 60, 80. At t = 0.25 the rounds give 5, 30, 65, then 11.25, 38.75, then
// 18.125. That is not a quarter of 80: t is not proportional to the distance travelled.
V3 EditorBezierSegment::getPoint(float t) const
{
    const V3 a = startPoint(), d = endPoint(), ta = startTangent(), td = endTangent();
    const V3 b(a.x + ta.x, a.y + ta.y, a.z + ta.z);
    const V3 c(d.x - td.x, d.y - td.y, d.z - td.z);
    const V3 ab = lerpClamped(a, b, t), bc = lerpClamped(b, c, t), cd = lerpClamped(c, d, t);
    const V3 abc = lerpClamped(ab, bc, t), bcd = lerpClamped(bc, cd, t);
    return lerpClamped(abc, bcd, t);
}

float EditorBezierSegment::getAngle(float t) const
{
    t = std::clamp(t, 0.0f, 1.0f);
    // Within the last 1/128 the point ahead would be clamped to the end, and at t = 1 the chord
    // would shrink to nothing. The end tangent gives the direction instead; (0, 20) yields about
    // 1.571 radians, and a zero tangent yields 0.
    if (t + HEADING_STEP >= 1.0f) {
        const V3 tangent = endTangent();
        return std::atan2(tangent.y, tangent.x);
    }
    const V3 here = getPoint(t), ahead = getPoint(t + HEADING_STEP);
    return std::atan2(ahead.y - here.y, ahead.x - here.x);
}

V3 EditorBezierSegment::lerp(float t) const
{
    return lerpClamped(startPoint(), endPoint(), t);
}

// Adds up straight chords between samples, so a bent segment comes out slightly shorter than the
// true curve. Callers must run it again after a vertex changes, as getPoint reads the vertices
// live while length is a stored result.
void EditorBezierSegment::calcLength()
{
    length = 0.0f;
    V3 previous = startPoint();
    for (int32_t i = 0; i < LENGTH_SAMPLES; ++i) {
        // Dividing by 31 puts the last of the 32 samples exactly at t = 1. The first lies on the
        // start point and adds nothing, which leaves 31 chords.
        const V3 p = getPoint(static_cast<float>(i) / static_cast<float>(LENGTH_SAMPLES - 1));
        length += distance3(previous, p);
        previous = p;
    }
}
