// The crystals' common part (calls, circles, stages, hits and death) and the scenery crystal that
// keeps to its level placement.
#include "game/enemies/crystals/Crystal.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/system/Log.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/effects/BurstShards.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/NavLevelCommands.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorObject.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>

namespace crystalcalls
{

// Breakable crystals whose health stages drive both their look and their collision. Construction
// attaches a row of circles from base to tip, and their order is the index that the damage code
// counts with. When the stage changes, the circles beyond the remaining length are switched off
// and shards fly from the break. Sounds, shards and camera shake run in client scope. The scenery
// kind also binds to a level placement by id, follows it relative to the camera and is removed by
// the server once it has passed.
class RPCCrystalConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCCrystalConstruct(ZeqBase* c = nullptr) : RPC(true, true, false, c) {}
    void serialize(Packet& packet) override { serializeTarget<Crystal>(packet); }
    void execute() override { static_cast<Crystal*>(target)->local_construct(); }
};

class RPCCrystalSceneryConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCCrystalSceneryConstruct(ZeqBase* c = nullptr, int32_t u = 0) : RPC(true, true, false, c), uid(u) {}
    void serialize(Packet& packet) override
    {
        // The same method writes and reads, so the target and then the id is the wire order for
        // both ends.
        serializeTarget<CrystalScenery>(packet);
        packet.doVarInt(uid);
    }
    void execute() override { static_cast<CrystalScenery*>(target)->local_construct(uid); }
    int32_t uid;
};

KZ5_DECLARE_OVERRIDE_CALL(RPCCrystalOnHit, RPCEnemyOnHit, Crystal);
KZ5_DECLARE_OVERRIDE_CALL(RPCCrystalOnKilled, RPCEnemyOnKilled, Crystal);

} // namespace crystalcalls

using namespace crystalcalls;

ZEQ_REGISTER_CLASS(Crystal, EnemyDamageStage);
ZEQ_REGISTER_CLASS(RPCCrystalConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCCrystalOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCCrystalOnKilled, RPC);
ZEQ_REGISTER_CLASS(CrystalScenery, Crystal);
ZEQ_REGISTER_CLASS(RPCCrystalSceneryConstruct, RPC);

namespace
{

using creature::PI;

// Neighbouring circles overlap, which leaves no gap along the crystal: the first reaches x = 81 +
// 40 = 121 and the second begins at 146 - 38 = 108.
struct Circle {
    V3 offset;
    float radius;
};
// From the base (left) to the tip, in the frame of the crystal's sheet (origin at the base).
const Circle CIRCLE_TABLE[Crystal::CIRCLES] = {{V3(81.0f, -3.0f, 0.0f), 40.0f},   {V3(146.0f, -13.0f, 0.0f), 38.0f},
                                               {V3(199.0f, -17.0f, 0.0f), 38.0f}, {V3(228.0f, 23.0f, 0.0f), 34.0f},
                                               {V3(265.0f, -4.0f, 0.0f), 51.0f},  {V3(319.0f, -5.0f, 0.0f), 31.0f},
                                               {V3(356.0f, -3.0f, 0.0f), 20.0f}};

// The shards of a broken piece fly up and to both sides, never straight down.
constexpr float SHARD_DIRECTION = PI / 2.0f;
constexpr float SHARD_SPREAD = 3.0f * PI / 2.0f;
constexpr float SHARD_SPEED_MIN = 100.0f;
constexpr float SHARD_SPEED_MAX = 300.0f;
constexpr float SHARD_SIZE_MIN = 0.25f;
constexpr float SHARD_SIZE_MAX = 0.75f;
constexpr int STAGE_SHARDS = 4;
constexpr int DEATH_SHARDS = 8;
constexpr float SHATTER_PITCH = -0.25f;
constexpr float IMPACT_PITCH = 0.25f;
constexpr float SHAKE = 0.025f;
constexpr float STAGE_SHAKE_TIME = 0.5f;
constexpr float DEATH_SHAKE_TIME = 1.0f;

// Does nothing when there is no current view or the view is not a GameController.
void shakeHere(float amplitude, float duration)
{
    if (auto* gc = dynamic_cast<GameController*>(GameControllerView::current()))
        gc->local_shakeCamera(amplitude, duration);
}

} // namespace

// ---- the common crystal ----

Crystal::Crystal() : crystalSheet(findOptionalTexture(u"crystal"))
{
    // Stages follow the sheet, while the circles come from a fixed table. With seven frames, one
    // circle goes with each stage.
    classprop_numDamageStages = std::max(1, creature::frameCount(crystalSheet));
    crystalPart.pSkin = creature::frameOf(crystalSheet, 0);
    crystalPart.updateXform();
}

void Crystal::construct()
{
    RPCCrystalConstruct(this).call();
}

ClassRecord* Crystal::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::HIT:
        return RPCCrystalOnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCCrystalOnKilled::staticClass();
    default:
        return EnemyDamageStage::callClass(call);
    }
}

void Crystal::local_construct()
{
    Enemy::local_construct();
    maxHealth = MAX_HEALTH;
    setHealth(maxHealth, -1);
    NetRoleBase* role = NetRoleBase::current();
    // The table order becomes the circle index. Reordering the rows would make the wrong pieces
    // vanish and throw shards.
    for (const Circle& c : CIRCLE_TABLE) {
        auto* circle = new CollisionCircle;
        if (role) role->registerObject(circle, 0);
        circle->attachTo(this, c.offset, c.radius);
        circle->netCallPostReplicate();
        circle->netCallPostReplicateTree();
    }
}

// Walks the child list and counts circles, passing over children of other types. An index that is
// negative or past the end gives null, which onDamageStageChanged uses to end its loop.
CollisionCircle* Crystal::circle(int32_t i) const
{
    int32_t n = 0;
    for (ZeqBase* c = circles.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        auto* found = dynamic_cast<CollisionCircle*>(c);
        if (!found) continue;
        if (n++ == i) return found;
    }
    return nullptr;
}

void Crystal::tick(double time, double dt)
{
    // The part is drawn with the crystal's transform, so a subclass must set its position and call
    // updateXform before it calls this tick.
    crystalPart.setPostMatrix(xform);
    EnemyDamageStage::tick(time, dt);
}

void Crystal::render()
{
    crystalPart.render();
    EnemyDamageStage::render();
}

void Crystal::updateDamageStageSkin()
{
    Skin* frame = creature::frameOf(crystalSheet, damageStage);
    // A missing frame keeps the old picture, and an unchanged one skips the transform update.
    if (frame && frame != crystalPart.pSkin) {
        crystalPart.pSkin = frame;
        crystalPart.updateXform();
    }
}

void Crystal::throwShards(int32_t i, int count)
{
    CollisionCircle* piece = circle(i);
    if (!piece) return;
    // The world position is refreshed first because the effect reads it straight afterwards.
    piece->updateWorldPosition();
    // Shard size follows the horizontal scale: a crystal at scale 2 throws shards of size 0.5 to
    // 1.5.
    const float size = scale.x;
    addLocalEffect(new CrystalDebrisEffect(count, piece->position.x, piece->position.y, piece->position.z, SHARD_SPREAD,
                                           SHARD_SPEED_MAX, SHARD_SPEED_MIN, SHARD_SIZE_MIN * size,
                                           SHARD_SIZE_MAX * size, crystalPart.color, 1.0, 0.0, SHARD_DIRECTION));
}

void Crystal::onDamageStageChanged()
{
    // The tip goes first: the circles left standing are those below the stages still to come.
    const int32_t standing = classprop_numDamageStages - damageStage;
    // With seven stages, stage 1 leaves six standing: circles 0 to 5 stay on and circle 6 goes
    // off. Every circle is set again from the stage, so a jump over several stages still ends with
    // the right ones enabled.
    for (int32_t i = 0;; ++i) {
        CollisionCircle* c = circle(i);
        if (!c) break;
        c->bEnabled = i < standing;
    }
    // The circles are switched before this test because collision has to change on peers without
    // client scope too.
    ClientScope scope;
    if (!scope.runs()) return;
    // The index of the first circle switched off equals the number standing. After a jump over
    // several stages, shards come from that one piece and not from the others lost with it.
    throwShards(standing, STAGE_SHARDS);
    playPositionalSound(creature::sound(u"glassShatterLight"), position, SHATTER_PITCH, SHATTER_PITCH);
    shakeHere(SHAKE, STAGE_SHAKE_TIME);
}

void Crystal::local_onHit(GameObject* attacker, const V3& at, bool killed)
{
    EnemyDamageStage::local_onHit(attacker, at, killed);
    if (ClientScope scope; scope.runs())
        playPositionalSound(creature::pick(creature::soundGroup(u"impactCrystals")), at, -IMPACT_PITCH, IMPACT_PITCH);
}

void Crystal::local_onKilled(GameObject* killer)
{
    EnemyDamageStage::local_onKilled(killer);
    ClientScope scope;
    if (!scope.runs()) return;
    // Circle 0 is the base, the last piece left, so the final burst starts there.
    throwShards(0, DEATH_SHARDS);
    playPositionalSound(creature::sound(u"glassShatterHeavy"), position, SHATTER_PITCH, SHATTER_PITCH);
    shakeHere(SHAKE, DEATH_SHAKE_TIME);
}

// ---- the scenery crystal ----

std::function<ZeqBase*(int32_t uid)> CrystalScenery::findPlacement = [](int32_t uid) -> ZeqBase* {
    // With no level loaded the lookup gives null, which bind treats like an unknown id.
    EditorLevel* level = EditorLevel::current();
    return level ? EditorLevel::findEditorObjectByUID(level->miscList, uid) : nullptr;
};

CrystalScenery::CrystalScenery()
{
    stagePoints = STAGE_POINTS;
    points = POINTS;
}

void CrystalScenery::construct(int32_t placementUid)
{
    RPCCrystalSceneryConstruct(this, placementUid).call();
}

CrystalPlacement* CrystalScenery::getPlacement() const
{
    return dynamic_cast<CrystalPlacement*>(placement.get());
}

void CrystalScenery::bind(int32_t uid)
{
    // The id is kept even when the lookup fails, so netSerializeState still passes on what was
    // asked for.
    placementUid = uid;
    ZeqBase* found = findPlacement ? findPlacement(uid) : nullptr;
    // The reference holds a ZeqBase, and CrystalPlacement is a separate interface. An object with
    // the right id but the wrong type is therefore stored as null.
    placement.set(dynamic_cast<CrystalPlacement*>(found) ? found : nullptr);
    if (placement.get()) return;
    // A placement the level lacks leaves the crystal without a place: the server lets it go, a
    // client keeps it inert until the server's delete arrives.
    zeqLog(u"CrystalScenery: no crystal placement with editor UID %d", uid);
    if (ServerScope scope; scope.runs()) bDead = true;
}

void CrystalScenery::local_construct(int32_t uid)
{
    Crystal::local_construct();
    bind(uid);
}

void CrystalScenery::tick(double time, double dt)
{
    CrystalPlacement* p = getPlacement();
    // Without a placement the whole tick is skipped, the parent's included.
    if (!p) return;
    // The placement is in level space and the crystal is relative to the camera: a placement at x
    // = 500 with the camera at 420 puts the crystal at 80.
    const V3 at = p->getCrystalPosition();
    const V3 camera = levelCameraPosition();
    position = V3(at.x - camera.x, at.y - camera.y, at.z - camera.z);
    updateXform();
    Crystal::tick(time, dt);
    ServerScope scope;
    if (!scope.runs()) return;
    // Visibility is worked out after the parent's tick, which has just given the part its new
    // transform.
    crystalPart.calcVisibility();
    // Seen once and scrolled out of view, it has served its turn; one never seen waits for the rail.
    if (crystalPart.bVisible)
        bSeen = true;
    else if (bSeen)
        bDead = true;
    auto* gc = dynamic_cast<GameController*>(GameControllerView::current());
    const float rail = p->getDisappearRail();
    // This applies whether or not the crystal was ever seen. With a limit of 300 it stays at
    // exactly 300 and goes beyond that; a limit of 0 or less switches the test off.
    if (rail > 0.0f && gc && gc->cameraRailDistanceTravelledTotal > rail) bDead = true;
}

void CrystalScenery::netPostReplicate()
{
    EnemyDamageStage::netPostReplicate();
    if (CrystalPlacement* p = getPlacement()) {
        // Turn, size and tint are taken here and not in tick, which follows the position alone.
        rotation = p->getCrystalRotation();
        updateXform();
        scale = p->getCrystalScale();
        updateXform();
        crystalPart.color = p->getCrystalColour();
    }
}

void CrystalScenery::netSerializeState(Packet& packet)
{
    EnemyDamageStage::netSerializeState(packet);
    // The id travels through a local copy, so a failed read leaves the current id and binding as
    // they were. A good read goes through bind, which sets both together.
    int32_t uid = placementUid;
    packet.doVarInt(uid);
    if (packet.isReading() && !packet.hasReadError()) bind(uid);
}
