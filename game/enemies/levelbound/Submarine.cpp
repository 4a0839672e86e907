// The submarine: its calls, the flip and the rock, the torpedo bursts and the sinking.
#include "game/enemies/levelbound/Submarine.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/net/NetRole.h"
#include "game/effects/DebrisEffect.h"
#include "game/effects/SmokeEffects.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/level/model/EditorObject.h"
#include "game/projectiles/Bullet.h"
#include "game/projectiles/BulletTorpedo.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>

namespace submarinecalls
{

// Carries the placement's UID from construct() to local_construct(); the placement itself is
// looked up on each peer.
class RPCSubmarineConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCSubmarineConstruct(ZeqBase* s = nullptr, int32_t id = 0) : RPC(true, true, false, s), uid(id) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<Submarine>(packet);
        packet.doVarInt(uid);
    }
    void execute() override { static_cast<Submarine*>(target)->local_construct(uid); }
    int32_t uid;
};

KZ5_DECLARE_OVERRIDE_CALL(RPCSubmarineOnKilled, RPCEnemyOnKilled, Submarine);
KZ5_DECLARE_OVERRIDE_CALL(RPCSubmarineFire, RPCEnemyFire, Submarine);

} // namespace submarinecalls

using namespace submarinecalls;

ZEQ_REGISTER_CLASS(Submarine, Enemy);
ZEQ_REGISTER_CLASS(RPCSubmarineConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCSubmarineOnKilled, RPC);
ZEQ_REGISTER_CLASS(RPCSubmarineFire, RPC);

namespace
{

constexpr float CORONA_SIZE = 200.0f;
constexpr int32_t DROP_POWERUP = 0;
constexpr int32_t DROP_GIFT = 1;
constexpr float DROP_CHANCE = 0.05f;
// The rock: at most a quarter radian times the recoil, swinging twice as it dies away.
constexpr float ROCK_AMPLITUDE = 0.25f;

// Accepts only an object of the misc list that implements SubmarinePlacement; otherwise the result
// is null.
EditorObject* findSubmarinePlacement(int32_t uid)
{
    return levelbound::findPlacement<SubmarinePlacement>(levelbound::PlacementList::MISC, uid);
}

} // namespace

Submarine::Submarine()
{
    pSkin = findOptionalSkin(u"submarine:0");
    // Equal bounds leave no spread, so the bursts come at a fixed interval.
    fireIntervalMin = FIRE_INTERVAL;
    fireIntervalMax = FIRE_INTERVAL;
    shotsPerBurst = TORPEDOES_PER_BURST;
    burstShotInterval = TORPEDO_INTERVAL;
    points = POINTS;
    bMayCarryKey = true;
    coronaSize = CORONA_SIZE;
    // Each kind of drop has its own chance of 0.05, about one in twenty, and a count of one.
    dropChance[DROP_POWERUP] = DROP_CHANCE;
    dropCount[DROP_POWERUP] = 1;
    dropChance[DROP_GIFT] = DROP_CHANCE;
    dropCount[DROP_GIFT] = 1;
}

void Submarine::construct(int32_t uid)
{
    RPCSubmarineConstruct(this, uid).call();
}

// Fire and kill calls go out under the submarine's own names; hits and the rest stay with Enemy.
ClassRecord* Submarine::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::FIRE:
        return RPCSubmarineFire::staticClass();
    case EnemyCall::KILLED:
        return RPCSubmarineOnKilled::staticClass();
    default:
        return Enemy::callClass(call);
    }
}

void Submarine::local_construct(int32_t uid)
{
    Enemy::local_construct();
    // Kept even if the lookup fails, since the state carries the UID and not the reference.
    placementUid = uid;
    placement.set(findSubmarinePlacement(uid));
    // Health and circle whether or not the placement is found, so that every peer makes the same
    // objects; without one the server removes it at its first step.
    setHealth(HEALTH, -1);
    auto* circle = new CollisionCircle;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
    circle->attachTo(this, V3(), CIRCLE_RADIUS);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
}

// The cosine term runs between 0 and 1 and is zero at v = 1, 0.5 and 0, so the hull starts and
// ends level. The peaks lie near v = 0.75, giving about 0.19 radians, and v = 0.25, giving about
// 0.06: the second swing is weaker because v itself scales the result.
float Submarine::rockAngle(float v)
{
    return v * ROCK_AMPLITUDE * (0.5f + 0.5f * std::cos(4.0f * creature::PI * v + creature::PI));
}

void Submarine::tick(double time, double dt)
{
    // Looked up again at each step, because the placement can vanish with its level while the
    // submarine lives.
    SubmarinePlacement* p = getPlacement();
    if (!p) {
        // No placement (or it went with its level): out of sight until the server's removal.
        bHidden = true;
        if (ServerScope scope; scope.runs()) bDead = true;
        GameObject::tick(time, dt);
        return;
    }
    Navigator* nav = getNavigator();
    // Stepped before its heading and position are read, so the hull uses this step's values.
    // Without a navigator the heading is 0 and the position stays as it was.
    if (nav) nav->tick(time, dt);
    const float heading = nav ? nav->heading : 0.0f;
    // One sign serves twice: as the x scale it mirrors the hull, and as a factor it turns the rock
    // round to match.
    const float s = p->isFlippedHorizontally() ? -1.0f : 1.0f;
    float angle = heading;
    // The recoil moves only where drawing happens, so elsewhere the rotation is the plain heading.
    // Nothing that has to agree between peers may depend on this angle.
    if (ClientScope scope; scope.runs()) {
        recoil.tick(time, dt);
        angle = heading + s * rockAngle(recoil.value);
    }
    if (nav) position = nav->position;
    rotation = V3(0.0f, 0.0f, angle);
    scale = V3(s, 1.0f, 1.0f);
    // Position, rotation and scale are all set by now, so the enemy's step starts from a current
    // transform.
    updateXform();
    Enemy::tick(time, dt);
}

void Submarine::local_fire(const V3& at, int32_t)
{
    auto* torpedo = new BulletTorpedo;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(torpedo, 0);
    // Towards -x whichever way the hull faces.
    torpedo->launch(at, creature::PI, TORPEDO_SPEED);
    torpedo->netCallPostReplicate();
    torpedo->netCallPostReplicateTree();
    // Without a controller or a shot layer, the torpedo is made but joins no layer.
    if (GameControllerView* gc = GameControllerView::current(); gc && gc->enemyShotLayer)
        gc->enemyShotLayer->netAddChild(torpedo);
    if (ClientScope scope; scope.runs()) {
        playPositionalSound(creature::sound(u"torpedoLaunch"), at, -0.1f, 0.1f);
        // The order matters: the value jumps to 1 first and then heads for 0, whereas the reverse
        // would lose the movement. As rockAngle() is 0 at 1, a shot from rest causes no jump, and
        // a shot during a rock starts it over.
        recoil.setValue(1.0f);
        recoil.moveTo(0.0f, 0.0f);
    }
}

void Submarine::local_onKilled(GameObject* killer)
{
    Enemy::local_onKilled(killer);
    // The scope is a named local, so it stays open to the end of the function and covers all the
    // effects below.
    ClientScope scope;
    if (!scope.runs()) return;
    addLocalEffect(
        new BubbleBurstEffect(50, position, 10.0f, 100.0f, 0.0f, creature::TWO_PI, 4.0f, 6.0f, 0xffffffffu, 0.5, 2.0));
    // Debris is left out at detail level 0. Its angles run from half PI to one and a half PI, the
    // half-circle around -x, while the bubbles and smoke use the full circle.
    if (gameDetailLevel() > 0)
        addLocalEffect(new DebrisEffect(DEBRIS_ANY_METAL, 10, position, creature::PI / 2.0f, 3.0f * creature::PI / 2.0f,
                                        100.0f, 200.0f, 1.0f, 1.0f, true, 1.0, 0.0));
    // The puffs take their sheets without a fallback.
    if (findOptionalResource(u"smoke") && findOptionalResource(u"explosion"))
        addLocalEffect(new SmokeExplosionEffect(8, position, 25.0f, 100.0f, 0.0f, creature::TWO_PI, 1.0f, 2.0f, 0u,
                                                0xff0080ffu, 0xffffffffu, nullptr, nullptr, nullptr, 1.0, 2.0));
    // Stands outside the conditions above, so the sound plays even when debris or smoke is left
    // out.
    playPositionalSound(creature::sound(u"explosionUnderwater"), position, -0.5f, -0.25f);
}

void Submarine::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    // A local copy keeps a failed read from overwriting placementUid.
    int32_t uid = placementUid;
    packet.doVarInt(uid);
    if (!packet.isReading() || packet.hasReadError()) return;
    placementUid = uid;
    // Resolved in the reader's own level; if that gives null, tick() hides the submarine until the
    // server removes it.
    placement.set(findSubmarinePlacement(uid));
}
