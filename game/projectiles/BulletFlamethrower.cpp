// Flame puffs and flu glops: launch, growth, hits and the glop's burst.
#include "game/projectiles/BulletFlamethrower.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Skin.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/effects/ExpandingRing.h"
#include "game/enemies/Shockwave.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace flamecalls
{

// Moves two player shots and settles their hits, with RPC objects carrying launches and damage
// changes between peers. A launch method sends its call, and the call's execute runs the matching
// local_launch on the receiving peer. From then on each tick moves the shot locally, while hits
// and removal are decided on the server side alone. The puff's position, radius and damage all
// follow from the progress of its path, so the path must advance before they are read. The glop
// flies at the speed it was given and leaves its burst to local_hit, which splits the shockwave
// from the picture and sound.
class RPCBulletFlamethrowerLaunch : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletFlamethrowerLaunch(ZeqBase* bullet = nullptr, PlayerInfo* who = nullptr, float px = 0.0f, float py = 0.0f,
                                float a = 0.0f)
        : RPC(true, true, false, bullet), owner(who), x(px), y(py), angle(a)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<BulletFlamethrower>(packet);
        packet.doPointer(owner);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(angle);
    }
    void execute() override { static_cast<BulletFlamethrower*>(target)->local_launch(owner, V3(x, y, 0.0f), angle); }
    PlayerInfo* owner;
    float x, y, angle;
};

// Writes the field directly on the target. The puff sends this just before a hit, because the
// amount depends on how far it has flown.
class RPCBulletFlamethrowerSetDamage : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletFlamethrowerSetDamage(ZeqBase* bullet = nullptr, int32_t d = 0) : RPC(true, true, false, bullet), damage(d)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<BulletFlamethrower>(packet);
        packet.doVarInt(damage);
    }
    void execute() override { static_cast<BulletFlamethrower*>(target)->damage = damage; }
    int32_t damage;
};

class RPCBulletFluGlopLaunch : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletFluGlopLaunch(ZeqBase* bullet = nullptr, PlayerInfo* who = nullptr, float px = 0.0f, float py = 0.0f,
                           float a = 0.0f, float s = 0.0f)
        : RPC(true, true, false, bullet), owner(who), x(px), y(py), angle(a), speed(s)
    {
    }
    // Reading and writing share this order of fields, so a new field must be added here as well as
    // to the constructor and execute.
    void serialize(Packet& packet) override
    {
        serializeTarget<BulletFluGlop>(packet);
        packet.doPointer(owner);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(angle);
        packet.doFloat16(speed);
    }
    void execute() override { static_cast<BulletFluGlop*>(target)->local_launch(owner, V3(x, y, 0.0f), angle, speed); }
    PlayerInfo* owner;
    float x, y, angle, speed;
};

ZEQ_REGISTER_CLASS(RPCBulletFlamethrowerLaunch, RPC);
ZEQ_REGISTER_CLASS(RPCBulletFlamethrowerSetDamage, RPC);
ZEQ_REGISTER_CLASS(RPCBulletFluGlopLaunch, RPC);

} // namespace flamecalls

using namespace flamecalls;

ZEQ_REGISTER_CLASS(BulletFlamethrower, Bullet);
ZEQ_REGISTER_CLASS(BulletFluGlop, Bullet);

BulletFlamethrower::BulletFlamethrower()
{
    damageKind = DAMAGE_BURN;
    // Only a starting value: tick replaces it through setDamage before the puff strikes anything.
    damage = 1;
}

float BulletFlamethrower::radiusAt(float progress)
{
    // Grows from 16 at the muzzle to 32 at the end, so progress 0.5 gives 24. The clamp holds the
    // radius at 32 if progress runs past 1.
    return 16.0f + 16.0f * std::clamp(progress, 0.0f, 1.0f);
}

int32_t BulletFlamethrower::damageAt(float progress)
{
    // Falls from 700 to 100 as the radius grows, so progress 0.5 gives 400. The cast drops any
    // fraction.
    return static_cast<int32_t>(700.0f - 600.0f * std::clamp(progress, 0.0f, 1.0f));
}

void BulletFlamethrower::launch(PlayerInfo* owner, const V3& at, float angle)
{
    RPCBulletFlamethrowerLaunch(this, owner, at.x, at.y, angle).call();
}

void BulletFlamethrower::local_launch(PlayerInfo* owner, const V3& at, float angle)
{
    setPlayerOwner(owner);
    travelAngle = angle;
    travelDirection = V3(std::cos(angle), std::sin(angle), 0.0f);
    // The current value is set along with the start, so the path already reads as the muzzle
    // before its first tick.
    path.value = path.from = at;
    // At angle 0 a puff launched from (100, 50) ends at (500, 50).
    path.to = V3(at.x + travelDirection.x * REACH, at.y + travelDirection.y * REACH, at.z);
    path.progress = 0.0f;
    position = at;
    updateXform();
}

void BulletFlamethrower::setDamage(int32_t value)
{
    RPCBulletFlamethrowerSetDamage(this, value).call();
}

void BulletFlamethrower::tick(double time, double dt)
{
    // Advancing first makes the radius, position and damage below belong to the same moment of the
    // flight.
    path.tick(time, dt);
    const float r = radiusAt(path.progress);
    position = path.value;
    updateXform();
    // The hit sphere made visible.
    if (zeq && (zeq->debugLevel & 0x100)) {
        if (Skin* circle = findOptionalSkin(u"debugCircle:0")) {
            setSkin(circle);
            // Scales the picture to the hit sphere's diameter: a radius of 24 on a picture 96 wide
            // gives 0.5. The width test prevents a division by zero.
            if (circle->width > 0.0f) setScaleXY(2.0f * r / circle->width);
        }
    }
    auto* role = THEROLE;
    // A client only moves the puff. Its end, the damage and the burning of enemy shots below are
    // left to the server.
    if (role && role->isClient()) return;
    // The rest of the tick still runs, so a puff at the end of its path can make one last damage
    // test and burn shots once more.
    if (path.progress >= 1.0f) bDead = true;
    damageTimer += dt;
    if (damageTimer >= damageInterval) {
        // The timer restarts from zero and drops the excess, so the real interval is rounded up to
        // whole ticks: at 16 ms a tick, the 45 ms interval gives a test each 48 ms. A long tick
        // still makes one test only.
        damageTimer = 0.0;
        const int32_t amount = damageAt(path.progress);
        ZEQ_ASSERT(THEROLE->isServer());
        if (GameControllerView* gc = GameControllerView::current()) {
            // The walk covers the whole list instead of stopping at the first contact, and it does
            // not look at bDead, so a hit that marks the puff dead does not spare the other
            // circles it overlaps.
            for (ZeqBase* entry = gc->enemyCircles.getFirstChild(); entry; entry = static_cast<ZeqBase*>(entry->next)) {
                CollisionCircle* circle = usableCircle(entry);
                if (!circle) continue;
                const float dx = circle->position.x - position.x, dy = circle->position.y - position.y,
                            dz = circle->position.z - position.z;
                // Squared distances avoid a square root. A circle of radius 20 and a puff of
                // radius 24 touch when their centres are less than 44 apart.
                const float reach = circle->radius + r;
                if (dx * dx + dy * dy + dz * dz < reach * reach) {
                    // Must come before hitTarget, or the hit would use the damage left from
                    // construction or from an earlier test.
                    setDamage(amount);
                    hitTarget(circle);
                }
            }
        }
    }
    // Runs each tick, outside the damage timer, so enemy shots cannot slip through between two
    // damage tests.
    if (GameControllerView* gc = GameControllerView::current(); gc && gc->enemyShotLayer) {
        for (ZeqBase* shot = gc->enemyShotLayer->getFirstChild(); shot; shot = static_cast<ZeqBase*>(shot->next)) {
            auto* body = dynamic_cast<GameObject*>(shot);
            if (!body) continue;
            const float dx = body->position.x - position.x, dy = body->position.y - position.y,
                        dz = body->position.z - position.z;
            // Only the shot's centre counts, not its size. Marking it dead leaves it in the list,
            // so the walk can go on to its next entry.
            if (dx * dx + dy * dy + dz * dz < r * r) body->bDead = true;
        }
    }
}

void BulletFlamethrower::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    // The damage timer stays out of the packet because clients return from tick before using it.
    path.netSerializeState(packet);
}

// The random starting phase keeps glops fired together from pulsing in step. It is not sent, so
// peers may show different frames.
BulletFluGlop::BulletFluGlop() : animPhase(gameRandom.getF())
{
    damageKind = DAMAGE_CORN;
    damage = 1000;
    // Without the sheet the frame list stays empty and the animation is skipped, while flight and
    // hits work as before.
    if (Texture* sheet = findOptionalTexture(u"bulletFluGlop")) frames = sheet->skins;
    if (!frames.empty()) setSkin(frames.front());
}

void BulletFluGlop::launch(PlayerInfo* owner, const V3& at, float angle, float launchSpeed)
{
    RPCBulletFluGlopLaunch(this, owner, at.x, at.y, angle, launchSpeed).call();
}

void BulletFluGlop::local_launch(PlayerInfo* owner, const V3& at, float angle, float launchSpeed)
{
    placeAt(owner, at, angle);
    speed = launchSpeed;
}

void BulletFluGlop::tick(double, double dt)
{
    const auto step = static_cast<float>(dt) * speed;
    position = V3(position.x + travelDirection.x * step, position.y + travelDirection.y * step, position.z);
    updateXform();
    auto* role = THEROLE;
    if (!role || !role->isClient()) {
        ZEQ_ASSERT(THEROLE->isServer());
        // The argument true selects enemy circles. The glop reaches 20 units, so a circle of
        // radius 30 is touched when the centres are less than 50 apart.
        CollisionCircle* touched = firstTouchedCircle(true, [this](const CollisionCircle& c) {
            const float dx = c.position.x - position.x, dy = c.position.y - position.y, dz = c.position.z - position.z;
            const float reach = c.radius + 20.0f;
            return dx * dx + dy * dy + dz * dz < reach * reach;
        });
        if (touched) hitTarget(touched);
        removeWhenOutOfView();
    }
    if (!role || !role->isServer()) {
        animPhase = static_cast<float>(std::fmod(static_cast<double>(animPhase) + dt, 1.0));
        // fmod keeps the sign of its input, so a negative step is lifted back into the range from
        // 0 to 1.
        if (animPhase < 0.0f) animPhase += 1.0f;
        if (!frames.empty()) {
            // Folds the one-second phase so the frames run forward and then back. With 4 frames,
            // phases 0.25 and 0.75 both give q 0.25 and frame 2.
            const float q = animPhase < 0.5f ? animPhase : 1.0f - animPhase;
            const auto n = static_cast<int32_t>(frames.size());
            // At phase 0.5 the product equals the frame count, 4 of 4 for example, so the limit
            // keeps the index on the last frame.
            const int32_t index = std::min(n - 1, static_cast<int32_t>(static_cast<float>(n) * q * 2.0f));
            if (pSkin != frames[static_cast<size_t>(index)]) {
                setSkin(frames[static_cast<size_t>(index)]);
                updateXform();
            }
        }
    }
}

void BulletFluGlop::local_hit(CollisionCircle* circle, const V3& point)
{
    Bullet::local_hit(circle, point);
    auto* role = THEROLE;
    if (!role || !role->isClient()) {
        // The burst belongs to the owner, so a glop whose owner is gone makes no shockwave. It is
        // centred on the glop, not on the contact point.
        if (auto* owner = playerOwner.as<PlayerInfo>())
            Shockwave::launch(owner, position, 250.0f, 700, 100, DAMAGE_CORN, 1.0);
    }
    if (!role || !role->isServer()) {
        if (auto* ring = dynamic_cast<Quad*>(findOptionalSkin(u"ringC:0")); ring && ring->texture)
            addLocalEffect(new ExpandingRing(ring, 6, position, 0xff80ff00u, 250.0f, 0.5, 1.0));
        playPositionalSound(static_cast<Sound*>(findOptionalResource(u"bulletFluGlopSound")), position, -0.1f, 0.1f);
    }
}

void BulletFluGlop::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    packet.doFloat16(speed);
}
