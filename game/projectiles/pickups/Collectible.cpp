// Pickups: the server's nearest-ship test, the reserved player, collecting.
#include "game/projectiles/pickups/Collectible.h"

#include "engine/core/object/ObjectRefNode.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/net/NetRole.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"

namespace collectiblecalls
{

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

ZEQ_REGISTER_CLASS(RPCCollectibleCollect, RPC);
ZEQ_REGISTER_CLASS(RPCCollectibleSetReservedPlayer, RPC);

} // namespace collectiblecalls

using namespace collectiblecalls;

ZEQ_REGISTER_CLASS(Collectible, GameObject);

Collectible::Collectible()
{
    collisionSensitivity = 0.75f;
}

void Collectible::pickUp(CollisionCircle* circle)
{
    RPCCollectibleCollect(this, circle).call();
}

void Collectible::setReservedPlayer(ZeqBase* player)
{
    RPCCollectibleSetReservedPlayer(this, dynamic_cast<PlayerInfo*>(player)).call();
}

void Collectible::spawnAsDrop(int32_t, const V3& at)
{
    netSetPosition(at.x, at.y);
}

void Collectible::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    ZeqBase* player = reservedPlayer.get();
    packet.doPointer2(player);
    if (packet.isReading()) reservedPlayer.set(dynamic_cast<PlayerInfo*>(player));
}

bool Collectible::mayBeTakenBy(const CollisionCircle& circle) const
{
    if (!circle.bEnabled || !circle.bInView || circle.bObstacle || !circle.bPrimary) return false;
    if (!circle.owner || circle.owner->bIntangible) return false;
    if (!reservedPlayer.isSet()) return true;
    return circle.owner->playerOwner.get() == reservedPlayer.get();
}

bool Collectible::touches(const CollisionCircle& circle, float zoom) const
{
    const float reach = collisionSensitivity * boundsRadius * zoom + circle.radius;
    const float dx = position.x - circle.position.x;
    const float dy = position.y - circle.position.y;
    return reach * reach > dx * dx + dy * dy;
}

void Collectible::tick(double time, double dt)
{
    GameObject::tick(time, dt);
    ServerScope scope;
    if (!scope.runs() || bDead) return;
    GameControllerView* gc = GameControllerView::current();
    if (!gc) return;
    auto* game = dynamic_cast<GameController*>(gc);
    const float zoom = game ? game->zoom : 1.0f;
    for (ZeqBase* node = gc->playerCircles.getFirstChild(); node; node = static_cast<ZeqBase*>(node->next)) {
        auto* circle = dynamic_cast<CollisionCircle*>(static_cast<ObjectRefNode*>(node)->ref.get());
        if (!circle || !mayBeTakenBy(*circle) || !touches(*circle, zoom)) continue;
        pickUp(circle);
        break;
    }
}

void Collectible::collect(CollisionCircle* circle)
{
    GameObject* owner = circle ? circle->owner : nullptr;
    if (auto* player = owner ? owner->playerOwner.as<PlayerInfo>() : nullptr; player && points > 0)
        player->addScore(points);
    if (ServerScope scope; scope.runs()) bDead = true;
}
