// Pickups: the server's nearest-ship test, the reserved player, collecting.
#include "game/projectiles/pickups/Collectible.h"

#include "engine/core/object/ObjectRefNode.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/media/images/Skin.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>
#include <numbers>

namespace collectiblecalls
{

// Handles items that ships pick up. On the server, tick walks the player circles, filters them by
// eligibility and distance, and sends a collect call for the first match; its execute runs the
// virtual collect, which pays the points and, on the server, marks the item dead. A reserved
// player, set by its own call and carried in the state, narrows who is eligible. The remaining
// methods are flight, edge and animation steps that subclasses call from their own ticks.
class RPCCollectibleCollect : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCollectibleCollect(ZeqBase* item = nullptr, CollisionCircle* c = nullptr)
        : RPC(true, true, false, item), circle(c)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Collectible>(packet);
        packet.doPointer(circle);
    }
    void execute() override { static_cast<Collectible*>(target)->collect(circle); }
    CollisionCircle* circle;
};

// Carries the reservation to the peers; execute writes the reference directly, with no further
// hook for subclasses.
class RPCCollectibleSetReservedPlayer : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCollectibleSetReservedPlayer(ZeqBase* item = nullptr, PlayerInfo* p = nullptr)
        : RPC(true, true, false, item), player(p)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Collectible>(packet);
        packet.doPointer(player);
    }
    void execute() override { static_cast<Collectible*>(target)->reservedPlayer.set(player); }
    PlayerInfo* player;
};

// Each item class has a collect call of the base's form; the pickup test sends the base's own,
// so these only make the class ids known.
#define KZ5_ITEM_COLLECT_CALL(Name)                                                                                    \
    class Name : public RPCCollectibleCollect                                                                          \
    {                                                                                                                  \
        ZEQ_DECLARE_CLASS();                                                                                           \
    };                                                                                                                 \
    ZEQ_REGISTER_CLASS(Name, RPC)

KZ5_ITEM_COLLECT_CALL(RPCCollectibleCoinCollect);
KZ5_ITEM_COLLECT_CALL(RPCCollectibleFloatingCoinCollect);
KZ5_ITEM_COLLECT_CALL(RPCCollectibleFoodCollect);
KZ5_ITEM_COLLECT_CALL(RPCCollectibleGiftCollect);
KZ5_ITEM_COLLECT_CALL(RPCCollectibleKeyCollect);
KZ5_ITEM_COLLECT_CALL(RPCCollectiblePlantCollect);
KZ5_ITEM_COLLECT_CALL(RPCCollectiblePopcornCollect);
KZ5_ITEM_COLLECT_CALL(RPCCollectiblePowerupCollect);

ZEQ_REGISTER_CLASS(RPCCollectibleCollect, RPC);
ZEQ_REGISTER_CLASS(RPCCollectibleSetReservedPlayer, RPC);

} // namespace collectiblecalls

using namespace collectiblecalls;

ZEQ_REGISTER_CLASS(Collectible, GameObject);

Collectible::Collectible()
{
    // Shrinks the item's share of the pickup reach to three quarters of its bounds radius, as used
    // in touches.
    collisionSensitivity = 0.75f;
}

void Collectible::pickUp(CollisionCircle* circle)
{
    RPCCollectibleCollect(this, circle).call();
}

void Collectible::setReservedPlayer(ZeqBase* player)
{
    // An object that is not a PlayerInfo becomes null in the cast and is sent as null.
    RPCCollectibleSetReservedPlayer(this, dynamic_cast<PlayerInfo*>(player)).call();
}

void Collectible::spawnAsDrop(int32_t, const V3& at)
{
    netSetPosition(at.x, at.y);
}

void Collectible::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    // The reference goes through a plain local pointer, and only a reading packet writes it back,
    // so sending the state leaves the reservation untouched.
    ZeqBase* player = reservedPlayer.get();
    packet.doPointer2(player);
    if (packet.isReading()) reservedPlayer.set(dynamic_cast<PlayerInfo*>(player));
}

bool Collectible::mayBeTakenBy(const CollisionCircle& circle) const
{
    if (!circle.bEnabled || !circle.bInView || circle.bObstacle || !circle.bPrimary) return false;
    // The owner test must stay ahead of the reservation check, which dereferences the owner.
    if (!circle.owner || circle.owner->bIntangible) return false;
    if (!reservedPlayer.isSet()) return true;
    return circle.owner->playerOwner.get() == reservedPlayer.get();
}

bool Collectible::touches(const CollisionCircle& circle, float zoom) const
{
    // Zoom scales the item's part only. Bounds radius 20 at sensitivity 0.75 and zoom 2 gives 30;
    // with a circle of radius 10 the reach is 40, and a distance of exactly 40 does not touch.
    // Height (z) is ignored.
    const float reach = collisionSensitivity * boundsRadius * zoom + circle.radius;
    const float dx = position.x - circle.position.x;
    const float dy = position.y - circle.position.y;
    return reach * reach > dx * dx + dy * dy;
}

void Collectible::tick(double time, double dt)
{
    GameObject::tick(time, dt);
    ServerScope scope;
    // The base tick above runs on every peer; from here on only the server continues, and only for
    // an item still alive.
    if (!scope.runs() || bDead) return;
    GameControllerView* gc = GameControllerView::current();
    if (!gc) return;
    auto* game = dynamic_cast<GameController*>(gc);
    // A view that is not a GameController has no zoom to offer, so 1 is used.
    const float zoom = game ? game->zoom : 1.0f;
    for (ZeqBase* node = gc->playerCircles.getFirstChild(); node; node = static_cast<ZeqBase*>(node->next)) {
        // A node whose reference yields no collision circle gives null here and is passed over.
        auto* circle = dynamic_cast<CollisionCircle*>(static_cast<ObjectRefNode*>(node)->ref.get());
        if (!circle || !mayBeTakenBy(*circle) || !touches(*circle, zoom)) continue;
        pickUp(circle);
        // One pickup is sent per tick at most, so two ships touching at once cannot both be paid
        // from this loop.
        break;
    }
}

// Runs on each peer that executes the call. A null circle, an ownerless one or a ship without a
// player pays nobody, yet the server still removes the item.
void Collectible::collect(CollisionCircle* circle)
{
    GameObject* owner = circle ? circle->owner : nullptr;
    if (auto* player = owner ? owner->playerOwner.as<PlayerInfo>() : nullptr; player && points > 0)
        player->addScore(points);
    if (ServerScope scope; scope.runs()) bDead = true;
}

std::vector<Skin*> Collectible::textureFrames(const char16_t* textureName)
{
    Texture* texture = findOptionalTexture(textureName);
    return texture ? texture->skins : std::vector<Skin*>();
}

GameStatistics* Collectible::waveStatistics()
{
    GameControllerView* gc = GameControllerView::current();
    // The pointer leads into the current controller, so fetch it afresh instead of keeping it.
    return gc ? &gc->waveStatistics : nullptr;
}

PlayerInfo* Collectible::collectingPlayer(CollisionCircle* circle)
{
    GameObject* owner = circle ? circle->owner : nullptr;
    return owner ? owner->playerOwner.as<PlayerInfo>() : nullptr;
}

V3 Collectible::randomLaunchVelocity()
{
    // Two draws are made, angle first and then speed. Peers agree on the result only if they make
    // the same draws in the same order. Without a role nothing is drawn and the velocity is (100,
    // 0, 0).
    NetRole* role = THEROLE;
    const float a = role ? role->netRandom.getF(2.0f * std::numbers::pi_v<float>) : 0.0f;
    const float speed = 100.0f + (role ? role->netRandom.getF(200.0f) : 0.0f);
    return V3(speed * std::cos(a), speed * std::sin(a), 0.0f);
}

void Collectible::fall(V3& velocity, const V3& acceleration, double dt)
{
    const auto step = static_cast<float>(dt);
    // Velocity is updated before position. From rest, with an acceleration of -100 and dt 0.1, the
    // speed becomes -10 and the item moves by -1 in this same step.
    velocity =
        V3(velocity.x + acceleration.x * step, velocity.y + acceleration.y * step, velocity.z + acceleration.z * step);
    position = V3(position.x + velocity.x * step, position.y + velocity.y * step, position.z + velocity.z * step);
}

bool Collectible::bounceOffEdges(V3& velocity)
{
    GameControllerView* gc = GameControllerView::current();
    if (!gc || bDead) return false;
    const FloatRect& area = gc->visibleArea;
    bool bounced = false;
    // The velocity test lets an item that is still outside but already heading back keep its
    // course; without it the result would report a bounce on every tick spent out there.
    if (position.x < area.left && velocity.x < 0.0f) {
        velocity.x = std::fabs(velocity.x);
        bounced = true;
    } else if (position.x > area.right && velocity.x > 0.0f) {
        velocity.x = -std::fabs(velocity.x);
        bounced = true;
    }
    // The floor lies above the area's bottom edge: at a pixel scale of 1 it is 25 units up.
    if (position.y < area.bottom + 12.5f * (1.0f + gc->pixelScale) && velocity.y < 0.0f) {
        velocity.y = std::fabs(velocity.y);
        // All axes lose half their speed, sideways motion included. A fall at -120 rebounds at 60
        // and goes on; one at -90 rebounds at 45, below the limit of 50, and ends the item.
        velocity = V3(velocity.x * 0.5f, velocity.y * 0.5f, velocity.z * 0.5f);
        if (velocity.y < 50.0f) {
            bDead = true;
            // False even if a side bounce was noted above, so the caller sends no motion for an
            // item that has just died.
            return false;
        }
        bounced = true;
    }
    return bounced;
}

void Collectible::removeWhenGone(const V3& velocity, bool bTopEdge)
{
    GameControllerView* gc = GameControllerView::current();
    if (!gc || bDead) return;
    if (!bHidden) {
        const int32_t frame = gameFrameNumber();
        // The frame number records when visibility was last computed, so it is worked out at most
        // once per frame. A hidden item skips this and is judged by the flag it already has.
        if (visibilityFrame != frame) {
            calcVisibility();
            visibilityFrame = frame;
        }
    }
    if (bVisible) return;
    const FloatRect& area = gc->visibleArea;
    // Zero speed counts as moving away, so an item at rest beyond an edge goes too. The top edge
    // counts only on request, since an item under gravity can come back down from there.
    if ((position.x > area.right && velocity.x >= 0.0f) || (position.x < area.left && velocity.x <= 0.0f) ||
        (bTopEdge && position.y > area.top && velocity.y >= 0.0f) || (position.y < area.bottom && velocity.y <= 0.0f))
        bDead = true;
}

void Collectible::animateFrames(const std::vector<Skin*>& frames, float& phase, double dt)
{
    // The phase wraps at 1, so one loop lasts one unit of dt whatever the number of frames.
    phase = static_cast<float>(std::fmod(static_cast<double>(phase) + dt, 1.0));
    if (frames.empty()) return;
    const auto n = static_cast<float>(frames.size());
    // With eight frames, phase 0.5 gives floor(3.5), frame 3. The clamp below keeps the index
    // inside the list.
    auto index = static_cast<size_t>(std::floor((n - 1.0f) * phase));
    index = std::min(index, frames.size() - 1);
    if (pSkin != frames[index]) setSkin(frames[index]);
}
