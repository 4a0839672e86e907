// The cob's circles and its burst into popcorn.
#include "game/enemies/toys/CornBurst.h"

#include "engine/core/object/StateBase.h"
#include "engine/media/effects/FlareFlash.h"
#include "engine/media/images/Quad.h"
#include "engine/net/NetRole.h"
#include "game/effects/ExpandingRing.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameObject.h"
#include "game/projectiles/Bullet.h"
#include "game/projectiles/pickups/CollectiblePlant.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

namespace cornburst
{

namespace
{

constexpr UColor BURST_COLOUR = 0xFFFFFFFFu;
// The flash's size per unit of the cob's scale, and how fast it fades (age per second).
constexpr float FLASH_SIZE = 4.0f;
constexpr double FLASH_RATE = 3.0;
// The ring's texture repeats round it; its inner edge starts half way; it runs out in 0.5 s.
constexpr int RING_TILING = 6;
constexpr double RING_INNER_START = 0.5;
constexpr double RING_RATE = 2.0;

} // namespace

void attachCircles(GameObject& cob)
{
    for (float x : CIRCLE_X) {
        auto* circle = new CollisionCircle;
        if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
        circle->attachTo(&cob, V3(x, 0.0f, 0.0f), CIRCLE_RADIUS);
        circle->netCallPostReplicate();
        circle->netCallPostReplicateTree();
    }
}

void spawnPopcorn(Renderable& cob)
{
    auto* gc = dynamic_cast<GameController*>(GameControllerView::current());
    ZeqBase* layer = gc ? gc->pickupLayer : nullptr;
    if (!layer) return;
    for (int32_t round = 0; round < POPCORN_PER_CIRCLE; ++round) {
        for (float x : CIRCLE_X) {
            const V3 at = cob.local2world(V3(x, 0.0f, 0.0f));
            auto* popcorn = new CollectiblePopcorn;
            if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(popcorn, 0);
            popcorn->spawn(at.x, at.y, 1.0f, 0.0f);
            popcorn->netCallPostReplicate();
            popcorn->netCallPostReplicateTree();
            layer->netAddChild(popcorn);
        }
    }
}

void showBurst(const V3& flashAt, const V3& ringAt, float scaleX, float ringRadius)
{
    ClientScope scope;
    if (!scope.runs()) return;
    // The flash takes its pictures without a fallback: content without them shows none.
    if (findOptionalResource(u"flareBig") && findOptionalResource(u"flareSmall"))
        addLocalEffect(FlareFlash::createBySize(flashAt, BURST_COLOUR, FLASH_SIZE * scaleX, FLASH_RATE));
    if (auto* ring = dynamic_cast<Quad*>(findOptionalSkin(u"ringC:0")))
        addLocalEffect(
            new ExpandingRing(ring, RING_TILING, ringAt, BURST_COLOUR, ringRadius, RING_INNER_START, RING_RATE));
    playPositionalSound(creature::sound(u"explosionSmall"), ringAt, 0.0f, 0.25f);
    playPositionalSound(creature::sound(u"cornPop"), ringAt, 0.0f, 0.25f);
}

} // namespace cornburst
