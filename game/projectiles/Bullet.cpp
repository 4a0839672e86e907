// The projectile base: owner, hit path, statistics and removal out of view.
#include "game/projectiles/Bullet.h"

#include "engine/core/object/ObjectRefNode.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/Context.h"
#include "engine/net/NetRole.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/shell/Global.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace bulletcalls
{

// Carries a shot from its launch to its damage and removal. A contact found by the server goes to
// hitTarget, whose call runs hit with the shot's position; hit's own call ends in local_hit, which
// deals the damage and updates the statistics. Emitters that already know the point start at hit
// instead. The circle helpers decide what may be struck, and the visibility test decides when a
// shot is dropped. Owner and wave statistics are shared state, so the owner must be set before a
// hit can be credited.
class RPCBulletHitTarget : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletHitTarget(ZeqBase* bullet = nullptr, CollisionCircle* touched = nullptr)
        : RPC(true, true, false, bullet), circle(touched)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Bullet>(packet);
        packet.doPointer(circle);
    }
    void execute() override
    {
        auto* bullet = static_cast<Bullet*>(target);
        // The point is read from the shot when the call runs, so the circle is all that has to
        // travel beside the target.
        bullet->hit(circle, bullet->position);
    }
    CollisionCircle* circle;
};

} // namespace bulletcalls

using namespace bulletcalls;

ZEQ_REGISTER_CLASS(Bullet, GameObject);
ZEQ_REGISTER_CLASS(RPCBulletHitTarget, RPC);
ZEQ_REGISTER_CLASS(RPCBulletHit, RPC);
// The owner call of the same form as the world object's; shots send the world object's own.
ZEQ_REGISTER_CLASS(RPCBulletSetPlayerOwner, RPC);

void RPCBulletHit::serialize(Packet& packet)
{
    // Reading and writing share this order; a field added on one end alone would shift those after
    // it.
    serializeTarget<Bullet>(packet);
    packet.doPointer(circle);
    packet.doFloat16(x);
    packet.doFloat16(y);
}

void RPCBulletHit::execute()
{
    static_cast<Bullet*>(target)->local_hit(circle, V3(x, y, 0.0f));
}

void RPCBulletSetPlayerOwner::serialize(Packet& packet)
{
    serializeTarget<Bullet>(packet);
    packet.doPointer(player);
}

void RPCBulletSetPlayerOwner::execute()
{
    static_cast<Bullet*>(target)->local_setPlayerOwner(player);
}

void Bullet::setPlayerOwner(PlayerInfo* player)
{
    sendPlayerOwner(player);
    // Tests the stored owner, not the argument, so it has to follow the owner call.
    if (!bCountForStatistics || !playerOwner.isSet()) return;
    if (GameControllerView* gc = GameControllerView::current()) gc->waveStatistics.shotsFired.add(1);
}

void Bullet::placeAt(PlayerInfo* owner, const V3& at, float angle, bool bTurn)
{
    setPlayerOwner(owner);
    position = at;
    // Builds the transform for the new place even when the shot does not turn.
    updateXform();
    travelAngle = angle;
    // A unit vector, so that speed alone sets the distance travelled: an angle of pi / 2 gives (0,
    // 1).
    travelDirection = V3(std::cos(angle), std::sin(angle), 0.0f);
    if (!bTurn) return;
    rotation.z = angle;
    // Needed a second time because the first transform was built before the rotation changed.
    updateXform();
}

void Bullet::hitTarget(CollisionCircle* circle)
{
    RPCBulletHitTarget(this, circle).call();
}

void Bullet::hit(CollisionCircle* circle, const V3& point)
{
    RPCBulletHit(this, circle, point.x, point.y).call();
}

void Bullet::local_hit(CollisionCircle* circle, const V3& point)
{
    // A circle reference that names no circle (null on the wire) deals nothing but still counts.
    int32_t dealt = 0;
    // The target returns what it really took, and that amount, not the shot's nominal damage, is
    // credited below.
    if (circle && circle->owner) dealt = circle->owner->takeDamage(this, damage, damageKind, point, circle);
    // The scope lasts for this if alone. Removal is decided by the server, while the damage above
    // and the statistics below are handled wherever the body runs.
    if (ServerScope scope; scope.runs()) {
        if (bRemoveOnHit) bDead = true;
    }
    // Placed after the damage, so a shot without an owner still hurts and only the bookkeeping is
    // skipped.
    if (!playerOwner.isSet()) return;
    if (GameControllerView* gc = GameControllerView::current()) gc->waveStatistics.shotsImpacted.add(1);
    // Summed without overflowing, whatever damage factors arrived.
    PlayerInfo* owner = getPlayerOwner();
    // The sum is made in 64 bits and then limited: 2147483600 + 100 would be 2147483700 and is
    // held at 2147483647.
    owner->damageDealt = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(owner->damageDealt) + dealt,
                                                                  std::numeric_limits<int32_t>::min(),
                                                                  std::numeric_limits<int32_t>::max()));
}

bool Bullet::updateVisibility()
{
    if (bHidden) return bVisible;
    const int32_t frame = gameFrameNumber();
    if (visibilityFrame == frame) return bVisible;
    // Stored before the test, so further calls in the same frame return the answer without asking
    // the camera again.
    visibilityFrame = frame;
    // A server draws nothing, but the world context's camera is there all the same: ticks run
    // inside it, and outside any context the current game's world camera is asked.
    Camera* camera = zeq && zeq->currentContext ? zeq->currentContext->camera : nullptr;
    if (!camera) {
        // The current view need not be a GameController; the cast then gives null and the camera
        // stays unset.
        auto* gc = dynamic_cast<GameController*>(GameControllerView::current());
        if (gc && gc->worldContext) camera = gc->worldContext->camera;
    }
    // Without a camera the shot counts as visible, so removeWhenOutOfView does not kill shots when
    // there is no view to measure against.
    bVisible = bSkipVisibility || !camera || isVisibleFrom(camera->eye, camera->target, camera->aspect);
    return bVisible;
}

void Bullet::removeWhenOutOfView()
{
    // Only marks the shot; the rest of the current tick still runs on it.
    if (!updateVisibility()) bDead = true;
}

ZeqBase* Bullet::candidateCircles(GameControllerView& gc, bool bTargetsEnemies)
{
    return bTargetsEnemies ? &gc.enemyCircles : &gc.playerCircles;
}

CollisionCircle* Bullet::firstTouchedCircle(bool bTargetsEnemies,
                                            const std::function<bool(const CollisionCircle&)>& touches) const
{
    ZEQ_ASSERT_TEXT(!THEROLE || THEROLE->isServer(), "THEROLE->isServer()");
    GameControllerView* gc = GameControllerView::current();
    if (!gc) return nullptr;
    ZeqBase* list = candidateCircles(*gc, bTargetsEnemies);
    // Stops at the first match, not the nearest. The caller applies the hit after this returns, so
    // damage cannot change the list during the walk.
    for (ZeqBase* entry = list->getFirstChild(); entry; entry = static_cast<ZeqBase*>(entry->next)) {
        CollisionCircle* circle = usableCircle(entry);
        if (circle && touches(*circle)) return circle;
    }
    return nullptr;
}

CollisionCircle* Bullet::usableCircle(ZeqBase* listEntry)
{
    CollisionCircle* circle = CollisionCircle::fromListEntry(listEntry);
    // The null test must come first, as an entry may yield no circle. A circle without an owner is
    // refused below because there would be nothing to take the damage.
    if (!circle || !circle->bEnabled || !circle->bInView) return nullptr;
    if (!circle->owner || circle->owner->bIntangible) return nullptr;
    return circle;
}

int32_t gameDetailLevel()
{
    // The fallback of 0 also keeps effects that ask for level 1 or more, such as the uzi's spark,
    // switched off.
    return global ? global->configuration.detail : 0;
}

// Takes ownership in every case: the effect ends up in the layer or is deleted, so the caller must
// not use the pointer afterwards. Null is ignored.
void addLocalEffect(ZeqBase* effect)
{
    GameControllerView* gc = GameControllerView::current();
    if (!effect) return;
    if (!gc || !gc->effectsLayer) {
        delete effect;
        return;
    }
    gc->effectsLayer->addChild(effect);
}
