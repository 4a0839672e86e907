// The torpedo: launch, flight, the swept point test, the propeller and the bubble trail.
#include "game/projectiles/BulletTorpedo.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/images/Texture.h"
#include "game/effects/AirBubble.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/projectiles/EnemyShot.h"

#include <numbers>

namespace torpedocalls
{

// Launches and flies a torpedo. The launch method packs point, angle and speed into a call whose
// execute runs local_launch on the target; from then on tick moves the shot along its travel
// direction. Within a tick the server part tests for hits first, and the client part then turns
// the propeller and lets out bubbles. Hull and propeller share one sheet, divided by frame index.
class RPCBulletTorpedoLaunch : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletTorpedoLaunch(ZeqBase* shot = nullptr, float px = 0.0f, float py = 0.0f, float a = 0.0f, float s = 0.0f)
        : RPC(true, true, false, shot), x(px), y(py), angle(a), speed(s)
    {
    }
    void serialize(Packet& packet) override
    {
        // Reading and writing go through this one method, so the order of the fields is the wire
        // format. No z is carried; execute launches at z = 0.
        serializeTarget<BulletTorpedo>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(angle);
        packet.doFloat16(speed);
    }
    void execute() override { static_cast<BulletTorpedo*>(target)->local_launch(V3(x, y, 0.0f), angle, speed); }
    float x;
    float y;
    float angle;
    float speed;
};

} // namespace torpedocalls

using namespace torpedocalls;

ZEQ_REGISTER_CLASS(BulletTorpedo, Bullet);
ZEQ_REGISTER_CLASS(RPCBulletTorpedoLaunch, RPC);

BulletTorpedo::BulletTorpedo() : frames(enemyshot::sheet(u"torpedo")), animPhase(gameRandom.getF())
{
    // With five frames the hull is index 4. A missing or empty sheet counts as 0 and leaves the
    // skin unset.
    const int32_t n = enemyshot::frameCount(frames);
    if (n > 0) pSkin = frames->skins[static_cast<size_t>(n - 1)];
}

void BulletTorpedo::launch(const V3& at, float angle, float launchSpeed)
{
    RPCBulletTorpedoLaunch(this, at.x, at.y, angle, launchSpeed).call();
}

void BulletTorpedo::local_launch(const V3& at, float angle, float launchSpeed)
{
    enemyshot::aim(*this, at, angle, true);
    speed = launchSpeed;
}

void BulletTorpedo::tick(double time, double dt)
{
    // The move comes before the hit test, which therefore works with this tick's new position.
    position = enemyshot::advance(position, travelDirection, speed * static_cast<float>(dt));
    updateXform();
    if (ServerScope scope; scope.runs()) {
        auto touches = [&](const CollisionCircle& c) { return c.sweepHitsPoint(position, 8.0f); };
        if (CollisionCircle* circle = firstTouchedCircle(false, touches)) hitTarget(circle);
        removeWhenOutOfView();
        // A dead shot leaves here, skipping the client part and the base tick as well.
        if (bDead) return;
    }
    if (ClientScope scope; scope.runs()) {
        // The phase gains 8 per unit of dt: with dt 0.05 it grows by 0.4, so 0.8 wraps to 0.2.
        animPhase = enemyshot::wrapPhase(animPhase + 8.0f * static_cast<float>(dt));
        // A sheet of one frame has no propeller picture: the hull flies alone.
        const int32_t n = enemyshot::frameCount(frames);
        // The clamp to n - 2 keeps the hull frame out of the propeller's turn: with n = 5 and
        // phase 0.9 the index is 4, cut to 3. For n = 1 the limit would be -1, which frameAt takes
        // as no limit.
        Skin* blade = n >= 2 ? enemyshot::frameAt(frames, animPhase, n - 2) : nullptr;
        if (blade != propeller.pSkin) {
            propeller.pSkin = blade;
            propeller.updateXform();
        }
        propeller.setPostMatrix(xform);
        if (gameDetailLevel() >= 1) {
            bubbleTimer += dt;
            GameControllerView* gc = GameControllerView::current();
            if (bubbleTimer >= bubbleInterval) {
                // Restarting from zero drops any overshoot, so a long tick still yields a single
                // bubble.
                bubbleTimer = 0.0;
                const float r1 = gameRandom.getF();
                const float r2 = gameRandom.getF();
                // Adding pi to the travel angle gives the direction opposite to the flight.
                auto* bubble = new AirBubble(propeller.boundsCenter, 1.0f + 3.0f * r2, 0xffffffffu, 0.5 + r1, 5.0f,
                                             travelAngle + std::numbers::pi_v<float>);
                // Without a controller or its low effect layer nothing would take the bubble, so
                // it is deleted here.
                if (gc && gc->lowEffectLayer)
                    gc->lowEffectLayer->addChild(bubble);
                else
                    delete bubble;
                // Each bubble draws a new wait: a random value of 0.5 gives 0.105.
                bubbleInterval = 0.01 + 0.19 * gameRandom.getF();
            }
        }
    }
    GameObject::tick(time, dt);
}

void BulletTorpedo::render()
{
    GameObject::render();
    if (propeller.pSkin) propeller.render();
}

void BulletTorpedo::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    // The speed is part of the state because tick multiplies by it; at its default of 0 the shot
    // would stand still.
    packet.doFloat16(speed);
}
