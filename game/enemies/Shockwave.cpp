// The shockwave: its targets, growth and hits.
#include "game/enemies/Shockwave.h"

#include "engine/core/object/ObjectRefNode.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/net/NetRole.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"

#include <cmath>

namespace shockwavecalls
{

// Carries the start values of a wave to local_construct on its target. From there the server
// collects the targets and tick grows the wave, sending an RPCShockwaveHit for each circle
// reached, whose local_hit deals the damage. The fields must keep one order in serialize, which
// both writes and reads them.
class RPCShockwaveConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCShockwaveConstruct(ZeqBase* wave = nullptr, PlayerInfo* p = nullptr, const V3& at = V3(), float r = 0.0f,
                          int32_t start = 0, int32_t end = 0, int32_t kinds = 0, double rate = 0.0)
        : RPC(true, true, false, wave), owner(p), x(at.x), y(at.y), z(at.z), radius(r), damageStart(start),
          damageEnd(end), damageKinds(kinds), growthRate(static_cast<float>(rate))
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Shockwave>(packet);
        packet.doPointer(owner);
        packet.doFloat16(x);
        packet.doFloat16(y);
        // The height is not sent, so a received wave starts at z 0.
        if (packet.isReading()) z = 0.0f;
        packet.doFloat16(radius);
        packet.doVarInt(damageStart);
        packet.doVarInt(damageEnd);
        packet.doVarInt(damageKinds);
        packet.doFloat16(growthRate);
    }
    void execute() override
    {
        // The cast is unchecked and relies on serializeTarget having been given the Shockwave
        // type.
        static_cast<Shockwave*>(target)->local_construct(owner, V3(x, y, z), radius, damageStart, damageEnd,
                                                         damageKinds, growthRate);
    }
    PlayerInfo* owner;
    float x, y, z, radius;
    int32_t damageStart, damageEnd, damageKinds;
    float growthRate;
};

class RPCShockwaveHit : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCShockwaveHit(ZeqBase* wave = nullptr, CollisionCircle* c = nullptr, int32_t amount = 0, const V3& at = V3())
        : RPC(true, true, false, wave), circle(c), damage(amount), x(at.x), y(at.y)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Shockwave>(packet);
        packet.doPointer(circle);
        packet.doVarInt(damage);
        packet.doFloat16(x);
        packet.doFloat16(y);
    }
    // The hit point's height is not kept either, so damage is dealt at z 0.
    void execute() override { static_cast<Shockwave*>(target)->local_hit(circle, damage, V3(x, y, 0.0f)); }
    CollisionCircle* circle;
    int32_t damage;
    float x, y;
};

ZEQ_REGISTER_CLASS(RPCShockwaveConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCShockwaveHit, RPC);

// An enemy circle the wave may hit now.
CollisionCircle* hittable(ZeqBase* node)
{
    // Checked anew on each tick, as a circle may be switched off or its owner turn intangible
    // while the wave grows. Unlike the first selection this ignores bInView, so a circle that has
    // left the screen since then can still be hit.
    auto* ref = dynamic_cast<ObjectRefNode*>(node);
    auto* circle = ref ? dynamic_cast<CollisionCircle*>(ref->ref.get()) : nullptr;
    if (!circle || !circle->bEnabled || !circle->owner || circle->owner->bIntangible) return nullptr;
    return circle;
}

} // namespace shockwavecalls

using namespace shockwavecalls;

ZEQ_REGISTER_CLASS(Shockwave, GameObject);

Shockwave::Shockwave() = default;

Shockwave* Shockwave::launch(PlayerInfo* owner, const V3& at, float radius, int32_t damageStart, int32_t damageEnd,
                             int32_t damageKinds, double growthRate)
{
    ServerScope scope;
    NetRoleBase* role = NetRoleBase::current();
    // Off the server, or without an owner or a role, no wave is made, so callers must expect null.
    if (!scope.runs() || !owner || !role) return nullptr;
    auto* wave = new Shockwave;
    // Registration comes before construct, whose call names the wave as its target.
    role->registerObject(wave, 0);
    wave->construct(owner, at, radius, damageStart, damageEnd, damageKinds, growthRate);
    wave->netCallPostReplicate();
    wave->netCallPostReplicateTree();
    auto* gc = dynamic_cast<GameController*>(GameControllerView::current());
    if (gc && gc->playerShotLayer)
        gc->playerShotLayer->netAddChild(wave);
    else
        wave->netDelete();
    return wave;
}

void Shockwave::construct(PlayerInfo* owner, const V3& at, float newRadius, int32_t newDamageStart,
                          int32_t newDamageEnd, int32_t newDamageKinds, double newGrowthRate)
{
    RPCShockwaveConstruct(this, owner, at, newRadius, newDamageStart, newDamageEnd, newDamageKinds, newGrowthRate)
        .call();
}

void Shockwave::hit(CollisionCircle* circle, int32_t amount, const V3& at)
{
    RPCShockwaveHit(this, circle, amount, at).call();
}

void Shockwave::local_construct(PlayerInfo* owner, const V3& at, float newRadius, int32_t newDamageStart,
                                int32_t newDamageEnd, int32_t newDamageKinds, double newGrowthRate)
{
    // Every peer stores the values, but only the server goes on past the scope test to collect
    // targets.
    playerOwner.set(owner);
    position = at;
    updateXform();
    radius = newRadius;
    damageStart = newDamageStart;
    damageEnd = newDamageEnd;
    damageKinds = newDamageKinds;
    growthRate = newGrowthRate;
    ServerScope scope;
    if (!scope.runs()) return;
    ZEQ_ASSERT(THEROLE->isServer());
    GameControllerView* gc = GameControllerView::current();
    if (!gc) return;
    // The targets are fixed at this moment: circles that appear later are never added.
    for (ZeqBase* node = gc->enemyCircles.getFirstChild(); node; node = static_cast<ZeqBase*>(node->next)) {
        auto* ref = dynamic_cast<ObjectRefNode*>(node);
        auto* circle = ref ? dynamic_cast<CollisionCircle*>(ref->ref.get()) : nullptr;
        if (!circle || !circle->bEnabled || !circle->bInView || circle->bObstacle) continue;
        // An owner that is intangible now is left out for good, even if it becomes tangible before
        // the wave ends.
        if (!circle->owner || circle->owner->bIntangible) continue;
        // The circle gets a fresh node of its own here, so the level's list of enemy circles is
        // left as it was.
        targets.addChild(new ObjectRefNode(circle));
    }
}

void Shockwave::tick(double, double dt)
{
    ServerScope scope;
    if (!scope.runs()) return;
    // The rate is in fractions per second: at 2.0 the wave is fully grown after half a second.
    progress += static_cast<float>(growthRate * dt);
    if (progress >= 1.0f) {
        // The tick goes on after marking the wave dead, so the last step still hits at the full
        // radius, and the clamp keeps the radius and damage from overshooting.
        bDead = true;
        progress = 1.0f;
    }
    // Once the owner is gone the wave still grows and ends but hits nothing.
    if (!playerOwner.isSet()) return;
    const float r = radius * progress;
    // From 100 to 20 at progress 0.5 the amount is 100 - 80 x 0.5 = 60. Fractions are cut off.
    // Every circle reached in this tick gets the same amount.
    const auto amount =
        static_cast<int32_t>(static_cast<float>(damageStart) + static_cast<float>(damageEnd - damageStart) * progress);
    ZeqBase* node = targets.getFirstChild();
    while (node) {
        // The next node is read first because the current one may be deleted below.
        auto* next = static_cast<ZeqBase*>(node->next);
        auto* ref = static_cast<ObjectRefNode*>(node);
        // The circle no longer exists, so its node is dropped.
        if (!ref->ref.isSet()) {
            delete node;
        } else if (CollisionCircle* circle = hittable(node)) {
            const V3 c = circle->position;
            const float dx = c.x - position.x, dy = c.y - position.y, dz = c.z - position.z;
            const float reach = circle->radius + r;
            // Comparing squares avoids a root. With a circle of radius 25 and a wave at 75 the
            // reach is 100, so a distance of 99 hits and exactly 100 does not.
            if (reach * reach > dx * dx + dy * dy + dz * dz) {
                // Removing the node is what limits the wave to one hit per circle. An enemy with
                // two circles can still be hit once through each.
                delete node;
                hit(circle, amount, c);
            }
        }
        node = next;
    }
}

void Shockwave::local_hit(CollisionCircle* circle, int32_t amount, const V3& at)
{
    // The circle or its owner may be gone by the time the hit is carried out.
    if (!circle || !circle->owner) return;
    const int32_t result = circle->owner->takeDamage(this, amount, damageKinds, at, circle);
    // The player is credited with what takeDamage returns, not with the amount sent.
    if (auto* player = playerOwner.as<PlayerInfo>()) player->damageDealt += result;
}

void Shockwave::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    packet.doFloat16(radius);
    packet.doVarInt(damageStart);
    packet.doVarInt(damageEnd);
    packet.doVarInt(damageKinds);
    // The packet works on a float, so the double passes through a copy. It is stored back only
    // when reading, which leaves the sender's full precision untouched.
    auto rate = static_cast<float>(growthRate);
    packet.doFloat16(rate);
    if (packet.isReading()) growthRate = rate;
    // Only the server advances progress in tick, so a receiver has just the value sent here. The
    // target list is not sent.
    packet.doFloat16(progress);
}
