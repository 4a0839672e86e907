// The barrier pieces: their calls, the five kinds, construction, flight with the strip of lights,
// hits, death and the vanish when the parent is gone.
#include "game/enemies/obstacles/Barrier5.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/media/images/Skin.h"
#include "engine/media/images/Texture.h"
#include "game/effects/SmokeEffects.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/projectiles/Bullet.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>

namespace barriercalls
{

// Carries a barrier's construct arguments to the peers. The kinds' calls below are built on it,
// and execute ends in the virtual local_construct, so one body serves the five kinds.
class RPCBarrier5Construct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    // The four numbers go through obstacle::asSent before they are stored, so execute never works
    // with the caller's raw values. A number added here needs the same treatment and a line in
    // serialize.
    RPCBarrier5Construct(ZeqBase* e = nullptr, ZeqBase* p = nullptr, float f = 0.0f, float s = 0.0f, float b = 0.0f,
                         float r = 0.0f)
        : RPC(true, true, false, e), parent(p), healthFactor(obstacle::asSent(f)), scale(obstacle::asSent(s)),
          bend(obstacle::asSent(b)), rotationOffset(obstacle::asSent(r))
    {
    }
    // One body both writes and reads the call, so the order and width of the fields are the wire
    // format and must change on every peer at once.
    void serialize(Packet& packet) override
    {
        serializeTarget<Barrier5>(packet);
        packet.doPointer2(parent);
        packet.doFloat16(healthFactor);
        packet.doFloat16(scale);
        packet.doFloat16(bend);
        packet.doFloat16(rotationOffset);
    }
    void execute() override
    {
        // The cast relies on serializeTarget being given Barrier5. The call is virtual and lands
        // in the kind's override, which also attaches the circles.
        static_cast<Barrier5*>(target)->local_construct(parent, healthFactor, scale, bend, rotationOffset);
    }
    ZeqBase* parent;
    float healthFactor;
    float scale;
    float bend;
    float rotationOffset;
};

KZ5_DECLARE_OVERRIDE_CALL(RPCBarrier5Type0Construct, RPCBarrier5Construct, Barrier5Type0);
KZ5_DECLARE_OVERRIDE_CALL(RPCBarrier5Type1Construct, RPCBarrier5Construct, Barrier5Type1);
KZ5_DECLARE_OVERRIDE_CALL(RPCBarrier5Type2Construct, RPCBarrier5Construct, Barrier5Type2);
KZ5_DECLARE_OVERRIDE_CALL(RPCBarrier5Type3Construct, RPCBarrier5Construct, Barrier5Type3);
KZ5_DECLARE_OVERRIDE_CALL(RPCBarrier5Type4Construct, RPCBarrier5Construct, Barrier5Type4);
KZ5_DECLARE_OVERRIDE_CALL(RPCBarrier5OnHit, RPCEnemyOnHit, Barrier5);
KZ5_DECLARE_OVERRIDE_CALL(RPCBarrier5OnKilled, RPCEnemyOnKilled, Barrier5);
KZ5_DECLARE_OVERRIDE_CALL(RPCBarrier5Vanish, RPCEnemyVanish, Barrier5);

} // namespace barriercalls

using namespace barriercalls;

ZEQ_REGISTER_CLASS_ID(Barrier5, EnemyDamageStage, 0x2600389c);
ZEQ_REGISTER_CLASS(Barrier5Type0, Barrier5);
ZEQ_REGISTER_CLASS(Barrier5Type1, Barrier5);
ZEQ_REGISTER_CLASS(Barrier5Type2, Barrier5);
ZEQ_REGISTER_CLASS(Barrier5Type3, Barrier5);
ZEQ_REGISTER_CLASS(Barrier5Type4, Barrier5);
ZEQ_REGISTER_CLASS(RPCBarrier5Construct, RPC);
ZEQ_REGISTER_CLASS(RPCBarrier5OnHit, RPC);
ZEQ_REGISTER_CLASS(RPCBarrier5OnKilled, RPC);
ZEQ_REGISTER_CLASS(RPCBarrier5Vanish, RPC);
ZEQ_REGISTER_CLASS(RPCBarrier5Type0Construct, RPC);
ZEQ_REGISTER_CLASS(RPCBarrier5Type1Construct, RPC);
ZEQ_REGISTER_CLASS(RPCBarrier5Type2Construct, RPC);
ZEQ_REGISTER_CLASS(RPCBarrier5Type3Construct, RPC);
ZEQ_REGISTER_CLASS(RPCBarrier5Type4Construct, RPC);

namespace
{

// Copied into maxDamagePerHit: at 500 a hit, a barrier with 2000 health needs at least four hits.
constexpr int32_t MAX_DAMAGE_PER_HIT = 500;
constexpr float CORONA_SIZE = 150.0f;
// The index of the power-up in dropChance and dropCount; the two entries belong together.
constexpr int32_t DROP_POWERUP = 0;

// The five kinds: sprite, health on planet 0, points, hit pitch, size of the lights, power-up
// chance, and the circles in the order they are attached (radius at x, y).
const Barrier5::Kind KINDS[5] = {
    {u"barrier5:0",
     500,
     10000,
     0.0f,
     0.75f,
     1.0f / 90.0f,
     {{12.0f, 0.0f, 2.0f}, {12.0f, -22.0f, 0.0f}, {12.0f, 22.0f, 0.0f}}},
    {u"barrier5:1",
     1000,
     12000,
     -0.1f,
     0.75f,
     1.0f / 80.0f,
     {{16.0f, 0.0f, 2.0f}, {12.0f, -22.0f, 0.0f}, {12.0f, 22.0f, 0.0f}}},
    {u"barrier5:2",
     2000,
     15000,
     -0.2f,
     0.75f,
     1.0f / 70.0f,
     {{16.0f, 0.0f, 2.0f}, {12.0f, -22.0f, 0.0f}, {12.0f, 22.0f, 0.0f}}},
    {u"barrier5:3",
     1000,
     10000,
     -0.1f,
     1.0f,
     1.0f / 60.0f,
     {{12.0f, 0.0f, 0.0f}, {12.0f, -22.0f, 0.0f}, {12.0f, 22.0f, 0.0f}}},
    {u"barrier5:4",
     2000,
     12000,
     -0.2f,
     1.0f,
     1.0f / 50.0f,
     {{20.0f, 0.0f, 0.0f}, {16.0f, -22.0f, 0.0f}, {16.0f, 22.0f, 0.0f}}},
};

} // namespace

// Sets what the kinds share. The kind's constructor runs afterwards and calls setKind, so
// typeSprite is still null and baseHealth still 0 in this body.
Barrier5::Barrier5() : ledSheet(findOptionalTexture(u"barrier5damageLeds"))
{
    // One stage per frame of lights; content without them still counts one stage.
    classprop_numDamageStages = std::max(creature::frameCount(ledSheet), 1);
    bCountsInStatistics = false;
    coronaSize = CORONA_SIZE;
    maxDamagePerHit = MAX_DAMAGE_PER_HIT;
}

// Runs in the kind's constructor, so neither the construct call nor the state added by Barrier5
// has to carry these values. The circles of the kind are left to constructKind.
void Barrier5::setKind(const Kind& kind)
{
    // The sprite may be missing from the content, which is why tick tests typeSprite before it
    // uses the origin.
    typeSprite = findOptionalSkin(kind.sprite);
    baseHealth = kind.baseHealth;
    points = kind.points;
    impactPitch = kind.impactPitch;
    ledScale = kind.ledScale;
    bMayCarryKey = true;
    weakMask = Bullet::DAMAGE_POSITRON;
    resistMask = Bullet::DAMAGE_CORN;
    dropChance[DROP_POWERUP] = kind.powerupChance;
    dropCount[DROP_POWERUP] = 1;
}

// Answers with the barrier's own call classes for a hit, a death and a vanish, and leaves other
// calls to the staged enemy. A class returned here must also be declared and registered above.
ClassRecord* Barrier5::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::HIT:
        return RPCBarrier5OnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCBarrier5OnKilled::staticClass();
    case EnemyCall::VANISH:
        return RPCBarrier5Vanish::staticClass();
    default:
        return EnemyDamageStage::callClass(call);
    }
}

// Passes on baseHealth as setKind left it, so the kind must be set first. No circle is attached
// here; the kinds' overrides do that through constructKind.
void Barrier5::local_construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset)
{
    mount.construct(*this, baseHealth, parent, healthFactor, scale, bend, rotationOffset);
}

void Barrier5::constructKind(const Kind& kind, ZeqBase* parent, float healthFactor, float scale, float bend,
                             float rotationOffset)
{
    // The qualified name switches off virtual dispatch. A plain call would land in the kind's
    // override, which calls constructKind again, without end.
    Barrier5::local_construct(parent, healthFactor, scale, bend, rotationOffset);
    // The circles overlap and leave no gap in the row: for kind 0 the radii 12 and 12 stand about
    // 22 apart, an overlap of about 2.
    for (const Circle& c : kind.circles)
        obstacle::attachCircle(*this, V3(c.x, c.y, 0.0f), c.radius);
}

void Barrier5::netSerializeState(Packet& packet)
{
    // The staged enemy's state comes first and the mount's after it; a reader takes them in the
    // same order.
    EnemyDamageStage::netSerializeState(packet);
    mount.serialize(packet);
}

void Barrier5::updateDamageStageSkin()
{
    // The body keeps the one sprite through all stages; only the lights show the damage.
    obstacle::showFrame(*this, typeSprite, mount.bend);
    // A stage without a frame keeps the last picture, and an unchanged frame skips the transform
    // update.
    if (Skin* lights = creature::frameOf(ledSheet, damageStage); lights && lights != ledPart.pSkin) {
        ledPart.pSkin = lights;
        ledPart.updateXform();
    }
    // Stands outside the test above, so the tint follows the stage even when the picture stays the
    // same.
    ledPart.color = obstacle::damageLightColour(damageStage, classprop_numDamageStages);
}

void Barrier5::tick(double time, double dt)
{
    Navigator* nav = getNavigator();
    // Without a navigator the barrier stays where it is and takes a heading of 0.
    if (nav) {
        nav->tick(time, dt);
        position = nav->position;
    }
    const float heading = nav ? nav->heading : 0.0f;
    rotation = V3(0.0f, 0.0f, mount.spriteAngle(heading));
    // The lights are placed through local2world below, so the new position and rotation must be in
    // the transform first.
    updateXform();
    if (ClientScope scope; scope.runs()) {
        // The lights sit where the straight sprite has its origin and never bend.
        ledPart.position = typeSprite ? local2world(typeSprite->origin) : position;
        // Heading 0 and offset 0 turn the strip a quarter turn; a heading of minus a quarter turn
        // leaves it unrotated. mount.spriteAngle is not used here.
        ledPart.rotation = V3(0.0f, 0.0f, heading + creature::PI / 2.0f + mount.rotationOffset);
        // The kind's factor multiplies the barrier's own scale: kind 0 at scale 2 gives lights at
        // 1.5.
        ledPart.scale = V3(scale.x * ledScale, scale.y * ledScale, scale.z * ledScale);
        ledPart.updateXform();
    }
    if (ServerScope scope; scope.runs()) {
        // Only the server decides this. Setting bDead at once keeps later ticks from calling
        // vanish again, and a barrier already dead does not vanish as well.
        if (!bDead && mount.parentGone()) {
            vanish();
            bDead = true;
        }
    }
    // Runs last, with the barrier at this tick's place, and also in the tick in which it vanishes.
    EnemyDamageStage::tick(time, dt);
}

void Barrier5::render()
{
    EnemyDamageStage::render();
    // Drawn second, so that the strip lies on top of the body.
    ledPart.render();
}

void Barrier5::local_onHit(GameObject* attacker, const V3& at, bool killed)
{
    EnemyDamageStage::local_onHit(attacker, at, killed);
    // Does not look at killed, so the final hit sounds as well, ahead of whatever the death plays.
    if (ClientScope scope; scope.runs()) obstacle::playArmourHit(at, impactPitch);
}

void Barrier5::local_onKilled(GameObject* killer)
{
    EnemyDamageStage::local_onKilled(killer);
    if (ClientScope scope; scope.runs()) {
        // Sizes the effects: at scale 2 the 10 and 50 below become 20 and 100, while the 8 and the
        // closing 1.5 and 2.0 stay as they are.
        const float s = scale.x;
        obstacle::addDeathSparks(position, s);
        // The smoke's pictures are fatal when missing; content without them shows no smoke.
        if (findOptionalResource(u"smoke") && findOptionalResource(u"explosion"))
            addLocalEffect(new SmokeExplosionEffect(8, position, 10.0f * s, 50.0f * s, 0.0f, creature::TWO_PI,
                                                    0.75f * s, 1.5f * s, 0u, 0xFFFF4000u, 0xFF400000u, nullptr, nullptr,
                                                    nullptr, 1.5, 2.0));
        // Outside the smoke test, so the death is heard even when the pictures are missing.
        playPositionalSound(creature::sound(u"explosionMedium"), position, 0.0f, 0.0f);
    }
}

void Barrier5::local_vanish()
{
    // Not bound to the client scope, unlike the smoke: each peer that runs this body marks the
    // wave.
    obstacle::markWaveEscaped();
    if (ClientScope scope; scope.runs()) obstacle::addVanishSmoke(position, boundsRadius, scale.x);
}

// ---- the five kinds ----

Barrier5Type0::Barrier5Type0()
{
    setKind(KINDS[0]);
}

void Barrier5Type0::construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset)
{
    // Sends the kind's own call class rather than RPCBarrier5Construct.
    RPCBarrier5Type0Construct(this, parent, healthFactor, scale, bend, rotationOffset).call();
}

void Barrier5Type0::local_construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset)
{
    // The index must match the one in the constructor, or the barrier would get one kind's sprite
    // and health with another's circles.
    constructKind(KINDS[0], parent, healthFactor, scale, bend, rotationOffset);
}

Barrier5Type1::Barrier5Type1()
{
    setKind(KINDS[1]);
}

void Barrier5Type1::construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset)
{
    RPCBarrier5Type1Construct(this, parent, healthFactor, scale, bend, rotationOffset).call();
}

void Barrier5Type1::local_construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset)
{
    // Same row as kind 0, but with a middle circle of 16 instead of 12.
    constructKind(KINDS[1], parent, healthFactor, scale, bend, rotationOffset);
}

Barrier5Type2::Barrier5Type2()
{
    setKind(KINDS[2]);
}

void Barrier5Type2::construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset)
{
    RPCBarrier5Type2Construct(this, parent, healthFactor, scale, bend, rotationOffset).call();
}

void Barrier5Type2::local_construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset)
{
    constructKind(KINDS[2], parent, healthFactor, scale, bend, rotationOffset);
}

Barrier5Type3::Barrier5Type3()
{
    setKind(KINDS[3]);
}

void Barrier5Type3::construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset)
{
    RPCBarrier5Type3Construct(this, parent, healthFactor, scale, bend, rotationOffset).call();
}

void Barrier5Type3::local_construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset)
{
    // The three circles stand on one line here; in kinds 0 to 2 the middle one sits at y 2.
    constructKind(KINDS[3], parent, healthFactor, scale, bend, rotationOffset);
}

Barrier5Type4::Barrier5Type4()
{
    setKind(KINDS[4]);
}

void Barrier5Type4::construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset)
{
    RPCBarrier5Type4Construct(this, parent, healthFactor, scale, bend, rotationOffset).call();
}

void Barrier5Type4::local_construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset)
{
    // Reaches furthest to the sides: 22 + 16 = 38 from the middle, against 34 for the other kinds.
    constructKind(KINDS[4], parent, healthFactor, scale, bend, rotationOffset);
}
