// The cracking obstacle and the barrier sphere: calls, construction, flight, hits, death and the
// vanish when its parent is gone.
#include "game/enemies/obstacles/DamageSkinEnemy.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/media/effects/BurstEffects.h"
#include "engine/media/images/Texture.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/projectiles/Bullet.h"
#include "game/shell/ResourceLookup.h"

namespace damageskincalls
{

// Brings the construct arguments to the peers; the sphere's call is built on it and uses the same
// fields.
class RPCDamageSkinEnemyConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    // The numbers are stored as obstacle::asSent returns them, so the body never sees the raw
    // arguments.
    RPCDamageSkinEnemyConstruct(ZeqBase* e = nullptr, ZeqBase* p = nullptr, float f = 0.0f, float s = 0.0f,
                                float b = 0.0f, float r = 0.0f)
        : RPC(true, true, false, e), parent(p), healthFactor(obstacle::asSent(f)), scale(obstacle::asSent(s)),
          bend(obstacle::asSent(b)), rotationOffset(obstacle::asSent(r))
    {
    }
    // Writes and reads with the same lines, so a change of order or width must reach every peer
    // together.
    void serialize(Packet& packet) override
    {
        serializeTarget<DamageSkinEnemy>(packet);
        packet.doPointer2(parent);
        packet.doFloat16(healthFactor);
        packet.doFloat16(scale);
        packet.doFloat16(bend);
        packet.doFloat16(rotationOffset);
    }
    void execute() override
    {
        // Virtual, so a sphere arrives in its own local_construct and gets its circle although the
        // cast names the base.
        static_cast<DamageSkinEnemy*>(target)->local_construct(parent, healthFactor, scale, bend, rotationOffset);
    }
    ZeqBase* parent;
    float healthFactor;
    float scale;
    float bend;
    float rotationOffset;
};

KZ5_DECLARE_OVERRIDE_CALL(RPCBarrierSphereConstruct, RPCDamageSkinEnemyConstruct, BarrierSphere);
KZ5_DECLARE_OVERRIDE_CALL(RPCDamageSkinEnemyOnHit, RPCEnemyOnHit, DamageSkinEnemy);
KZ5_DECLARE_OVERRIDE_CALL(RPCDamageSkinEnemyOnKilled, RPCEnemyOnKilled, DamageSkinEnemy);
KZ5_DECLARE_OVERRIDE_CALL(RPCDamageSkinEnemyVanish, RPCEnemyVanish, DamageSkinEnemy);

} // namespace damageskincalls

using namespace damageskincalls;

ZEQ_REGISTER_CLASS(DamageSkinEnemy, EnemyDamageStage);
ZEQ_REGISTER_CLASS_ID(BarrierSphere, DamageSkinEnemy, 0x40e8398e);
ZEQ_REGISTER_CLASS(RPCDamageSkinEnemyConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCDamageSkinEnemyOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCDamageSkinEnemyOnKilled, RPC);
ZEQ_REGISTER_CLASS(RPCDamageSkinEnemyVanish, RPC);
ZEQ_REGISTER_CLASS(RPCBarrierSphereConstruct, RPC);

namespace
{

// Fixed, not counted from the sheet, so a sheet needs three frames from baseFrame on.
constexpr int32_t DAMAGE_STAGES = 3;
constexpr int32_t MAX_DAMAGE_PER_HIT = 500;
constexpr float CORONA_SIZE = 150.0f;
constexpr int32_t DROP_POWERUP = 0;

// The sphere: its health on planet 0, its points, and its one circle.
constexpr int32_t SPHERE_HEALTH = 6000;
constexpr int32_t SPHERE_POINTS = 25000;
constexpr float SPHERE_PITCH = -0.4f;
constexpr float SPHERE_POWERUP_CHANCE = 0.5f;
constexpr float SPHERE_RADIUS = 22.0f;
// The circle's centre lies 4 units off the sphere's origin along y.
const V3 SPHERE_OFFSET(0.0f, -4.0f, 0.0f);

} // namespace

DamageSkinEnemy::DamageSkinEnemy()
{
    classprop_numDamageStages = DAMAGE_STAGES;
    bCountsInStatistics = false;
    coronaSize = CORONA_SIZE;
    maxDamagePerHit = MAX_DAMAGE_PER_HIT;
}

// Not virtual: the static type of the pointer picks which call is sent. BarrierSphere hides it
// with a sender of its own.
void DamageSkinEnemy::construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset)
{
    RPCDamageSkinEnemyConstruct(this, parent, healthFactor, scale, bend, rotationOffset).call();
}

// Hit, death and vanish use this family's calls, which the sphere inherits; other calls go to the
// staged enemy.
ClassRecord* DamageSkinEnemy::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::HIT:
        return RPCDamageSkinEnemyOnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCDamageSkinEnemyOnKilled::staticClass();
    case EnemyCall::VANISH:
        return RPCDamageSkinEnemyVanish::staticClass();
    default:
        return EnemyDamageStage::callClass(call);
    }
}

void DamageSkinEnemy::local_construct(ZeqBase* parent, float healthFactor, float scale, float bend,
                                      float rotationOffset)
{
    // baseHealth is 0 in the base and filled by the sphere's constructor, so a new kind must set
    // it before this runs.
    mount.construct(*this, baseHealth, parent, healthFactor, scale, bend, rotationOffset);
}

void DamageSkinEnemy::netSerializeState(Packet& packet)
{
    // The base's state goes first; the mount's fields follow and are read back in that order.
    EnemyDamageStage::netSerializeState(packet);
    mount.serialize(packet);
}

void DamageSkinEnemy::updateDamageStageSkin()
{
    // With baseFrame 0, stage 2 shows frame 2. A second kind could share the sheet by starting at
    // a later frame.
    obstacle::showFrame(*this, creature::frameOf(skinSheet, baseFrame + damageStage), mount.bend);
}

void DamageSkinEnemy::tick(double time, double dt)
{
    Navigator* nav = getNavigator();
    if (nav) {
        // The navigator moves first, so that position and heading below belong to this tick.
        // Without one the obstacle keeps its place and heading 0 is used.
        nav->tick(time, dt);
        position = nav->position;
    }
    rotation = V3(0.0f, 0.0f, mount.spriteAngle(nav ? nav->heading : 0.0f));
    updateXform();
    if (ServerScope scope; scope.runs()) {
        // The server alone checks the parent. bDead is set straight away so that vanish is not
        // called again on the next tick.
        if (!bDead && mount.parentGone()) {
            vanish();
            bDead = true;
        }
    }
    EnemyDamageStage::tick(time, dt);
}

void DamageSkinEnemy::local_onHit(GameObject* attacker, const V3& at, bool killed)
{
    EnemyDamageStage::local_onHit(attacker, at, killed);
    // Follows the base's handling and sounds for a killing hit too.
    if (ClientScope scope; scope.runs()) obstacle::playArmourHit(at, impactPitch);
}

void DamageSkinEnemy::local_onKilled(GameObject* killer)
{
    EnemyDamageStage::local_onKilled(killer);
    if (ClientScope scope; scope.runs()) {
        const float s = scale.x;
        obstacle::addDeathSparks(position, s);
        // The burst is left out when its picture is missing; the sparks and the sound do not
        // depend on it.
        if (Texture* explosion = findOptionalTexture(u"explosion"))
            addLocalEffect(new ParticleBurstEffect(8, position, 75.0f * s, 0.0f, creature::TWO_PI, 0.75f * s, 1.5f * s,
                                                   0xFFFF8000u, explosion, 1.5f, 2.0f, 10.0f * s));
        playPositionalSound(creature::sound(u"explosionMedium"), position, 0.0f, 0.0f);
    }
}

void DamageSkinEnemy::local_vanish()
{
    // Each peer that runs the body marks the escape; only the smoke needs a client.
    obstacle::markWaveEscaped();
    if (ClientScope scope; scope.runs()) obstacle::addVanishSmoke(position, boundsRadius, scale.x);
}

// ---- the sphere ----

BarrierSphere::BarrierSphere()
{
    skinSheet = findOptionalTexture(u"barrierSphere");
    baseFrame = 0;
    impactPitch = SPHERE_PITCH;
    baseHealth = SPHERE_HEALTH;
    points = SPHERE_POINTS;
    dropChance[DROP_POWERUP] = SPHERE_POWERUP_CHANCE;
    dropCount[DROP_POWERUP] = 1;
}

void BarrierSphere::construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset)
{
    RPCBarrierSphereConstruct(this, parent, healthFactor, scale, bend, rotationOffset).call();
}

void BarrierSphere::local_construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset)
{
    // Named in full, since a plain call would call this override again. The mount is set up before
    // the circle is attached.
    DamageSkinEnemy::local_construct(parent, healthFactor, scale, bend, rotationOffset);
    obstacle::attachCircle(*this, SPHERE_OFFSET, SPHERE_RADIUS);
}

void BarrierSphere::onDamageStageChanged()
{
    // Purely visual, so a server without a client skips it.
    if (ClientScope scope; scope.runs()) obstacle::addPlatingDebris(position);
}
