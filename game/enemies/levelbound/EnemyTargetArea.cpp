// The level circle's twin: its construct call, its circle, its place and its removal.
#include "game/enemies/levelbound/EnemyTargetArea.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/net/NetRole.h"
#include "game/enemies/levelbound/LevelPlacements.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/level/model/EditorCollisionCircle.h"
#include "game/shell/ResourceLookup.h"

namespace targetareacalls
{

// Carries the level circle's UID from construct() to local_construct(). Each peer then finds the
// circle in its own level, so neither the radius nor the position has to be sent.
class RPCEnemyTargetAreaConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCEnemyTargetAreaConstruct(ZeqBase* area = nullptr, int32_t id = 0) : RPC(true, true, false, area), uid(id) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<EnemyTargetArea>(packet);
        packet.doVarInt(uid);
    }
    void execute() override { static_cast<EnemyTargetArea*>(target)->local_construct(uid); }
    int32_t uid;
};

ZEQ_REGISTER_CLASS(RPCEnemyTargetAreaConstruct, RPC);

} // namespace targetareacalls

using namespace targetareacalls;

ZEQ_REGISTER_CLASS_ID(EnemyTargetArea, GameObject, 0x7eb429be);

namespace
{

// The debug view's flag word bit.
constexpr uint32_t DEBUG_SHAPES = 0x100;

// The static cast holds because findPlacement() returns only objects that passed a dynamic cast to
// this same type, or null.
EditorCollisionCircle* findCircle(int32_t uid)
{
    return static_cast<EditorCollisionCircle*>(
        levelbound::findPlacement<EditorCollisionCircle>(levelbound::PlacementList::COLLISION, uid));
}

} // namespace

EnemyTargetArea::EnemyTargetArea()
{
    pSkin = findOptionalSkin(u"editor_icons:19");
}

EnemyTargetArea* EnemyTargetArea::spawnFor(EditorCollisionCircle* circle, ZeqBase* container)
{
    NetRoleBase* role = NetRoleBase::current();
    // Checked before anything is created, so a refusal leaves no half-made twin behind.
    if (!circle || !role) return nullptr;
    auto* area = new EnemyTargetArea;
    role->registerObject(area, 0);
    area->construct(circle->editorObjectUID);
    area->netCallPostReplicate();
    area->netCallPostReplicateTree();
    if (container) container->netAddChild(area);
    // Set last, once the twin is complete. This link is how the level's wave knows that the circle
    // already has a twin.
    circle->targetArea.set(area);
    return area;
}

void EnemyTargetArea::construct(int32_t uid)
{
    RPCEnemyTargetAreaConstruct(this, uid).call();
}

// The static cast relies on editorCircle being set only from findCircle(). Null means that the
// circle was never found or is gone.
EditorCollisionCircle* EnemyTargetArea::getCircle() const
{
    return static_cast<EditorCollisionCircle*>(editorCircle.get());
}

void EnemyTargetArea::local_construct(int32_t uid)
{
    // Stored before the search, so the state sent to other peers names the circle even if it was
    // not found here.
    editorCircleUid = uid;
    EditorCollisionCircle* circle = findCircle(uid);
    editorCircle.set(circle);
    if (!circle) {
        // A twin of nothing: the server removes it, a client leaves its copy alone meanwhile.
        if (ServerScope scope; scope.runs()) bDead = true;
        return;
    }
    auto* own = new CollisionCircle;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(own, 0);
    // No offset: the obstacle is centred on this object, which tick() keeps on the level circle.
    own->attachTo(this, V3(), circle->circleRadius);
    own->netCallPostReplicate();
    own->netCallPostReplicateTree();
    own->setObstacle(true);
}

// Strict comparisons make touching count as inside: a circle at x 100 with radius 20 is outside a
// left edge at 130, but not one at 120. The top edge is the larger y, as the vertical tests show.
bool EnemyTargetArea::isWhollyOutside(float x, float y, float r, float left, float top, float right, float bottom)
{
    return left > x + r || x - r > right || y - r > top || bottom > y + r;
}

void EnemyTargetArea::tick(double time, double dt)
{
    if (EditorCollisionCircle* circle = getCircle()) {
        // Taken from the level circle at each step, so the twin follows both the circle and the
        // camera. The result is in play-area coordinates, the same ones as the visibleArea it is
        // tested against below.
        position = levelbound::inPlay(circle->position);
        updateXform();
        if (ServerScope scope; scope.runs()) {
            const GameControllerView* gc = GameControllerView::current();
            if (gc && isWhollyOutside(position.x, position.y, circle->circleRadius, gc->visibleArea.left,
                                      gc->visibleArea.top, gc->visibleArea.right, gc->visibleArea.bottom))
                bDead = true;
        }
    } else if (ServerScope scope; scope.runs()) {
        // The circle went with its level.
        bDead = true;
    }
    // Runs on both paths, so a twin marked dead above still gets its base step.
    GameObject::tick(time, dt);
}

void EnemyTargetArea::render()
{
    // Both zeq and the flag bit are needed; other debug bits alone do not show the icon.
    if (zeq && (zeq->debugLevel & DEBUG_SHAPES)) GameObject::render();
}

void EnemyTargetArea::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    // A local copy protects editorCircleUid from a failed read; the circle is looked up again only
    // after a good one.
    int32_t uid = editorCircleUid;
    packet.doVarInt(uid);
    if (!packet.isReading() || packet.hasReadError()) return;
    editorCircleUid = uid;
    editorCircle.set(findCircle(uid));
}

void EnemyTargetArea::netPostReplicate()
{
    if (GameControllerView* gc = GameControllerView::current()) {
        addCollisionCirclesTo(gc->enemyCircles);
        addCollisionCirclesTo(gc->playerCircles);
    }
}
