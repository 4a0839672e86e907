// The pollen: launch from the shared generator, the glide, sway and sinking, and the hit test
// once it has swollen.
#include "game/projectiles/BulletPollen.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/text/GameRandom.h"
#include "engine/net/NetRole.h"
#include "game/level/CollisionCircle.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pollencalls
{

// Places a drifting ball from the time since its launch instead of adding up steps. local_launch()
// fixes the end points and the sway, tick() advances elapsed and asks placeAt() for position and
// size, and the server alone tests for hits. The sway is drawn inside the launch body from the
// role's shared generator, so peers agree on the path only while they make the same draws in the
// same order.
class RPCBulletPollenLaunch : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletPollenLaunch(ZeqBase* shot = nullptr, float px = 0.0f, float py = 0.0f, float a = 0.0f, float d = 0.0f)
        : RPC(true, true, false, shot), x(px), y(py), angle(a), distance(d)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<BulletPollen>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(angle);
        packet.doFloat16(distance);
    }
    void execute() override { static_cast<BulletPollen*>(target)->local_launch(V3(x, y, 0.0f), angle, distance); }
    float x;
    float y;
    float angle;
    float distance;
};

} // namespace pollencalls

using namespace pollencalls;

ZEQ_REGISTER_CLASS(BulletPollen, Bullet);
ZEQ_REGISTER_CLASS(RPCBulletPollenLaunch, RPC);

namespace
{

constexpr float PI = std::numbers::pi_v<float>;

} // namespace

// Turning runs at up to a quarter turn a second either way. It is drawn locally and not sent,
// which is harmless to the path because placeAt() does not use it.
BulletPollen::BulletPollen() : spin(gameRandom.getF() * PI - PI * 0.5f)
{
    pSkin = findOptionalSkin(u"bulletPollen:0");
    collisionSensitivity = 0.25f;
    rotation.z = gameRandom.getF() * 2.0f * PI;
}

void BulletPollen::launch(const V3& at, float angle, float distance)
{
    RPCBulletPollenLaunch(this, at.x, at.y, angle, distance).call();
}

void BulletPollen::local_launch(const V3& at, float angle, float distance)
{
    start = at;
    end = V3(at.x + distance * std::cos(angle), at.y + distance * std::sin(angle), at.z);
    duration = 1.0;
    // The frequency is drawn before the phase, and that order must be the same on every peer.
    // Without a role the sway falls back to frequency 2 and phase 0.
    swayFrequency = 2.0 + (THEROLE ? THEROLE->netRandom.getF(2.0f) : 0.0f);
    swayPhase = THEROLE ? THEROLE->netRandom.getF(2.0f * PI) : 0.0f;
}

// Example for a launch from (0, 0) to (100, 0) with duration 1: at 0.5 s the ease is 0.75 and the
// swelling 0.5, so x is 75 plus or minus at most 8 and y is -32. A duration of zero counts as
// fully swollen, which avoids the division.
V3 BulletPollen::placeAt(double time, float* swelling) const
{
    const double s = std::clamp(time, 0.0, 1.0);
    const double ease = 1.0 - (1.0 - s) * (1.0 - s);
    const double g = duration > 0.0 ? std::clamp(time / duration, 0.0, 1.0) : 1.0;
    if (swelling) *swelling = static_cast<float>(g);
    // Sway and sinking use the unclamped time, so the ball keeps swinging and falling at 64 units
    // a second after the glide has ended.
    const double sway = 16.0 * g * std::cos(swayFrequency * time + swayPhase);
    return V3(static_cast<float>(start.x + (end.x - start.x) * ease + sway),
              static_cast<float>(start.y + (end.y - start.y) * ease - 64.0 * time),
              static_cast<float>(start.z + (end.z - start.z) * ease));
}

void BulletPollen::tick(double time, double dt)
{
    elapsed += dt;
    float g = 0.0f;
    position = placeAt(elapsed, &g);
    rotation.z += spin * static_cast<float>(dt);
    scale = V3(g, g, 1.0f);
    updateXform();
    if (ServerScope scope; scope.runs()) {
        removeWhenOutOfView();
        if (elapsed > duration) {
            // Only part of the picture counts: with a sensitivity of 0.25, a bounds radius of 40
            // adds 10.
            const float extra = collisionSensitivity * boundsRadius;
            auto touches = [&](const CollisionCircle& c) { return c.sweepHitsPoint(position, extra); };
            if (CollisionCircle* circle = firstTouchedCircle(false, touches)) {
                hitTarget(circle);
                bDead = true;
            }
        }
        if (bDead) return;
    }
    GameObject::tick(time, dt);
}

void BulletPollen::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    packet.doFloat16(start.x);
    packet.doFloat16(start.y);
    // z does not travel, so it is zeroed when writing as well as reading, and both sides compute
    // the same depth.
    start.z = 0.0f;
    packet.doFloat16(end.x);
    packet.doFloat16(end.y);
    end.z = 0.0f;
    packet.doHalfDouble(duration);
    packet.doHalfDouble(swayFrequency);
    packet.doHalfDouble(swayPhase);
    // Sending elapsed lets a joining peer take up the path at its current point, already at the
    // right size.
    packet.doHalfDouble(elapsed);
}
