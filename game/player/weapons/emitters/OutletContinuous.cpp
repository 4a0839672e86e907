// The continuous beam emitters: cone targeting on the server, beam, flares and hum on drawing peers.
#include "game/player/weapons/emitters/OutletContinuous.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/object/StateBase.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/effects/BurstEffects.h"
#include "engine/net/NetRole.h"
#include "game/effects/PathStripSkin.h"
#include "game/effects/WeaponBeams.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/player/weapons/Weapon.h"
#include "game/session/GameHelpers.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>
#include <numbers>

ZEQ_REGISTER_CLASS(Outlet, Bullet);
ZEQ_REGISTER_CLASS(OutletContinuous, Outlet);
ZEQ_REGISTER_CLASS(CrazyBeamOutlet, OutletContinuous);
ZEQ_REGISTER_CLASS(LightningOutlet, OutletContinuous);
ZEQ_REGISTER_CLASS(PlasmaOutlet, OutletContinuous);
ZEQ_REGISTER_CLASS(RPCOutletContinuousAttach, RPC);
ZEQ_REGISTER_CLASS(RPCOutletContinuousSetTarget, RPC);
ZEQ_REGISTER_CLASS(RPCOutletContinuousSetFiring, RPC);
// Known by id only: hits travel as the base's call.
ZEQ_REGISTER_CLASS(RPCCrazyBeamOutletHit, RPC);
ZEQ_REGISTER_CLASS(RPCLightningOutletHit, RPC);
ZEQ_REGISTER_CLASS(RPCPlasmaOutletHit, RPC);

namespace
{

// Starting value of the nearest searches. The comparison is strict, so a circle this far away or
// farther is never chosen.
constexpr float NO_CANDIDATE = 99999.0f;

float distance2d(const V3& a, const V3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The left and top edges count as inside, the right and bottom ones as outside; y grows upwards,
// so top is the larger value. With edges at -400 and 400, x = -400 is in view and x = 400 is not.
bool outsideView(const V3& p, const FloatRect& area)
{
    return p.x < area.left || p.x >= area.right || p.y > area.top || p.y <= area.bottom;
}

// Whether the solid circle S stops a beam on its way from `origin` to the enemy circle N.
bool solidBlocks(const V3& origin, const CollisionCircle& n, const CollisionCircle& s)
{
    const float dN = distance2d(n.position, origin);
    // An enemy centred exactly on the origin gives no direction, so +x stands in and the division
    // by zero is avoided.
    const float ux = dN > 0.0f ? (n.position.x - origin.x) / dN : 1.0f;
    const float uy = dN > 0.0f ? (n.position.y - origin.y) / dN : 0.0f;
    const float vx = s.position.x - origin.x;
    const float vy = s.position.y - origin.y;
    // How far along the beam the solid's centre lies; negative means behind the origin.
    const float t = ux * vx + uy * vy;
    const float rS = s.radius;
    // The solid is wholly behind the origin, or starts beyond the enemy's centre.
    if (t < -rS || t > dN + rS) return false;
    // A muzzle inside the solid is blocked in every direction, even when the solid's centre lies
    // behind it.
    if (t < rS && std::hypot(vx, vy) < rS) return true;
    if (t < 0.0f) return false;
    // The cross product with the unit direction is the centre's sideways distance from the beam.
    // For an enemy at (100, 0) and a solid of radius 10 at (50, 8), seen from (0, 0), t is 50 and
    // the distance 8, so the beam is stopped.
    return std::fabs(vx * -uy + vy * ux) < rS;
}

} // namespace

Outlet::Outlet()
{
    bRemoveOnHit = false;
    bCountForStatistics = false;
}

GameObject* Outlet::ownerShip() const
{
    auto* player = playerOwner.as<PlayerInfo>();
    return player ? dynamic_cast<GameObject*>(player->ship.get()) : nullptr;
}

V3 Outlet::muzzle() const
{
    GameObject* ship = ownerShip();
    // The emitter's position is an offset in the ship's own frame. Without a ship it is returned
    // unchanged, as if it were a world point.
    return ship ? ship->local2world(position) : position;
}

void Outlet::countShot()
{
    // Called by server_onFire for a damaging shot whether it hits or misses; without a current
    // game nothing is counted.
    if (GameControllerView* gc = GameControllerView::current()) gc->waveStatistics.shotsFired.add(1);
}

void RPCOutletContinuousAttach::serialize(Packet& packet)
{
    serializeTarget<OutletContinuous>(packet);
    packet.doPointer(owner);
    packet.doFloat16(x);
    packet.doFloat16(y);
    packet.doFloat16(angleOffset);
    packet.doFloat16(aperture);
    packet.doVarInt(damage);
    packet.doFloat16(intensity);
}

void RPCOutletContinuousAttach::execute()
{
    // The mount's z is not sent, so the emitter sits at z 0 in the ship's frame on each peer.
    static_cast<OutletContinuous*>(target)->local_attach(owner, V3(x, y, 0.0f), angleOffset, aperture, damage,
                                                         intensity);
}

void RPCOutletContinuousSetTarget::serialize(Packet& packet)
{
    serializeTarget<OutletContinuous>(packet);
    // A null circle is a real message here: the beam is on but holds nothing.
    packet.doPointer(circle);
}

void RPCOutletContinuousSetTarget::execute()
{
    static_cast<OutletContinuous*>(target)->local_setTarget(circle);
}

void RPCOutletContinuousSetFiring::serialize(Packet& packet)
{
    serializeTarget<OutletContinuous>(packet);
    packet.doBool(on);
}

void RPCOutletContinuousSetFiring::execute()
{
    static_cast<OutletContinuous*>(target)->local_setFiring(on);
}

OutletContinuous::OutletContinuous() = default;

OutletContinuous::~OutletContinuous()
{
    loopSound.stop(0.25);
}

void OutletContinuous::setUp(uint32_t kind, const char16_t* missSound, const char16_t* hitSound, WeaponBeam* beam,
                             const char16_t* flare, float flareSize, float widthByIntensity, uint32_t colour)
{
    damageKind = kind;
    // Looked up before the drawing check, so a peer that does not draw has the sounds too. A
    // missing sound leaves null.
    pMissSound = dynamic_cast<Sound*>(findOptionalResource(missSound));
    pHitSound = dynamic_cast<Sound*>(findOptionalResource(hitSound));
    flareScale = flareSize;
    beamWidthByIntensity = widthByIntensity;
    sparkColour = colour;
    ClientScope scope;
    if (!scope.runs()) {
        // The beam is handed over by the caller. A peer that does not draw frees it at once, and
        // pBeam and both flares stay null there, which is why tick tests them.
        delete beam;
        return;
    }
    // Hidden until a tick sees bFiring set, so a newly built emitter shows nothing.
    beam->bHidden = true;
    pBeam = beam;
    addChild(beam);
    // Goes through the addresses of the two members, so one body creates both flares with the same
    // skin.
    for (Renderable** sprite : {&pMuzzleFlare, &pImpactFlare}) {
        *sprite = new Renderable;
        (*sprite)->pSkin = findOptionalSkin(flare);
        (*sprite)->bHidden = true;
        addChild(*sprite);
    }
}

void OutletContinuous::attach(PlayerInfo* owner, const V3& mount, float offset, float cone, int32_t amount,
                              float strength)
{
    RPCOutletContinuousAttach(this, owner, mount, offset, cone, amount, strength).call();
}

void OutletContinuous::local_attach(PlayerInfo* owner, const V3& mount, float offset, float cone, int32_t amount,
                                    float strength)
{
    Bullet::setPlayerOwner(owner);
    position = mount;
    updateXform();
    angleOffset = offset;
    aperture = cone;
    damage = amount;
    intensity = strength;
}

void OutletContinuous::setFiring(bool bOn)
{
    RPCOutletContinuousSetFiring(this, bOn).call();
}

void OutletContinuous::setTarget(CollisionCircle* circle)
{
    RPCOutletContinuousSetTarget(this, circle).call();
}

void OutletContinuous::local_setTarget(CollisionCircle* circle)
{
    target.set(circle);
    // Any target message also switches the beam on, null included, since a beam that misses is
    // still drawn.
    bFiring = true;
    if (ClientScope scope; scope.runs()) {
        playLoop(circle ? pHitSound : pMissSound);
    }
}

void OutletContinuous::local_setFiring(bool bOn)
{
    bFiring = bOn;
    // Forgetting the circle makes the next burst announce its target again, because server_onFire
    // sends one only when it differs from the held one. It also keeps the impact flare hidden.
    if (!bOn) target.set(nullptr);
    ClientScope scope;
    if (!scope.runs()) return;
    if (bOn) {
        // The burst opens with the miss hum; a circle found by the server then changes it through
        // local_setTarget.
        playLoop(pMissSound);
    } else {
        loopSound.stop(0.25);
        playingSound = nullptr;
    }
}

void OutletContinuous::playLoop(Sound* sound)
{
    GameObject* ship = ownerShip();
    // The pitch follows the intensity, 0.85 at 0 and about 1.0 at 0.5. Without a ship the hum
    // starts at the world origin, and tick moves it from there.
    loopSound.play(sound, ship ? ship->position : V3(), 1.0f, 0.0, soundFrequency());
    playingSound = sound;
}

// Finds the nearest ordinary enemy and the nearest obstacle separately, then lets the obstacle win
// only if it stands in the way or there is no enemy in the cone.
CollisionCircle* OutletContinuous::chooseTarget(const V3& origin, float angle) const
{
    GameControllerView* gc = GameControllerView::current();
    if (!gc) return nullptr;
    CollisionCircle* normal = nullptr;
    CollisionCircle* solid = nullptr;
    float bestNormal = NO_CANDIDATE;
    float bestSolid = NO_CANDIDATE;
    for (ChildIterator it(&gc->enemyCircles); !it.bDone; it.next()) {
        CollisionCircle* circle = usableCircle(it.get<ZeqBase>());
        // Circles of dead owners are passed over, so the second look after a kill in server_onFire
        // cannot settle on the same enemy.
        if (!circle || circle->owner->bDead || !circle->insideCone(origin, angle, aperture, false)) continue;
        // Measured to the rim, not the centre: a circle of radius 40 at 100 counts as 60 and beats
        // one of radius 10 at 80, which counts as 70. It is negative when the origin is inside the
        // circle.
        const float dist = distance2d(circle->position, origin) - circle->radius;
        if (!circle->bObstacle && dist < bestNormal) {
            normal = circle;
            bestNormal = dist;
        } else if (circle->bObstacle && dist < bestSolid) {
            solid = circle;
            bestSolid = dist;
        }
    }
    if (!solid) return normal;
    if (!normal) return solid;
    // Only the nearest of each sort is compared, so a farther obstacle has no say in the choice.
    return solidBlocks(origin, *normal, *solid) ? solid : normal;
}

// With bDamage false this only aims the beam again: no hit is dealt and no shot is counted.
void OutletContinuous::server_onFire(bool bDamage)
{
    const V3 origin = muzzle();
    GameObject* ship = ownerShip();
    const float angle = angleOffset + (ship ? ship->travelAngle : 0.0f);
    ZEQ_ASSERT_TEXT(!THEROLE || THEROLE->isServer(), "THEROLE->isServer()");
    CollisionCircle* chosen = chooseTarget(origin, angle);
    if (chosen) {
        const float phi = std::atan2(chosen->position.y - origin.y, chosen->position.x - origin.x);
        // The hit point is on the near rim, on the line to the centre. For a circle of radius 10
        // at (30, 40), seen from (0, 0), d is 50 - 10 = 40 and the point is (24, 32).
        const float d = distance2d(chosen->position, origin) - chosen->radius;
        const V3 hitPoint(origin.x + d * std::cos(phi), origin.y + d * std::sin(phi), origin.z);
        GameControllerView* gc = GameControllerView::current();
        // An enemy whose near rim is out of view is treated as a miss: it takes no damage and the
        // beam runs on to the edge, yet the shot still counts.
        if (gc && outsideView(hitPoint, gc->visibleArea)) {
            chosen = nullptr;
        } else if (bDamage) {
            hit(chosen, hitPoint);
        }
    }
    // Sent only on a change, so a beam resting on one enemy costs no call per shot and its hum is
    // not restarted.
    if (chosen != target.get()) setTarget(chosen);
    // This return also ends the recursion below, since the repeated call passes false and goes no
    // deeper.
    if (!bDamage) return;
    countShot();
    // A kill moves the beam on at once, without a second hit or a second shot counted.
    if (chosen && chosen->owner && chosen->owner->bDead) server_onFire(false);
}

void OutletContinuous::local_hit(CollisionCircle* circle, const V3& point)
{
    // The base hit runs on each peer; what follows is decoration and may be skipped without
    // changing the game.
    Bullet::local_hit(circle, point);
    ClientScope scope;
    // The stock glints end the program without their picture; without it there are none.
    if (!scope.runs() || gameDetailLevel() < 1 || !findOptionalSkin(u"glint:0")) return;
    addLocalEffect(
        new GlintBurstEffect(2, point, 75.0f, 0.0f, 2.0f * std::numbers::pi_v<float>, sparkColour, 0.5f, 50.0f));
}

void OutletContinuous::tick(double time, double dt)
{
    GameObject* ship = ownerShip();
    // The same sum as in server_onFire, so a beam that hits nothing is drawn along the middle of
    // the cone the server searches.
    const float angle = angleOffset + (ship ? ship->travelAngle : 0.0f);
    travelAngle = angle;
    travelDirection = V3(std::cos(angle), std::sin(angle), 0.0f);
    if (ClientScope scope; scope.runs() && pBeam) {
        sway.tick(time, dt);
        const float r = static_cast<float>(gameRandom.next()) / 65536.0f;
        // As r goes from 0 to 1 the flare size goes from a quarter to the whole of its peak. An
        // intensity of 0.5 with a flareScale of 2 peaks at 3 and dips to 0.75.
        const float flicker = intensity * 3.0f * flareScale * (0.75f * r + 0.25f);
        pBeam->bHidden = !bFiring;
        if (pMuzzleFlare) pMuzzleFlare->bHidden = !bFiring;
        // Hidden afresh each tick; only the branch with a held circle shows it again.
        if (pImpactFlare) pImpactFlare->bHidden = true;
        const V3 origin = muzzle();
        if (pMuzzleFlare) {
            pMuzzleFlare->position = origin;
            pMuzzleFlare->scale = V3(flicker, flicker, 1.0f);
            pMuzzleFlare->updateXform();
        }
        // Zero is a switch, not a factor: any other value gives a width equal to the intensity,
        // whatever its size.
        const float widthScale = beamWidthByIntensity == 0.0f ? 1.0f : intensity;
        if (auto* circle = target.as<CollisionCircle>()) {
            const V3& c = circle->position;
            const float d = distance2d(c, origin) - circle->radius;
            const float phi = std::atan2(c.y - origin.y, c.x - origin.x);
            // A new goal is drawn only once the last one is reached, so the beam swings smoothly
            // and does not jump each tick.
            if (sway.progress >= 1.0f) {
                const float r1 = static_cast<float>(gameRandom.next()) / 65536.0f;
                float towards = 2.0f * r1 - 1.0f;
                // For draws from 0 to 1, a central mount sways between -1 and 1, one at positive y
                // between -1 and 0, and one at negative y between 0 and 1. Beams mounted on the
                // two sides thus bend with opposite signs.
                if (position.y > 0.0f) towards = static_cast<float>(gameRandom.next()) / 65536.0f - 1.0f;
                if (position.y < 0.0f) towards = static_cast<float>(gameRandom.next()) / 65536.0f;
                sway.moveTo(towards, 0.0f);
            }
            pBeam->setLength(d, sway.value, true);
            pBeam->position = origin;
            pBeam->rotation = V3(0.0f, 0.0f, phi);
            // The length went in through setLength, so x stays at 1 and only the width is scaled.
            pBeam->scale = V3(1.0f, widthScale, 1.0f);
            pBeam->updateXform();
            if (pImpactFlare) {
                pImpactFlare->bHidden = false;
                pImpactFlare->position = V3(origin.x + d * std::cos(phi), origin.y + d * std::sin(phi), origin.z);
                pImpactFlare->scale = V3(flicker, flicker, 1.0f);
                pImpactFlare->updateXform();
            }
            loopSound.updatePan(c);
        } else {
            FloatRect area = GameControllerView::current() ? GameControllerView::current()->visibleArea : FloatRect{};
            // Each edge moves out by a tenth, -400 to -440 for example, so the beam's end stays
            // out of sight. Without a current game the area is all zeros.
            area = FloatRect{area.left * 1.1f, area.top * 1.1f, area.right * 1.1f, area.bottom * 1.1f};
            const V3 end = rayExitPoint(angle, origin, area);
            pBeam->setLength(distance2d(end, origin), 0.0f, false);
            pBeam->position = origin;
            pBeam->rotation = V3(0.0f, 0.0f, angle);
            pBeam->scale = V3(1.0f, widthScale, 1.0f);
            pBeam->updateXform();
            const V3 at = ship ? ship->position : V3();
            loopSound.updatePan(at);
            // The held circle is gone: back to the miss hum.
            if (loopSound.isPlaying() && playingSound == pHitSound && pHitSound) playLoop(pMissSound);
        }
    }
    // Calls the root's tick directly, passing over any per-tick work of Bullet and GameObject: an
    // emitter stays on its mount and does not fly like a shot.
    ZeqBase::tick(time, dt);
}

void OutletContinuous::netSerializeState(Packet& packet)
{
    // Starts from GameObject's state and not Bullet's, so the damage has to be written here.
    // Reading and writing share this order, and a new field must take the same place on both ends.
    GameObject::netSerializeState(packet);
    packet.doFloat16(angleOffset);
    packet.doFloat16(aperture);
    packet.doBool(bFiring);
    packet.doVarInt(damage);
    packet.doFloat16(intensity);
}

CrazyBeamOutlet::CrazyBeamOutlet()
{
    // The zero width keeps the beam's scale at 1; netPostReplicate widens the strip instead, and
    // doing both would apply the intensity twice.
    setUp(DAMAGE_POSITRON, u"crazyBeamMiss", u"crazyBeamHit", new CrazyBeam, u"flare4:1", 2.0f, 0.0f, 0xff8000ffu);
}

void CrazyBeamOutlet::netPostReplicate()
{
    OutletContinuous::netPostReplicate();
    ClientScope scope;
    if (!scope.runs()) return;
    // Needs the intensity already in place, which is why addContinuousOutlet attaches before it
    // runs the post-replication calls. Before that it is still 0.
    if (auto* beam = dynamic_cast<CrazyBeam*>(pBeam))
        if (PathStripSkin* strip = beam->strip()) strip->widthScale = intensity;
}

LightningOutlet::LightningOutlet()
{
    // The width follows the intensity here, so at 0.6 the beam is drawn at 0.6 of its full width.
    setUp(DAMAGE_LIGHTNING, u"lightningMiss", u"lightningHit", new LightningBeam, u"flareSmall:1", 1.0f, 1.0f,
          0xffffffffu);
}

PlasmaOutlet::PlasmaOutlet()
{
    setUp(DAMAGE_ENERGY, u"plasmaMiss", u"plasmaHit", new PlasmaBeam, u"flareSmall:0", 1.0f, 1.0f, 0xffff00ffu);
}

void addContinuousOutlet(Weapon* weapon, OutletContinuous* outlet, const V3& mount, float angleOffset, float aperture,
                         int32_t damage, float intensity)
{
    // Registration comes first because the attach call names the emitter as its target.
    if (auto* role = THEROLE) role->registerObject(outlet, 0);
    outlet->attach(weapon->playerOwner.as<PlayerInfo>(), mount, angleOffset, aperture, damage, intensity);
    outlet->netCallPostReplicate();
    outlet->netCallPostReplicateTree();
    // Added last, so the emitter joins the weapon with its owner, mount and intensity already set.
    weapon->netAddChild(outlet);
}
