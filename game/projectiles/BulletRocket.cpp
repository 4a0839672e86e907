// The rocket: flight, animation, exhaust and the explosion.
#include "game/projectiles/BulletRocket.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/images/Quad.h"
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
#include <numbers>

namespace rocketcalls
{

// Runs a rocket from its launch call to its explosion. Every peer moves its copy in tick(); the
// server tests for hits and removes the rocket out of view, while drawing peers advance the
// animation and keep the exhaust at the tail. local_hit() does the rest of the work: it clears the
// enemy shots, has the server launch a shockwave for the owner, and shows rings, camera shake and
// sound on drawing peers.
class RPCBulletRocketLaunch : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletRocketLaunch(ZeqBase* bullet = nullptr, PlayerInfo* who = nullptr, const V3& at = V3(), float a = 0.0f,
                          float s = 0.0f)
        : RPC(true, true, false, bullet), owner(who), x(at.x), y(at.y), z(at.z), angle(a), speed(s)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<BulletRocket>(packet);
        packet.doPointer(owner);
        packet.doFloat16(x);
        packet.doFloat16(y);
        // z is not in the packet: the reader sets 0, and the writer's own value stays as it was.
        if (packet.isReading()) z = 0.0f;
        packet.doFloat16(angle);
        packet.doFloat16(speed);
    }
    void execute() override { static_cast<BulletRocket*>(target)->local_launch(owner, V3(x, y, z), angle, speed); }
    PlayerInfo* owner;
    float x, y, z, angle, speed;
};

KZ5_DECLARE_BULLET_HIT_CALL(RPCBulletRocketHit);

ZEQ_REGISTER_CLASS(RPCBulletRocketLaunch, RPC);
ZEQ_REGISTER_CLASS(RPCBulletRocketHit, RPC);

} // namespace rocketcalls

using namespace rocketcalls;

ZEQ_REGISTER_CLASS(BulletRocket, Bullet);

// A random starting phase keeps rockets from animating in step. It is local, since it affects only
// the picture.
BulletRocket::BulletRocket() : animationPhase(gameRandom.getF())
{
    damage = 5000;
    damageKind = DAMAGE_BURN;
    // If the sheet is missing, frames stays empty and tick() leaves the skin alone.
    if (Texture* sheet = findOptionalTexture(u"satelliteRocket")) frames = sheet->skins;
    if (!frames.empty()) setSkin(frames.front());
    exhaust.spreadWidth = 16.0f;
    exhaust.speed = 256.0f;
    exhaust.colour = 0xffff4000u;
}

void BulletRocket::launch(PlayerInfo* owner, const V3& at, float angle, float launchSpeed)
{
    RPCBulletRocketLaunch(this, owner, at, angle, launchSpeed).call();
}

void BulletRocket::local_launch(PlayerInfo* owner, const V3& at, float angle, float launchSpeed)
{
    placeAt(owner, at, angle);
    speed = launchSpeed;
}

void BulletRocket::tick(double time, double dt)
{
    const float step = speed * static_cast<float>(dt);
    position = V3(position.x + travelDirection.x * step, position.y + travelDirection.y * step, position.z);
    updateXform();
    if (ServerScope scope; scope.runs()) {
        ZEQ_ASSERT(THEROLE->isServer());
        CollisionCircle* touched = firstTouchedCircle(true, [this](const CollisionCircle& c) {
            const float dx = position.x - c.position.x, dy = position.y - c.position.y, dz = position.z - c.position.z;
            // The rocket counts as a circle of radius 20: against one of radius 30 it hits when
            // the centres are less than 50 apart. Comparing squares avoids a root.
            const float reach = c.radius + 20.0f;
            return dx * dx + dy * dy + dz * dz < reach * reach;
        });
        // The hit is tested before the view check, so a rocket can still strike in the tick in
        // which it leaves the view.
        if (touched) hitTarget(touched);
        if (!updateVisibility()) {
            bDead = true;
            return;
        }
    }
    if (ClientScope scope; scope.runs()) {
        // The phase runs through four cycles a second and wraps into 0 to 1. fmod keeps the sign
        // of its input, so a negative result is lifted by 1.
        animationPhase = static_cast<float>(std::fmod(static_cast<double>(animationPhase) + 4.0 * dt, 1.0));
        if (animationPhase < 0.0f) animationPhase += 1.0f;
        if (!frames.empty()) {
            const auto n = static_cast<int32_t>(frames.size());
            // With 8 frames a phase of 0.3 gives 2.4 and so frame 2. The cap matters when rounding
            // to float turns a phase just below 1 into exactly 1, which would index past the last
            // frame.
            const int32_t index = std::min(n - 1, static_cast<int32_t>(static_cast<float>(n) * animationPhase));
            if (pSkin != frames[static_cast<size_t>(index)]) {
                setSkin(frames[static_cast<size_t>(index)]);
                updateXform();
            }
        }
        // The tail lies 20 units behind the centre in the rocket's own space, so the transform
        // must be current here. Half a turn added to the heading makes the exhaust stream
        // backwards.
        const V3 tail = local2world(V3(-20.0f, 0.0f, 0.0f));
        exhaust.emitterX = tail.x;
        exhaust.emitterY = tail.y;
        exhaust.direction = travelAngle + std::numbers::pi_v<float>;
        exhaust.tick(time, dt);
    }
}

void BulletRocket::render()
{
    // The exhaust is drawn first so that the rocket lies over it.
    exhaust.render();
    Bullet::render();
}

void BulletRocket::local_hit(CollisionCircle* circle, const V3& point)
{
    Bullet::local_hit(circle, point);
    GameControllerView* view = GameControllerView::current();
    if (view && view->enemyShotLayer) view->enemyShotLayer->netDeleteChildren();
    if (ServerScope scope; scope.runs()) {
        // Without an owner that is a PlayerInfo no shockwave is launched, though the rings, shake
        // and sound below do not depend on it.
        if (auto* owner = playerOwner.as<PlayerInfo>())
            Shockwave::launch(owner, position, 1000.0f, 1000, 100, static_cast<int32_t>(DAMAGE_BURN), 0.5);
    }
    if (ClientScope scope; scope.runs()) {
        // The rings need a textured quad; a skin that is missing or of another type leaves them
        // out and the rest of the explosion still plays.
        if (auto* ring = dynamic_cast<Quad*>(findOptionalSkin(u"ringC:0")); ring && ring->texture) {
            const std::pair<uint32_t, double> rings[3] = {
                {0xffffff00u, 0.5}, {0xffff8000u, 0.375}, {0xffff0000u, 0.25}};
            for (const auto& [colour, rate] : rings)
                addLocalEffect(new ExpandingRing(ring, 6, position, colour, 1000.0f, 0.5, rate));
        }
        // The view may be null or not a GameController; either way the cast gives null and the
        // shake is skipped.
        if (auto* gc = dynamic_cast<GameController*>(view)) gc->local_shakeCamera(0.1f, 1.5f);
        playPositionalSound(static_cast<Sound*>(findOptionalResource(u"explosionMissile")), position, 0.0f, 0.25f);
    }
}

void BulletRocket::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    // The speed is set by the launch and never changes in tick(), so a joining peer needs just
    // this value to fly the rocket on as fast.
    packet.doFloat16(speed);
}
