// Crab arm roots: their calls, the chain of segments they grow and the whip of a swing.
#include "game/enemies/bosses/crab/CrabTentacle5.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/net/NetRole.h"
#include "game/enemies/bosses/crab/CrabSegment5.h"
#include "game/enemies/navigation/Navigator.h"

#include <algorithm>
#include <cmath>

namespace crabtentaclecalls
{

class RPCCrabTentacle5Construct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCrabTentacle5Construct(ZeqBase* arm = nullptr, const V3& at = V3(), float a = 0.0f, int32_t n = 0)
        : RPC(true, true, false, arm), x(at.x), y(at.y), angle(a), segments(n)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CrabTentacle5>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(angle);
        packet.doVarInt(segments);
    }
    void execute() override { static_cast<CrabTentacle5*>(target)->local_construct(V3(x, y, 0.0f), angle, segments); }
    float x, y, angle;
    int32_t segments;
};

class RPCCrabTentacle5SetSegmentSwing : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCCrabTentacle5SetSegmentSwing(ZeqBase* arm = nullptr, float a0 = 0.0f, float a1 = 0.0f, float a2 = 0.0f,
                                             float a3 = 0.0f, float r = 0.0f)
        : RPC(true, true, false, arm), angles{a0, a1, a2, a3}, rate(r)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CrabTentacle5>(packet);
        // All four angles are sent, base first, however many segments the arm has.
        for (float& a : angles)
            packet.doFloat16(a);
        packet.doFloat16(rate);
    }
    void execute() override { static_cast<CrabTentacle5*>(target)->local_setSegmentSwing(angles, rate); }
    float angles[CrabTentacle5::SWING_ANGLES];
    float rate;
};

} // namespace crabtentaclecalls

using namespace crabtentaclecalls;

ZEQ_REGISTER_CLASS(CrabTentacle5, NavEnemy);
ZEQ_REGISTER_CLASS(RPCCrabTentacle5Construct, RPC);
ZEQ_REGISTER_CLASS(RPCCrabTentacle5SetSegmentSwing, RPC);

namespace
{

struct SegmentPlace {
    float x, scale, chainScale;
};

// The arm's segments by count, base first: each placed in the frame of the one before it.
const SegmentPlace kOneSegment[] = {{0.0f, 0.75f, 1.0f}};
const SegmentPlace kTwoSegments[] = {{0.0f, 1.0f, 1.0f}, {75.0f, 0.75f, 1.0f}};
// chainScale is the product of the scales before a segment. For the third it is 1.0 * 0.75 = 0.75,
// and its own 0.75 then makes the frame behind it 0.5625. A changed scale has to be carried into
// the later entries and into the claw's frame constants.
const SegmentPlace kThreeSegments[] = {{0.0f, 1.0f, 1.0f}, {75.0f, 0.75f, 1.0f}, {75.0f, 0.75f, 0.75f}};

} // namespace

// ---- senders ----

void CrabTentacle5::construct(const V3& at, float angle, int32_t segments)
{
    RPCCrabTentacle5Construct(this, at, angle, segments).call();
}

void CrabTentacle5::setSegmentSwing(float angle0, float angle1, float angle2, float angle3, float rate)
{
    RPCCrabTentacle5SetSegmentSwing(this, angle0, angle1, angle2, angle3, rate).call();
}

// ---- construction ----

void CrabTentacle5::constructArm(const V3& at, float angle, int32_t segments)
{
    Enemy::local_construct();
    if (Navigator* nav = getNavigator()) nav->gotoPoint(at, angle, nullptr);
    // The side is settled before the segments are made, since each is told whether to mirror. An
    // arm at exactly x = 0 counts as not mirrored.
    bMirroredArm = at.x < 0.0f;
    const SegmentPlace* places = nullptr;
    int32_t count = 0;
    switch (segments) {
    case 1:
        places = kOneSegment;
        count = 1;
        break;
    case 2:
        places = kTwoSegments;
        count = 2;
        break;
    case 3:
        places = kThreeSegments;
        count = 3;
        break;
    // Any other count leaves the arm without segments from this method.
    default:
        break;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto* segment = new CrabSegment5Tentacle;
        // The segment is registered before construct, whose call names it as its target.
        if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(segment, 0);
        segment->construct(V3(places[i].x, 0.0f, 0.0f), places[i].scale, places[i].chainScale, bMirroredArm);
        segment->netCallPostReplicate();
        segment->netCallPostReplicateTree();
        // The order of joining matters: the swing counts angles by position among the children,
        // and the first child is the one tied to the arm's transform.
        addMember(segment);
    }
}

void CrabTentacle5::local_construct(const V3& at, float angle, int32_t segments)
{
    constructArm(at, angle, segments);
}

// ---- the swing ----

void CrabTentacle5::local_setSegmentSwing(const float angles[SWING_ANGLES], float rate)
{
    // A rate that is zero, negative or not finite drops the whole swing, because the period below
    // is its inverse.
    if (!std::isfinite(rate) || rate <= 0.0f) return;
    // Starting at -1 makes n the index of the last child after the count, and it stays -1 for an
    // arm without children.
    int32_t n = -1;
    for (ZeqBase* c = getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        ++n;
    double phase = 0.0;
    double period = 1.0 / static_cast<double>(rate);
    // The walk goes from tip to base, adding up the delay and shortening the period. At rate 2 the
    // tip starts at once with a period of 0.5 s, the next joint waits 0.0625 s and takes 0.375 s,
    // and the one after waits 0.109 s and takes 0.281 s.
    for (ZeqBase* c = getLastChild(); c; c = static_cast<ZeqBase*>(c->prev)) {
        // A child that is no segment gets no swing but still uses up an angle and a step of the
        // delay. The clamp gives children beyond the fourth the last angle.
        if (auto* segment = dynamic_cast<CrabSegment5*>(c))
            segment->setSwing(angles[std::clamp(n, 0, SWING_ANGLES - 1)], static_cast<float>(phase),
                              static_cast<float>(1.0 / period));
        phase += period * SWING_LAG;
        period *= SWING_SPEED_UP;
        --n;
    }
}

void CrabTentacle5::tick(double time, double dt)
{
    // Only the first child is tied to the arm, since later segments take their transform from the
    // one before. It gets xform as it stands before NavEnemy's tick runs.
    if (auto* first = dynamic_cast<Renderable*>(getFirstChild())) first->setPostMatrix(xform);
    NavEnemy::tick(time, dt);
}
