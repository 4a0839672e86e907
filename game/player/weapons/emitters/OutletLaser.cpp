// The laser emitters' ray, hit and flash.
#include "game/player/weapons/emitters/OutletLaser.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/object/StateBase.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRole.h"
#include "game/effects/WeaponBeams.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/player/weapons/Weapon.h"
#include "game/session/GameController.h"

#include <cmath>
#include <numbers>

// Turns each shot into an instant ray instead of a moving projectile. addLaserOutlet sets an
// emitter up through the attach call, tick keeps its angle tied to the owner ship's heading, and
// server_onFire tests the enemy circles along that angle. A contact goes through Bullet's hit
// path, and the result travels as a show-beam call from which drawing peers build a flash at their
// own muzzle. The stored angleOffset is the source of the aim; travelAngle and travelDirection are
// derived from it again at each tick.
ZEQ_REGISTER_CLASS(OutletLaser, Outlet);
ZEQ_REGISTER_CLASS(OutletLaser1, OutletLaser);
ZEQ_REGISTER_CLASS(OutletLaser2, OutletLaser);
ZEQ_REGISTER_CLASS(OutletLaser3, OutletLaser);
ZEQ_REGISTER_CLASS(RPCOutletLaserAttach, RPC);
ZEQ_REGISTER_CLASS(RPCOutletLaserShowBeam, RPC);

namespace
{

// Runs in the bodies of the derived constructors, after OutletLaser's own, so these values replace
// the base damage of 100 and the default width.
void setStrength(OutletLaser& outlet, int32_t damage, int32_t level, float width)
{
    outlet.damage = damage;
    outlet.level = level;
    outlet.width = width;
}

} // namespace

float shipHeading(const GameObject* ship)
{
    return ship ? ship->travelAngle : 0.0f;
}

void RPCOutletLaserAttach::serialize(Packet& packet)
{
    // The same routine serves sending and receiving, so the order of the fields is the wire format
    // and both ends must agree on it.
    serializeTarget<OutletLaser>(packet);
    packet.doPointer(owner);
    packet.doFloat16(x);
    packet.doFloat16(y);
    packet.doFloat16(angleOffset);
}

void RPCOutletLaserAttach::execute()
{
    static_cast<OutletLaser*>(target)->local_attach(owner, V3(x, y, 0.0f), angleOffset);
}

void RPCOutletLaserShowBeam::serialize(Packet& packet)
{
    serializeTarget<OutletLaser>(packet);
    packet.doBool(hit);
    packet.doFloat16(length);
    packet.doFloat16(angle);
}

void RPCOutletLaserShowBeam::execute()
{
    static_cast<OutletLaser*>(target)->local_showBeam(hit, length, angle);
}

OutletLaser::OutletLaser()
{
    damageKind = DAMAGE_BURN;
    damage = 100;
}

OutletLaser1::OutletLaser1()
{
    setStrength(*this, 200, 1, 6.0f);
}

OutletLaser2::OutletLaser2()
{
    setStrength(*this, 300, 2, 8.0f);
}

OutletLaser3::OutletLaser3()
{
    setStrength(*this, 400, 3, 10.0f);
}

// Changes nothing here itself; the fields are set in local_attach when the call executes.
void OutletLaser::attach(PlayerInfo* owner, const V3& mount, float offset)
{
    RPCOutletLaserAttach(this, owner, mount, offset).call();
}

void OutletLaser::local_attach(PlayerInfo* owner, const V3& mount, float offset)
{
    // The owner comes first because the heading below is read from the owner's ship.
    Bullet::setPlayerOwner(owner);
    position = mount;
    updateXform();
    angleOffset = offset;
    // Set here as well as in tick, so that the emitter has a valid angle before its first tick. A
    // heading of 0.5 with an offset of -0.1 gives 0.4 radians.
    travelAngle = shipHeading(ownerShip()) + angleOffset;
    travelDirection = V3(std::cos(travelAngle), std::sin(travelAngle), 0.0f);
}

void OutletLaser::tick(double time, double dt)
{
    // Goes straight to ZeqBase, so tick code in the classes between is bypassed.
    ZeqBase::tick(time, dt);
    travelAngle = shipHeading(ownerShip()) + angleOffset;
    travelDirection = V3(std::cos(travelAngle), std::sin(travelAngle), 0.0f);
}

void OutletLaser::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    // The offset is enough to restore the aim, since the next tick rebuilds angle and direction
    // from it.
    packet.doFloat16(angleOffset);
}

float OutletLaser::reach()
{
    // The height is halved as an integer, so an odd height loses one unit: 481 gives 240 and a
    // reach of 480 at zoom 1. At zoom 1.5 a height of 480 gives 720.
    const int32_t h2 = (zeq && zeq->pZeqGraphics ? zeq->pZeqGraphics->screenHeight : 480) / 2;
    GameController* gc = GameController::current();
    const float zoom = gc ? gc->zoom : 1.0f;
    return static_cast<float>(h2) * zoom - static_cast<float>(-h2) * zoom;
}

void OutletLaser::showBeam(bool bHit, float length, float angle)
{
    RPCOutletLaserShowBeam(this, bHit, length, angle).call();
}

void OutletLaser::server_onFire()
{
    const float reachLength = reach();
    const V3 origin = muzzle();
    const float angle = travelAngle;
    // Passes without a role object, so a game with no network role can fire too.
    ZEQ_ASSERT_TEXT(!THEROLE || THEROLE->isServer(), "THEROLE->isServer()");
    // Doubles as the ray length still worth testing. With a reach of 480 and contacts at 300, 350
    // and 200 it goes to 300, stays there, then drops to 200.
    float best = reachLength;
    float bestAngle = 0.0f;
    CollisionCircle* chosen = nullptr;
    if (GameControllerView* gc = GameControllerView::current()) {
        for (ChildIterator it(&gc->enemyCircles); !it.bDone; it.next()) {
            CollisionCircle* circle = usableCircle(it.get<ZeqBase>());
            float distance = 0.0f;
            float impact = 0.0f;
            if (!circle || !circle->hitByRay(origin, angle, best, width, false, &distance, &impact)) continue;
            // Strictly nearer, so of two circles at the same distance the earlier in the list is
            // kept.
            if (distance < best) {
                chosen = circle;
                best = distance;
                bestAngle = impact;
            }
        }
    }
    if (chosen) {
        // The point lies the found distance along the ray: from (10, 20) at angle 0 and distance
        // 100 it is (110, 20).
        hit(chosen, V3(origin.x + best * std::cos(angle), origin.y + best * std::sin(angle), origin.z));
        showBeam(true, best, bestAngle);
    } else {
        showBeam(false, reachLength, angle + std::numbers::pi_v<float>);
    }
    // Counted after the ray is resolved, for a miss as well as for a hit.
    countShot();
}

void OutletLaser::local_showBeam(bool, float length, float)
{
    ClientScope scope;
    if (!scope.runs()) return;
    // Muzzle and angle are this peer's own, so the flash stays joined to the ship as drawn here;
    // the length comes from the server.
    auto* flash = new LaserBeam(muzzle(), level, length, travelAngle);
    GameControllerView* gc = GameControllerView::current();
    if (gc && gc->playerFlashLayer) {
        gc->playerFlashLayer->addChild(flash);
    } else {
        // With no layer to take the flash over, nothing else would free it.
        delete flash;
    }
}

void addLaserOutlet(Weapon* weapon, OutletLaser* outlet, const V3& mount, float angleOffset)
{
    // Registered before attach, whose remote call names the outlet as its target.
    if (auto* role = THEROLE) role->registerObject(outlet, 0);
    outlet->attach(weapon->playerOwner.as<PlayerInfo>(), mount, angleOffset);
    outlet->netCallPostReplicate();
    outlet->netCallPostReplicateTree();
    // Added last, when owner, mount and angle are already set.
    weapon->netAddChild(outlet);
}
