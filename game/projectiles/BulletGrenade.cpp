// The grenade: the shared throw, gravity, bounces inside the visible area and the explosion.
#include "game/projectiles/BulletGrenade.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/audio/Sound.h"
#include "engine/net/NetRole.h"
#include "game/effects/SmokeEffects.h"
#include "game/effects/SparkEffects.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/projectiles/EnemyShot.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace grenadecalls
{

// A point (and for the bounce a velocity) in x and y; z is 0 on arrival.
class RPCBulletGrenadeCall : public RPC
{
public:
    // Launch and explosion pass a zero velocity here and leave it out of their packets, so vx and
    // vy carry meaning for the bounce alone.
    RPCBulletGrenadeCall(ZeqBase* shot, const V3& p, const V3& v)
        : RPC(true, true, false, shot), x(p.x), y(p.y), vx(v.x), vy(v.y)
    {
    }
    float x;
    float y;
    float vx;
    float vy;
};

class RPCBulletGrenadeLaunch : public RPCBulletGrenadeCall
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletGrenadeLaunch(ZeqBase* shot = nullptr, const V3& p = V3()) : RPCBulletGrenadeCall(shot, p, V3()) {}
    // The starting velocity is not sent, because local_launch draws it from netRandom on the
    // receiving peer.
    void serialize(Packet& packet) override
    {
        serializeTarget<BulletGrenade>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
    }
    void execute() override { static_cast<BulletGrenade*>(target)->local_launch(V3(x, y, 0.0f)); }
};

class RPCBulletGrenadeBounce : public RPCBulletGrenadeCall
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletGrenadeBounce(ZeqBase* shot = nullptr, const V3& p = V3(), const V3& v = V3())
        : RPCBulletGrenadeCall(shot, p, v)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<BulletGrenade>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(vx);
        packet.doFloat16(vy);
    }
    void execute() override { static_cast<BulletGrenade*>(target)->local_bounce(V3(x, y, 0.0f), V3(vx, vy, 0.0f)); }
};

class RPCBulletGrenadeExplode : public RPCBulletGrenadeCall
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletGrenadeExplode(ZeqBase* shot = nullptr, const V3& p = V3()) : RPCBulletGrenadeCall(shot, p, V3()) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<BulletGrenade>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
    }
    void execute() override { static_cast<BulletGrenade*>(target)->local_explode(V3(x, y, 0.0f)); }
};

} // namespace grenadecalls

using namespace grenadecalls;

ZEQ_REGISTER_CLASS(BulletGrenade, Bullet);
ZEQ_REGISTER_CLASS(RPCBulletGrenadeLaunch, RPC);
ZEQ_REGISTER_CLASS(RPCBulletGrenadeBounce, RPC);
ZEQ_REGISTER_CLASS(RPCBulletGrenadeExplode, RPC);

namespace
{

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

Sound* namedSound(const UString& name)
{
    // Gives null when the name is missing or belongs to something other than a sound.
    return dynamic_cast<Sound*>(findOptionalResource(name));
}

} // namespace

// Spin may turn either way, up to two full turns per second before counting one direction: a draw
// of 0.75 gives 3 pi - 2 pi, or half a turn per second. It comes from gameRandom, so the draw
// leaves the netRandom sequence untouched.
BulletGrenade::BulletGrenade() : spin(gameRandom.getF() * 2.0f * TWO_PI - TWO_PI), spinAngle(gameRandom.getF() * TWO_PI)
{
    pSkin = findOptionalSkin(u"specialForcesLimbs:3");
}

void BulletGrenade::launch(const V3& at)
{
    RPCBulletGrenadeLaunch(this, at).call();
}

void BulletGrenade::local_launch(const V3& at)
{
    setPlayerOwner(nullptr);
    // Angles from 0 to pi give an upward or level throw, since y grows upwards here. Peers agree
    // on the throw only if they make the same netRandom draws in the same order, so the angle must
    // stay ahead of the speed and no draw may be added on one side alone.
    const float angle = THEROLE ? THEROLE->netRandom.getF(std::numbers::pi_v<float>) : 0.0f;
    // The speed lies between 100 and 300 units per second.
    const float speed = 100.0f + (THEROLE ? THEROLE->netRandom.getF(200.0f) : 0.0f);
    position = at;
    updateXform();
    velocity = V3(std::cos(angle) * speed, std::sin(angle) * speed, 0.0f);
}

void BulletGrenade::bounce(const V3& at, const V3& newVelocity)
{
    RPCBulletGrenadeBounce(this, at, newVelocity).call();
}

float BulletGrenade::bouncePitch(const V3& v)
{
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Slower bounces sound lower: a speed of 300 or more gives 0, 150 gives -0.25 and a standstill
    // -0.5.
    return -0.5f * std::clamp(1.0f - speed / 300.0f, 0.0f, 1.0f);
}

float BulletGrenade::floorOf(float bottom, float pixelScale)
{
    // The floor lies above the bottom edge by a margin that grows with the pixel scale: a scale of
    // 1 raises it by 25 units.
    return bottom + 12.5f * (1.0f + pixelScale);
}

void BulletGrenade::local_bounce(const V3& at, const V3& newVelocity)
{
    // Both position and velocity are replaced by the values sent, so any drift since the last call
    // ends at each bounce.
    position = at;
    updateXform();
    velocity = newVelocity;
    const float pitch = bouncePitch(velocity);
    playPositionalSound(namedSound(u"grenadeBounce"), position, pitch, pitch);
}

void BulletGrenade::explode(const V3& at)
{
    RPCBulletGrenadeExplode(this, at).call();
}

void BulletGrenade::local_explode(const V3& at)
{
    if (ServerScope scope; scope.runs()) {
        ZEQ_ASSERT_TEXT(!THEROLE || THEROLE->isServer(), "THEROLE->isServer()");
        // The blast reaches further than a direct touch needs to, but firstTouchedCircle yields
        // one circle, so a single target takes the damage.
        auto touches = [&](const CollisionCircle& c) { return c.sweepHitsPoint(at, BLAST_RADIUS); };
        if (CollisionCircle* circle = firstTouchedCircle(false, touches)) hitTarget(circle);
        // Set on the server only. tick reads this flag right after explode to hold back a bounce
        // or a second blast.
        bDead = true;
    }
    if (ClientScope scope; scope.runs()) {
        // Detail level 0 leaves out the sparks but keeps the smoke and the sound.
        if (gameDetailLevel() >= 1) {
            if (Skin* spark = findOptionalSkin(u"sparkB:1"))
                addLocalEffect(
                    new SparkStreakEffect(spark, 10, position, 0.0f, TWO_PI, 50.0f, 300.0f, 0.5f, 1.0f, 4.0));
        }
        // The smoke's pictures are fatal when missing; content without them shows no smoke.
        if (findOptionalResource(u"smoke") && findOptionalResource(u"explosion"))
            addLocalEffect(new SmokeExplosionEffect(10, at, 10.0f, 100.0f, 0.0f, TWO_PI, 1.0f, 2.0f, 0x80800000u,
                                                    0xffff0000u, 0x80ffff00u, nullptr, nullptr, nullptr, 0.75, 1.5));
        playPositionalSound(namedSound(u"explosionMedium"), position, 0.0f, 0.0f);
    }
}

void BulletGrenade::tick(double time, double dt)
{
    const float step = static_cast<float>(dt);
    GameObject::tick(time, dt);
    spinAngle += spin * step;
    // Velocity is advanced before position, so the move below already includes this tick's
    // gravity. Swapping the two would change the arc.
    velocity = enemyshot::advance(velocity, acceleration, step);
    position = enemyshot::advance(position, velocity, step);
    rotation = V3(0.0f, 0.0f, spinAngle);
    updateXform();

    GameControllerView* gc = GameControllerView::current();
    // Without a controller there is no visible area, so neither the bounces nor the contact test
    // run.
    if (ServerScope scope; scope.runs() && gc) {
        const FloatRect& area = gc->visibleArea;
        bool bBounced = false;
        // The velocity test matters as much as the position: a grenade still outside but already
        // heading back must not be turned round again. The walls reverse x without slowing it.
        if (position.x < area.left && velocity.x < 0.0f) {
            velocity.x = std::fabs(velocity.x);
            bBounced = true;
        } else if (position.x > area.right && velocity.x > 0.0f) {
            velocity.x = -std::fabs(velocity.x);
            bBounced = true;
        }
        const float floor = floorOf(area.bottom, gc->pixelScale);
        if (position.y < floor && velocity.y < 0.0f) {
            velocity.y = std::fabs(velocity.y);
            // The floor takes half the speed in each direction: landing with y at -300 and x at 80
            // leaves 150 and 40.
            velocity = V3(velocity.x * 0.5f, velocity.y * 0.5f, velocity.z * 0.5f);
            // Compares the speed after halving, so a grenade must land at no less than twice
            // MIN_BOUNCE_SPEED to bounce on.
            if (velocity.y < MIN_BOUNCE_SPEED) explode(position);
            bBounced = true;
        }
        // One call covers a wall and the floor met in the same tick, carrying the final velocity.
        // After an explosion no bounce is sent.
        if (bBounced && !bDead) bounce(position, velocity);
        // An exploded grenade is done: a second blast in the same tick would hit twice.
        if (!bDead) {
            // Touching within 10 units only sets off the explosion. The damage is dealt in
            // local_explode, which runs its own search with the blast radius.
            auto touches = [&](const CollisionCircle& c) { return c.sweepHitsPoint(position, 10.0f); };
            if (firstTouchedCircle(false, touches)) explode(position);
        }
    }
}

void BulletGrenade::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    packet.doFloat16(velocity.x);
    packet.doFloat16(velocity.y);
    // Cleared instead of sent, so sender and receiver both continue with a flat velocity.
    velocity.z = 0.0f;
}
