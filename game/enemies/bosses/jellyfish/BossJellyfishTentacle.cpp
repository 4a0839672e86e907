// The jellyfish boss's tentacles: their calls, the swaying curve, the eased reshaping and the
// bolts from the tip.
#include "game/enemies/bosses/jellyfish/BossJellyfishTentacle.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/media/effects/FlareFlash.h"
#include "engine/media/images/Quad.h"
#include "engine/net/NetRole.h"
#include "game/effects/MeshSkin.h"
#include "game/enemies/bosses/BossKit.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/projectiles/Bullet.h"
#include "game/projectiles/BulletBolt.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>

namespace bossjellyfishtentaclecalls
{

// A float as it travels: the sender keeps the 16-bit value too, so that its own body acts on what
// the other peers receive.
void doWireFloat(Packet& packet, float& value)
{
    // When writing, 0.1 goes out as a 16-bit value and the local copy then becomes about 0.09998,
    // the same number a reader gets.
    packet.doFloat16(value);
    if (!packet.isReading()) value = Packet::halfToFloat(Packet::floatToHalf(value));
}

// The call carries no depth, so the body always receives z = 0. One serialize function both writes
// and reads, which keeps the field order the same on both sides.
class RPCBossJellyfishTentacleConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBossJellyfishTentacleConstruct(ZeqBase* t = nullptr, const V3& at = V3(), float a = 0.0f)
        : RPC(true, true, false, t), x(at.x), y(at.y), angle(a)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<BossJellyfishTentacle>(packet);
        doWireFloat(packet, x);
        doWireFloat(packet, y);
        doWireFloat(packet, angle);
    }
    void execute() override { static_cast<BossJellyfishTentacle*>(target)->local_construct(V3(x, y, 0.0f), angle); }
    float x, y, angle;
};

class RPCBossJellyfishTentacleSetShape : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBossJellyfishTentacleSetShape(ZeqBase* t = nullptr, const V3& r = V3(), float a = 0.0f, float l = 0.0f,
                                     float s = 0.0f)
        : RPC(true, true, false, t), x(r.x), y(r.y), angle(a), length(l), rate(s)
    {
    }
    // The rate travels with the shape, so each peer eases towards the new shape at the same pace
    // instead of receiving the steps in between.
    void serialize(Packet& packet) override
    {
        serializeTarget<BossJellyfishTentacle>(packet);
        doWireFloat(packet, x);
        doWireFloat(packet, y);
        doWireFloat(packet, angle);
        doWireFloat(packet, length);
        doWireFloat(packet, rate);
    }
    void execute() override
    {
        static_cast<BossJellyfishTentacle*>(target)->local_setShape(V3(x, y, 0.0f), angle, length, rate);
    }
    float x, y, angle, length, rate;
};

// Only the spread flag is sent, not the scattered angle: local_zap draws the turn itself on each
// peer.
class RPCBossJellyfishTentacleZap : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBossJellyfishTentacleZap(ZeqBase* t = nullptr, const V3& at = V3(), float a = 0.0f, int32_t s = 0)
        : RPC(true, true, false, t), x(at.x), y(at.y), angle(a), spread(s)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<BossJellyfishTentacle>(packet);
        doWireFloat(packet, x);
        doWireFloat(packet, y);
        doWireFloat(packet, angle);
        packet.doVarInt(spread);
    }
    void execute() override { static_cast<BossJellyfishTentacle*>(target)->local_zap(V3(x, y, 0.0f), angle, spread); }
    float x, y, angle;
    int32_t spread;
};

} // namespace bossjellyfishtentaclecalls

using namespace bossjellyfishtentaclecalls;

ZEQ_REGISTER_CLASS(BossJellyfishTentacle, Enemy);
ZEQ_REGISTER_CLASS(RPCBossJellyfishTentacleConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCBossJellyfishTentacleSetShape, RPC);
ZEQ_REGISTER_CLASS(RPCBossJellyfishTentacleZap, RPC);

namespace
{

using creature::PI;
using creature::TWO_PI;

// Without its frame a tentacle is this long (units).
constexpr float FALLBACK_LENGTH = 128.0f;
constexpr float FALLBACK_WIDTH = 32.0f;
// Sway: radians a second, the root's swing either way (radians) and the bend point's circle (units).
constexpr float SWAY_RATE = 2.0f;
constexpr float ROOT_SWING = 0.5f;
constexpr float BEND_CIRCLE = 20.0f;
// A scattered bolt turns by up to this either way.
constexpr float SPREAD = PI / 8.0f;
constexpr float FLARE_SIZE = 3.0f;
constexpr double FLARE_RATE = 2.0;
// The zap plays two and a half times as fast as recorded.
constexpr float ZAP_PITCH = 1.5f;

} // namespace

// Builds a mesh of its own for every tentacle, because tick rewrites the vertices and a shared
// mesh would give all four the same bend. The length is read back from the mesh only after its
// source or plain size is set, since the rest pose is derived from it.
BossJellyfishTentacle::BossJellyfishTentacle()
{
    // It can be neither hit nor killed and leaves with its boss: counted, it would keep every
    // jellyfish-boss wave from a clean sweep.
    bCountsInStatistics = false;
    auto* m = new MeshSkin;
    m->init(KNOTS_ALONG, KNOTS_ACROSS);
    if (auto* frame = dynamic_cast<Quad*>(findOptionalSkin(u"bossJellyfishTentacle:0")))
        m->setSourceQuad(frame, false, false, false);
    else
        m->setPlainSize(FALLBACK_LENGTH, FALLBACK_WIDTH);
    // Gives the vertices a valid layout before the first tick bends them.
    m->layoutStraight(-1.0f, -1.0f);
    m->updateVertexBuffer();
    pSkin = m;
    bOwnsSkin = true;
    length = m->restWidth;
    // Value, start and target are all equal, so nothing moves until the first setShape. The point
    // lies one length to the left and the tip angle of pi points the same way.
    const V3 rest(-length, 0.0f, 0.0f);
    rootPoint.value = rootPoint.from = rootPoint.to = rest;
    tipAngle.setValue(PI);
    tipLength.setValue(length / 3.0f);
}

// Gives null when the skin is not a mesh, so callers have to check the result.
MeshSkin* BossJellyfishTentacle::mesh() const
{
    return dynamic_cast<MeshSkin*>(pSkin);
}

void BossJellyfishTentacle::construct(const V3& at, float angle)
{
    RPCBossJellyfishTentacleConstruct(this, at, angle).call();
}

void BossJellyfishTentacle::setShape(const V3& root, float angle, float tip, float rate)
{
    RPCBossJellyfishTentacleSetShape(this, root, angle, tip, rate).call();
}

void BossJellyfishTentacle::zap(const V3& at, float angle, int32_t spread)
{
    RPCBossJellyfishTentacleZap(this, at, angle, spread).call();
}

// The random starting phase keeps the tentacles from swaying in step. It comes from the shared
// generator because every peer runs this body and they should agree on the sway.
void BossJellyfishTentacle::local_construct(const V3& at, float angle)
{
    Enemy::local_construct();
    baseAngle = angle;
    wavePhase = creature::sharedRandomF(TWO_PI);
    // In the boss's frame: the boss gives the tentacle its matrix every tick.
    if (Navigator* nav = getNavigator()) nav->gotoPoint(at, 0.0f, nullptr);
}

// A reshape may begin while another is still running: each part starts from where it stands now,
// so the curve does not jump. All three get the same rate, which makes them arrive together.
void BossJellyfishTentacle::local_setShape(const V3& root, float angle, float tip, float rate)
{
    rootPoint.rate = rate;
    tipAngle.rate = rate;
    tipLength.rate = rate;
    // Takes the current value, not the old target, which may not have been reached yet.
    rootPoint.from = rootPoint.value;
    rootPoint.to = root;
    rootPoint.progress = 0.0f;
    tipAngle.moveTo(angle, rate);
    tipLength.moveTo(tip, rate);
}

// Advances the eased values and the phase first, then bends the mesh from them, and last takes the
// navigator's pose into the matrix. Position and rotation must be set before updateXform, or the
// matrix would lag one tick behind.
void BossJellyfishTentacle::tick(double time, double dt)
{
    Navigator* nav = getNavigator();
    if (nav) nav->tick(time, dt);
    rootPoint.tick(time, dt);
    tipAngle.tick(time, dt);
    tipLength.tick(time, dt);
    // A phase of 6.2 with dt = 0.1 gives 6.4, which wraps to about 0.117. fmod keeps the sign of
    // its input, so a negative sum needs the correction below to return to the range.
    wavePhase = std::fmod(wavePhase + SWAY_RATE * static_cast<float>(dt), TWO_PI);
    if (wavePhase < 0.0f) wavePhase += TWO_PI;
    if (MeshSkin* m = mesh()) {
        const float f = length / 3.0f;
        // At phase 0 the root leans 0.5 radians past the base angle, and half a cycle later 0.5
        // the other way. A full cycle takes pi seconds, about 3.14.
        const float a0 = baseAngle + ROOT_SWING * std::cos(wavePhase);
        const V3 a(f * std::cos(a0), f * std::sin(a0), 0.0f);
        // The bend point circles around the eased root point: 20 units to its right at phase 0, 20
        // units along y a quarter cycle later.
        const V3 b(rootPoint.value.x + BEND_CIRCLE * std::cos(wavePhase),
                   rootPoint.value.y + BEND_CIRCLE * std::sin(wavePhase), 0.0f);
        const V3 c(tipLength.value * std::cos(tipAngle.value), tipLength.value * std::sin(tipAngle.value), 0.0f);
        m->layoutAlongCubic(a, b, c);
        m->updateVertexBuffer();
    }
    if (nav) {
        position = nav->position;
        rotation = V3(0.0f, 0.0f, nav->heading);
    }
    updateXform();
    Enemy::tick(time, dt);
}

V3 BossJellyfishTentacle::getTipPosition()
{
    return local2world(V3(length / 2.0f, 0.0f, 0.0f));
}

// The bolt is created on every peer, while the flash and the sound belong to clients only.
void BossJellyfishTentacle::local_zap(const V3& at, float angle, int32_t spread)
{
    // The draw covers 0 to pi/4 and is shifted by pi/8, so a draw of 0.5 turns the bolt by about
    // +0.107 radians. Any flag other than 1 leaves the angle alone and draws nothing.
    if (spread == 1) angle += creature::sharedRandomF(2.0f * SPREAD) - SPREAD;
    auto* bolt = new BulletBolt5;
    boss::registerNew(bolt);
    bolt->launch(at, angle, BOLT_SPEED, 1.0f, BOLT_COLOUR);
    boss::fileShot(bolt);
    if (ClientScope scope; scope.runs()) {
        addLocalEffect(new FlareFlash(findOptionalSkin(u"flareSmall:0"), at, BOLT_COLOUR, FLARE_SIZE, FLARE_RATE));
        playPositionalSound(creature::sound(u"zap5"), at, ZAP_PITCH, ZAP_PITCH);
    }
}

// The field order is the wire format and must stay the same for reading and writing. The length is
// not sent, because the constructor takes it from the mesh.
void BossJellyfishTentacle::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    rootPoint.netSerializeState(packet);
    tipAngle.netSerializeState(packet);
    tipLength.netSerializeState(packet);
    packet.doFloat16(baseAngle);
    packet.doFloat16(wavePhase);
    // The three move together: the root point's rate, which its own form leaves out, is the others'.
    if (packet.isReading()) rootPoint.rate = tipAngle.rate;
}
