// Crab arm segments: their calls, construction, the delayed swing and the chain of transforms.
#include "game/enemies/bosses/crab/CrabSegment5.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/net/NetRole.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>

namespace crabsegmentcalls
{

// The construct calls of every segment kind share their wire form; each names its own class.
class RPCCrabSegment5Construct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    // Depth is not sent: only x and y are kept, and execute() puts the segment at z = 0. The
    // default arguments let the call be built empty before serialize() fills it from a packet.
    RPCCrabSegment5Construct(ZeqBase* s = nullptr, const V3& at = V3(), float sc = 1.0f, float chain = 1.0f,
                             bool m = false)
        : RPC(true, true, false, s), x(at.x), y(at.y), scale(sc), chainScale(chain), bMirrored(m)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CrabSegment5>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(scale);
        packet.doFloat16(chainScale);
        packet.doBool(bMirrored);
    }
    void execute() override
    {
        static_cast<CrabSegment5*>(target)->local_construct(V3(x, y, 0.0f), scale, chainScale, bMirrored);
    }
    float x, y, scale, chainScale;
    bool bMirrored;
};

class RPCCrabSegment5TentacleConstruct : public RPCCrabSegment5Construct
{
    ZEQ_DECLARE_CLASS();

public:
    using RPCCrabSegment5Construct::RPCCrabSegment5Construct;
    // The base reads all five fields first, and only then is the target narrowed from any crab
    // segment to this kind. The wire form therefore stays the same as the base's.
    void serialize(Packet& packet) override
    {
        RPCCrabSegment5Construct::serialize(packet);
        refuseTarget<CrabSegment5Tentacle>(packet);
    }

private:
    template <class Owner> void refuseTarget(Packet& packet)
    {
        // Writing, a null target and a target of the right kind all pass. Anything else is cleared
        // and marks the packet as faulty, so the call does not run on another kind of segment.
        if (!packet.isReading() || !target || dynamic_cast<Owner*>(target)) return;
        target = nullptr;
        packet.setReadError();
    }
};

// The three values are passed on as they arrive; local_setSwing and swingAngleFor decide which of
// them are usable.
class RPCCrabSegment5SetSwing : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCrabSegment5SetSwing(ZeqBase* s = nullptr, float a = 0.0f, float d = 0.0f, float r = 0.0f)
        : RPC(true, true, false, s), angle(a), delay(d), rate(r)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CrabSegment5>(packet);
        packet.doFloat16(angle);
        packet.doFloat16(delay);
        packet.doFloat16(rate);
    }
    void execute() override { static_cast<CrabSegment5*>(target)->local_setSwing(angle, delay, rate); }
    float angle, delay, rate;
};

} // namespace crabsegmentcalls

using namespace crabsegmentcalls;

ZEQ_REGISTER_CLASS(CrabSegment5, Enemy);
ZEQ_REGISTER_CLASS(CrabSegment5Tentacle, CrabSegment5);
ZEQ_REGISTER_CLASS(RPCCrabSegment5Construct, RPC);
ZEQ_REGISTER_CLASS(RPCCrabSegment5TentacleConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCCrabSegment5SetSwing, RPC);

CrabSegment5::CrabSegment5() = default;

CrabSegment5::~CrabSegment5() = default;

// ---- senders ----

void CrabSegment5::construct(const V3& at, float segmentScale, float frameScale, bool bMirror)
{
    RPCCrabSegment5Construct(this, at, segmentScale, frameScale, bMirror).call();
}

void CrabSegment5::setSwing(float angle, float delay, float rate)
{
    RPCCrabSegment5SetSwing(this, angle, delay, rate).call();
}

// ---- construction ----

void CrabSegment5::constructSegment(const V3& at, float segmentScale, float frameScale, bool bMirror)
{
    // Both segment kinds share these steps. The mirror flag has to be set before the caller goes
    // on, because the plain arm segment picks the side of its collision circle from it.
    Enemy::local_construct();
    position = at;
    updateXform();
    setScaleXY(segmentScale);
    chainScale = frameScale;
    bMirrored = bMirror;
}

void CrabSegment5::local_construct(const V3& at, float segmentScale, float frameScale, bool bMirror)
{
    constructSegment(at, segmentScale, frameScale, bMirror);
}

// ---- the swing ----

float CrabSegment5::swingAngleFor(float angle) const
{
    // A useless angle becomes the rest position, so the swing still has a finite target.
    if (!std::isfinite(angle)) return 0.0f;
    // Callers give the same angle for both sides of the body, and a mirrored segment turns the
    // other way.
    float a = bMirrored ? -angle : angle;
    // One remainder instead of repeated steps: a received angle may be far outside a turn.
    a = std::fmod(a, creature::TWO_PI);
    // fmod keeps the sign and leaves less than one turn, so a single correction brings the result
    // into -PI to just under PI. For example, 3 PI / 2 becomes -PI / 2, and on a mirrored segment
    // -3 PI / 2 becomes PI / 2.
    if (a >= creature::PI) a -= creature::TWO_PI;
    if (a < -creature::PI) a += creature::TWO_PI;
    return a;
}

void CrabSegment5::local_setSwing(float angle, float delay, float rate)
{
    // Values from the wire: a swing that could not end, or never start, is dropped.
    if (!std::isfinite(delay) || !std::isfinite(rate) || rate <= 0.0f) return;
    // The rate is stored at once, while the target waits until tick() has counted down the delay.
    // A second call during that wait replaces the first, as there is room for only one pending
    // swing.
    swing.rate = rate;
    swingTarget = swingAngleFor(angle);
    swingDelay = delay;
}

void CrabSegment5::tick(double time, double dt)
{
    // A negative delay means that no swing is pending. With 0.05 s and frames of 0.02 s it runs
    // 0.03, 0.01, -0.01, so the move starts once, in the third frame, and the test then fails
    // until the next call.
    if (swingDelay >= 0.0) {
        swingDelay -= dt;
        if (swingDelay < 0.0) swing.moveTo(swingTarget, 0.0f);
    }
    swing.tick(time, dt);
    rotation.z = swing.value;
    updateXform();
    // Each segment passes its fresh matrix to its next sibling, which carries the turn along the
    // arm. This needs the siblings in order from the body outwards and has to follow updateXform,
    // or the next one would get the matrix from before this turn. The last sibling has no next,
    // and the cast gives null.
    if (auto* nextSegment = dynamic_cast<Renderable*>(static_cast<ZeqBase*>(next))) nextSegment->setPostMatrix(xform);
    Enemy::tick(time, dt);
}

void CrabSegment5::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    // The countdown goes out as it stands, so a peer that joins during the wait starts the swing
    // at about the same moment, and a negative value arrives as no pending swing.
    auto delay = static_cast<float>(swingDelay);
    packet.doFloat16(delay);
    packet.doFloat16(swingTarget);
    packet.doFloat16(chainScale);
    swing.netSerializeState(packet);
    packet.doBool(bMirrored);
    if (packet.isReading()) {
        // Values that are not finite fall back to neutral ones: no pending swing, angle 0 and
        // scale 1.
        swingDelay = std::isfinite(delay) ? delay : -1.0;
        if (!std::isfinite(swingTarget)) swingTarget = 0.0f;
        if (!std::isfinite(chainScale)) chainScale = 1.0f;
    }
}

// ---- the plain arm segment ----

void CrabSegment5Tentacle::construct(const V3& at, float segmentScale, float frameScale, bool bMirror)
{
    // This sends the segment's own call class, whose serialize() turns away targets of other
    // kinds.
    RPCCrabSegment5TentacleConstruct(this, at, segmentScale, frameScale, bMirror).call();
}

void CrabSegment5Tentacle::local_construct(const V3& at, float segmentScale, float frameScale, bool bMirror)
{
    constructSegment(at, segmentScale, frameScale, bMirror);
    auto* circle = new CollisionCircle;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
    // The circle sits off the segment's axis, and mirroring moves it to the other side, matching
    // the mirrored picture chosen in netPostReplicate.
    circle->attachTo(this, V3(CIRCLE_X, bMirrored ? CIRCLE_Y : -CIRCLE_Y, 0.0f), CIRCLE_RADIUS);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
}

void CrabSegment5Tentacle::netPostReplicate()
{
    CrabSegment5::netPostReplicate();
    // The picture is chosen at this point because the mirror flag is known by now, whether it came
    // from construction or from received state.
    setSkin(findOptionalSkin(bMirrored ? u"bossCrab5Tentacle:1" : u"bossCrab5Tentacle:0"));
    updateXform();
}
