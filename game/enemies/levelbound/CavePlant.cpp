// The cave plant's bloom: its calls, growth by stage, fruits, visibility and burst.
#include "game/enemies/levelbound/CavePlant.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/effects/BurstEffects.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/effects/CavePlantFrond.h"
#include "game/effects/ExpandingRing.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/level/CollisionCircle.h"
#include "game/level/model/EditorObject.h"
#include "game/projectiles/Bullet.h"
#include "game/projectiles/pickups/CollectiblePlant.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>

namespace caveplantcalls
{

// Carries the construct call from construct() to local_construct(): only the target and the
// plant's UID travel, and execute() hands the UID on. The default arguments let one be made empty
// and then filled by serialize().
class RPCCavePlantConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCavePlantConstruct(ZeqBase* p = nullptr, int32_t id = 0) : RPC(true, true, false, p), uid(id) {}
    void serialize(Packet& packet) override
    {
        // One method both writes and reads, so this order is the format: target first, then the
        // UID.
        serializeTarget<CavePlant>(packet);
        packet.doVarInt(uid);
    }
    void execute() override { static_cast<CavePlant*>(target)->local_construct(uid); }
    int32_t uid;
};

KZ5_DECLARE_OVERRIDE_CALL(RPCCavePlantOnHit, RPCEnemyOnHit, CavePlant);
KZ5_DECLARE_OVERRIDE_CALL(RPCCavePlantOnKilled, RPCEnemyOnKilled, CavePlant);

} // namespace caveplantcalls

using namespace caveplantcalls;

ZEQ_REGISTER_CLASS(CavePlant, EnemyDamageStage);
ZEQ_REGISTER_CLASS(RPCCavePlantConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCCavePlantOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCCavePlantOnKilled, RPC);

namespace
{

const V3 CIRCLE_OFFSET(10.0f, 0.0f, 0.0f);
// The fruits fly into the upper half-circle, 50 to 200 units.
constexpr float FRUIT_MIN_SPEED = 50.0f;
constexpr float FRUIT_SPEED_RANGE = 150.0f;
// The burst: smoke puffs, the ring, the shake.
constexpr int PUFFS = 5;
constexpr float PUFF_MIN_DISTANCE = 50.0f;
constexpr float PUFF_MAX_DISTANCE = 100.0f;
constexpr int RING_TILING = 6;
constexpr float RING_RADIUS = 200.0f;
constexpr double RING_INNER_START = 0.5;
constexpr double RING_RATE = 2.0;
constexpr float SHAKE_AMPLITUDE = 0.025f;
constexpr float SHAKE_TIME = 1.0f;

// Yields a scenery object only if it implements CavePlantPlacement, otherwise null. Callers must
// expect null, since a UID can name nothing in this peer's level.
EditorObject* findPlant(int32_t uid)
{
    return levelbound::findPlacement<CavePlantPlacement>(levelbound::PlacementList::SCENERY, uid);
}

// Null both when there is no current controller and when the current one is not a GameController,
// so callers test the result.
GameController* gameController()
{
    return dynamic_cast<GameController*>(GameControllerView::current());
}

} // namespace

CavePlant::CavePlant()
{
    classprop_numDamageStages = STAGES;
    stagePoints = STAGE_POINTS;
    points = POINTS;
    pSkin = findOptionalSkin(u"cavePlant:4");
}

void CavePlant::construct(int32_t uid)
{
    RPCCavePlantConstruct(this, uid).call();
}

// Only hits and kills go out under this class's own names; any other call keeps the one its base
// picks.
ClassRecord* CavePlant::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::HIT:
        return RPCCavePlantOnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCCavePlantOnKilled::staticClass();
    default:
        return EnemyDamageStage::callClass(call);
    }
}

// Maps stage 0 to 0.5 and the last stage, 19, to 1.5, then multiplies by the plant's scale: stage
// 19 on a plant of scale 2 gives 3. The casts matter, because integer division would give 0 for
// each stage from 0 to 18.
float CavePlant::bloomScaleAt(int32_t stage, float overallScaling)
{
    return (float(stage) / float(STAGES - 1) + 0.5f) * overallScaling;
}

void CavePlant::local_construct(int32_t uid)
{
    Enemy::local_construct();
    // The UID is kept even when the search fails, because netSerializeState() sends the UID and
    // not the reference.
    placementUid = uid;
    placement.set(findPlant(uid));
    // The same draw, health and circle whether or not the plant is found, so that every peer
    // keeps in step; without a plant the server removes the bloom at its first step.
    fruitCount = int32_t(creature::sharedRandomI(FRUIT_SPREAD)) + MIN_FRUITS;
    maxHealth = HEALTH;
    setHealth(HEALTH, -1);
    auto* circle = new CollisionCircle;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
    circle->attachTo(this, CIRCLE_OFFSET, CIRCLE_RADIUS);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
}

// Copies the plant's colour, tip and heading into the bloom, so placement and fruitCount must be
// set first, by local_construct() or by reading the state. The tip stays in level space here;
// tick() turns it into a play-area position.
void CavePlant::netPostReplicate()
{
    EnemyDamageStage::netPostReplicate();
    CavePlantPlacement* p = getPlacement();
    if (!p) return;
    color = p->getFruitColor();
    tipPosition = p->getTipPosition();
    rotation.z = p->getEndHeading();
    updateXform();
    // Fronds are made only where drawing happens. The test for a first child keeps a repeated call
    // from hanging a second set: with 4 fruits, the first call adds 4 and the next adds none.
    if (ClientScope scope; scope.runs())
        if (!fruitList.getFirstChild())
            for (int32_t i = 0; i < fruitCount; ++i)
                fruitList.addChild(new CavePlantFrond(this, color));
}

// Swaps no skin: a stage shows as size. This only sets the goal of bloomScale; tick() advances it
// and copies its value into scale. Without a plant the scaling counts as 1.
void CavePlant::updateDamageStageSkin()
{
    CavePlantPlacement* p = getPlacement();
    bloomScale.moveTo(bloomScaleAt(damageStage, p ? p->getOverallScaling() : 1.0f), 0.0f);
}

void CavePlant::tick(double time, double dt)
{
    if (!getPlacement()) {
        // No plant (or it went with its level): out of sight until the server's removal.
        bHidden = true;
        if (ServerScope scope; scope.runs()) bDead = true;
        // Goes straight to GameObject, skipping the enemy's own step for a bloom that has no
        // plant.
        GameObject::tick(time, dt);
        return;
    }
    // Worked out afresh from the fixed level-space tip at each step, so camera travel never
    // accumulates: with the tip at x 900 and the camera at x 700, the bloom stands at x 200.
    position = levelbound::inPlay(tipPosition);
    // Brings the transform up to date with the new position before the enemy's step; the second
    // update below is needed because the scale changes after that step.
    updateXform();
    Enemy::tick(time, dt);
    bloomScale.tick(time, dt);
    scale.x = scale.y = bloomScale.value;
    updateXform();
    if (ServerScope scope; scope.runs()) {
        if (!bHidden) {
            // bSeen latches on the first step in view, and only then does being off screen remove
            // the bloom. Without it, a bloom spawned just outside the view would die before it was
            // ever shown.
            if (isOnScreen())
                bSeen = true;
            else if (bSeen)
                bDead = true;
        }
    }
    // The fronds live in this object's own fruitList, so they are stepped here and drawn in
    // render() by hand.
    if (ClientScope scope; scope.runs()) fruitList.tick(time, dt);
}

void CavePlant::render()
{
    if (ClientScope scope; scope.runs()) fruitList.render();
    EnemyDamageStage::render();
}

void CavePlant::local_onHit(GameObject* attacker, const V3& at, bool killed)
{
    EnemyDamageStage::local_onHit(attacker, at, killed);
    if (ClientScope scope; scope.runs()) {
        // Grows with damage from 0 at stage 0 to 1 at stage 19; stage 10 gives about 0.53. The
        // clamp holds it there should the stage leave that range. It is passed as both of the last
        // two arguments, where the death sound passes -0.25 and 0.25.
        const float p = std::clamp(float(damageStage) / float(STAGES - 1), 0.0f, 1.0f);
        playPositionalSound(creature::sound(u"plantDamage"), at, p, p);
    }
}

void CavePlant::local_onKilled(GameObject* killer)
{
    EnemyDamageStage::local_onKilled(killer);
    // Refreshes the bounds before their centre is read, since the fruits, smoke and ring all start
    // from that point.
    calcBoundingSphere();
    const V3 centre = boundsCenter;
    CavePlantPlacement* p = getPlacement();
    // If the plant has already gone with its level, the colour that netPostReplicate() copied
    // still serves.
    const UColor fruit = p ? p->getFruitColor() : color;
    // Only the server makes the pickups, so it can draw from gameRandom rather than from the
    // shared sequence that the fruit count uses.
    if (ServerScope scope; scope.runs()) {
        GameController* gc = gameController();
        for (int32_t i = 0; i < fruitCount; ++i) {
            auto* item = new CollectiblePlant;
            if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(item, 0);
            // Two separate declarators fix the order of the draws, which calls inside the argument
            // list would not. Draws of 0.5 and 0.5 give an angle of half PI, the middle of the
            // upper half-circle, and a speed of 125.
            const float r = gameRandom.getF(), r2 = gameRandom.getF();
            item->spawn(centre.x, centre.y, creature::PI * r, FRUIT_MIN_SPEED + FRUIT_SPEED_RANGE * r2, fruit,
                        centre.z);
            item->netCallPostReplicate();
            item->netCallPostReplicateTree();
            if (gc && gc->pickupLayer) gc->pickupLayer->netAddChild(item);
        }
    }
    if (ClientScope scope; scope.runs()) {
        if (Texture* smoke = findOptionalTexture(u"smoke"))
            addLocalEffect(new ParticleBurstEffect(PUFFS, centre, PUFF_MAX_DISTANCE, 0.0f, creature::TWO_PI, 1.0f, 2.0f,
                                                   fruit, smoke, 1.0f, 2.0f, PUFF_MIN_DISTANCE));
        // The cast also drops a skin that is not a Quad; the ring is then left out and the rest of
        // the burst goes on.
        if (auto* ring = dynamic_cast<Quad*>(findOptionalSkin(u"ringC:0")))
            addLocalEffect(
                new ExpandingRing(ring, RING_TILING, centre, fruit, RING_RADIUS, RING_INNER_START, RING_RATE));
        playPositionalSound(creature::sound(u"plantDie"), position, -0.25f, 0.25f);
        if (GameController* gc = gameController()) gc->local_shakeCamera(SHAKE_AMPLITUDE, SHAKE_TIME);
    }
}

void CavePlant::netSerializeState(Packet& packet)
{
    EnemyDamageStage::netSerializeState(packet);
    // Read into a local first, so that a failed read leaves placementUid as it was.
    int32_t uid = placementUid;
    packet.doVarInt(uid);
    bloomScale.netSerializeState(packet);
    packet.doVarInt(fruitCount);
    // A writer is finished here; what follows repairs and derives values that only a reader needs.
    if (!packet.isReading() || packet.hasReadError()) return;
    // A damaged count cannot hang a drawing peer on fruits.
    fruitCount = std::clamp(fruitCount, MIN_FRUITS, MIN_FRUITS + int32_t(FRUIT_SPREAD) - 1);
    // A joining peer's bloom goes on from the size it has, not from nothing.
    const float grown = bloomScale.progress >= 0.0f ? std::min(bloomScale.progress, 1.0f) : 0.0f;
    // Rebuilds the current size from the curve's ends and its progress. Progress below 0 counts as
    // not started and progress above 1 as finished, so the size never comes from outside the
    // curve's span.
    bloomScale.value = InterpolatedValue::interpolate(bloomScale.type, bloomScale.from, bloomScale.to, grown);
    placementUid = uid;
    // The reference itself never travels: each reader looks the UID up in its own loaded level and
    // may end up with null, which tick() handles.
    placement.set(findPlant(uid));
}
