// The uzi emitter's scattered ray, hit, tracer and spark.
#include "game/player/weapons/emitters/OutletUzi.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/object/StateBase.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRole.h"
#include "game/effects/SparkEffects.h"
#include "game/effects/WeaponBeams.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/player/weapons/Weapon.h"
#include "game/session/GameController.h"
#include "game/session/GameHelpers.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>
#include <numbers>

// Fires an instant ray scattered at random around the emitter's angle and shows it as a tracer.
// The attach call sets owner, mount, offset and spread, and tick follows the ship's heading as the
// laser does. In server_onFire the server draws the random deviation, picks the nearest enemy
// circle and applies the hit. It then sends both ends of the ray, so the drawing peers show the
// same line without drawing random numbers of their own.
ZEQ_REGISTER_CLASS(OutletUzi, Outlet);
ZEQ_REGISTER_CLASS(RPCOutletUziAttach, RPC);
ZEQ_REGISTER_CLASS(RPCOutletUziShowTracer, RPC);

void RPCOutletUziAttach::serialize(Packet& packet)
{
    serializeTarget<OutletUzi>(packet);
    packet.doPointer(owner);
    packet.doFloat16(x);
    packet.doFloat16(y);
    packet.doFloat16(angleOffset);
    packet.doFloat16(spread);
}

void RPCOutletUziAttach::execute()
{
    static_cast<OutletUzi*>(target)->local_attach(owner, V3(x, y, 0.0f), angleOffset, spread);
}

void RPCOutletUziShowTracer::serialize(Packet& packet)
{
    serializeTarget<OutletUzi>(packet);
    // Both ends travel because a receiver could not rebuild the random deviation from the
    // emitter's angle.
    packet.doFloat16(x1);
    packet.doFloat16(y1);
    packet.doFloat16(x2);
    packet.doFloat16(y2);
}

void RPCOutletUziShowTracer::execute()
{
    static_cast<OutletUzi*>(target)->local_showTracer(V3(x1, y1, 0.0f), V3(x2, y2, 0.0f));
}

OutletUzi::OutletUzi()
{
    damageKind = DAMAGE_PIERCE;
    damage = 80;
}

void OutletUzi::attach(PlayerInfo* owner, const V3& mount, float offset, float cone)
{
    RPCOutletUziAttach(this, owner, mount, offset, cone).call();
}

void OutletUzi::local_attach(PlayerInfo* owner, const V3& mount, float offset, float cone)
{
    // Must precede the heading below, which is taken from the owner's ship.
    Bullet::setPlayerOwner(owner);
    position = mount;
    updateXform();
    angleOffset = offset;
    travelAngle = shipHeading(ownerShip()) + angleOffset;
    travelDirection = V3(std::cos(travelAngle), std::sin(travelAngle), 0.0f);
    // The full width of the cone in radians; server_onFire uses half of it to each side.
    spread = cone;
}

void OutletUzi::tick(double time, double dt)
{
    // Calls ZeqBase directly, leaving out tick code of the classes between.
    ZeqBase::tick(time, dt);
    travelAngle = shipHeading(ownerShip()) + angleOffset;
    travelDirection = V3(std::cos(travelAngle), std::sin(travelAngle), 0.0f);
}

void OutletUzi::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    // Offset and spread are the values set at attach that cannot be worked out again from the
    // ship; the travel angle can, and is left out.
    packet.doFloat16(angleOffset);
    packet.doFloat16(spread);
}

float OutletUzi::reach()
{
    const int32_t w2 = gameScreenWidth() / 2;
    const int32_t h2 = (zeq && zeq->pZeqGraphics ? zeq->pZeqGraphics->screenHeight : 480) / 2;
    GameController* gc = GameController::current();
    const float zoom = gc ? gc->zoom : 1.0f;
    // At 640 by 480 and zoom 1 this is 640 + 480 = 1120, more than the view's diagonal of 800.
    // Width plus height is never shorter than the diagonal, so a ray from inside the view gets out
    // of it at any angle.
    return (static_cast<float>(w2) * zoom - static_cast<float>(-w2) * zoom) +
           (static_cast<float>(h2) * zoom - static_cast<float>(-h2) * zoom);
}

void OutletUzi::showTracer(const V3& start, const V3& end)
{
    RPCOutletUziShowTracer(this, start, end).call();
}

void OutletUzi::server_onFire()
{
    const float reachLength = reach();
    const float r1 = gameRandom.getF();
    const V3 origin = muzzle();
    // The lowest bit of a second draw picks the side, so the size of the deviation and its
    // direction are independent draws.
    const float sign = (gameRandom.next() & 1u) ? 1.0f : -1.0f;
    // Squaring r1 pulls shots towards the middle. With a spread of 0.4, an r1 of 0.5 deviates by
    // 0.2 * 0.25 = 0.05 radians, while an r1 of 1 would reach the full 0.2.
    const float angle = travelAngle + sign * (spread * 0.5f) * r1 * r1;
    ZEQ_ASSERT_TEXT(!THEROLE || THEROLE->isServer(), "THEROLE->isServer()");
    float best = reachLength;
    CollisionCircle* chosen = nullptr;
    if (GameControllerView* gc = GameControllerView::current()) {
        for (ChildIterator it(&gc->enemyCircles); !it.bDone; it.next()) {
            CollisionCircle* circle = usableCircle(it.get<ZeqBase>());
            float distance = 0.0f;
            // A width of 0 gives the ray no band of its own, unlike the laser's, and the null
            // leaves out the impact angle. Passing best as the length limits each test to the
            // nearest contact so far.
            if (!circle || !circle->hitByRay(origin, angle, best, 0.0f, false, &distance, nullptr)) continue;
            if (distance < best) {
                chosen = circle;
                best = distance;
            }
        }
    }
    // Serves hit and miss alike: without a contact best is still the full reach, so the tracer
    // runs to the ray's far end.
    const V3 end(origin.x + best * std::cos(angle), origin.y + best * std::sin(angle), origin.z);
    // Damage needs a circle, but the tracer and the shot count below follow every shot.
    if (chosen) hit(chosen, end);
    showTracer(origin, end);
    countShot();
}

void OutletUzi::local_showTracer(const V3& start, const V3& end)
{
    ClientScope scope;
    if (!scope.runs()) return;
    GameControllerView* gc = GameControllerView::current();
    auto* tracer = new UziTracer(start, end);
    if (gc && gc->playerFlashLayer) {
        gc->playerFlashLayer->addChild(tracer);
    } else {
        // The tracer was created before the layer was known, so it is freed here when there is
        // none to own it.
        delete tracer;
    }
    // Checked after the tracer is added, so low detail drops the spark and keeps the tracer.
    if (gameDetailLevel() < 1) return;
    Skin* spark = findOptionalSkin(u"sparkB:0");
    // The skin is optional; without it the shot simply has no spark.
    if (!spark) return;
    // Start minus end points back towards the muzzle: a shot from (0, 0) to (100, 0) gives pi, so
    // the spark faces against the flight. addLocalEffect takes the effect over, and frees it if
    // there is no layer.
    addLocalEffect(new SparkStreakEffect(spark, 1, end, std::atan2(start.y - end.y, start.x - end.x),
                                         std::numbers::pi_v<float>, 50.0f, 100.0f, 0.5f, 1.0f, 8.0));
}

void addUziOutlet(Weapon* weapon, OutletUzi* outlet, const V3& mount, float angleOffset, float spread)
{
    // The outlet is registered before it becomes the target of the attach call, and joins the
    // weapon once it is fully set up.
    if (auto* role = THEROLE) role->registerObject(outlet, 0);
    outlet->attach(weapon->playerOwner.as<PlayerInfo>(), mount, angleOffset, spread);
    outlet->netCallPostReplicate();
    outlet->netCallPostReplicateTree();
    weapon->netAddChild(outlet);
}
