// The spawner: its remote calls, the server's batches and groups with the release budget, the
// rippling ring and the flare, sound and smoke of the rendering peers.
#include "game/enemies/formations/Spawner.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/effects/FlareFlash.h"
#include "engine/media/images/Quad.h"
#include "game/effects/SmokeEffects.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/level/CollisionCircle.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <numbers>

namespace spawnercalls
{

// Sets a spawner up on each peer. The timings and counts are sent as values, and local_construct
// builds the hold queue and the circle from them on each side.
class RPCSpawnerConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCSpawnerConstruct(ZeqBase* s = nullptr, double i = 0.0, double g = 0.0, double b = 0.0, int32_t n = 0,
                        int32_t k = 0)
        : RPC(true, true, false, s), initialDelay(i), groupPause(g), batchPause(b), groupBatches(n), batch(k)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Spawner>(packet);
        packet.doHalfDouble(initialDelay);
        packet.doHalfDouble(groupPause);
        packet.doHalfDouble(batchPause);
        packet.doVarInt(groupBatches);
        packet.doVarInt(batch);
    }
    void execute() override
    {
        static_cast<Spawner*>(target)->local_construct(initialDelay, groupPause, batchPause, groupBatches, batch);
    }
    double initialDelay;
    double groupPause;
    double batchPause;
    int32_t groupBatches;
    int32_t batch;
};

// Hands an enemy to the spawner to be held. The body, local_add, is inherited; Spawner itself
// defines only the sender.
class RPCSpawnerAdd : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCSpawnerAdd(ZeqBase* s = nullptr, ZeqBase* o = nullptr) : RPC(true, true, false, s), object(o) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<Spawner>(packet);
        packet.doPointer2(object);
        // Only an enemy can be held; any other object is damaged data.
        if (packet.isReading() && object && !dynamic_cast<Enemy*>(object)) {
            // The reference is cleared as well as the error set, so that a wrong object does not
            // stay in the call. A null reference passes the test above and is not an error here.
            packet.setReadError();
            object = nullptr;
        }
    }
    void execute() override { static_cast<Spawner*>(target)->local_add(object); }
    ZeqBase* object;
};

// Replaces the release budget and the refill threshold together; local_setLimits explains how the
// two interact.
class RPCSpawnerSetLimits : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCSpawnerSetLimits(ZeqBase* s = nullptr, int32_t t = 0, int32_t c = 0)
        : RPC(true, true, false, s), threshold(t), count(c)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Spawner>(packet);
        packet.doVarInt(threshold);
        packet.doVarInt(count);
    }
    void execute() override { static_cast<Spawner*>(target)->local_setLimits(threshold, count); }
    int32_t threshold;
    int32_t count;
};

// The first flag is false, which leaves the server out: the flare and the sound are only for peers
// that show the game.
class RPCSpawnerSpawnEffect : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCSpawnerSpawnEffect(ZeqBase* s = nullptr) : RPC(false, true, false, s) {}
    void serialize(Packet& packet) override { serializeTarget<Spawner>(packet); }
    void execute() override { static_cast<Spawner*>(target)->local_spawnEffect(); }
};

// Spawner's own versions of two inherited calls. callClass hands them out, so the general enemy
// senders reach this class through them.
KZ5_DECLARE_OVERRIDE_CALL(RPCSpawnerSetIntangible, RPCGameObjectSetIntangible, Spawner);
KZ5_DECLARE_OVERRIDE_CALL(RPCSpawnerVanish, RPCEnemyVanish, Spawner);

// The ids were fixed under other names: never recompute them from these.
ZEQ_REGISTER_CLASS_ID(RPCSpawnerConstruct, RPC, 0x0b890e15u);
ZEQ_REGISTER_CLASS_ID(RPCSpawnerAdd, RPC, 0xfcea08feu);
ZEQ_REGISTER_CLASS(RPCSpawnerSetLimits, RPC);
ZEQ_REGISTER_CLASS(RPCSpawnerSpawnEffect, RPC);
ZEQ_REGISTER_CLASS(RPCSpawnerSetIntangible, RPC);
ZEQ_REGISTER_CLASS(RPCSpawnerVanish, RPC);

} // namespace spawnercalls

using namespace spawnercalls;

ZEQ_REGISTER_CLASS_ID(Spawner, NavEnemy, 0x528b366du);

Spawner::Spawner()
{
    bCountsInStatistics = false;
    bRequired = true;
    bChainBonus = true;
    bRemoveWhenEmpty = true;
    setSkin(findOptionalSkin(u"spawner:0"));
    // The ring's rest grid: straight at its frame's own size.
    ringMesh = new MeshSkin;
    // 7 by 7 gives 49 knots. The mesh is made even when its picture is missing, because tick uses
    // ringMesh without testing it.
    ringMesh->init(RING_KNOTS, RING_KNOTS);
    if (auto* quad = dynamic_cast<Quad*>(findOptionalSkin(u"spawner:1")))
        ringMesh->setSourceQuad(quad, false, false, false);
    ringMesh->layoutStraight(-1.0f, -1.0f);
    // Freezing keeps this flat layout as the rest shape that tick returns to before each new
    // ripple, so it must follow layoutStraight.
    ringMesh->freezeGrid();
    ringPart.pSkin = ringMesh;
    // ringPart now owns the mesh. ringMesh is only a second pointer to it and must not be deleted
    // separately.
    ringPart.bOwnsSkin = true;
    ringPart.position = hatchOffset();
    ringPart.updateXform();
}

// Without the sprite's frame the offset is zero, and the ring and the circle then sit on the
// spawner's own position.
V3 Spawner::hatchOffset() const
{
    Skin* frame = findOptionalSkin(u"spawner:0");
    return frame ? frame->origin : V3();
}

ClassRecord* Spawner::callClass(EnemyCall call) const
{
    if (call == EnemyCall::INTANGIBLE) return RPCSpawnerSetIntangible::staticClass();
    if (call == EnemyCall::VANISH) return RPCSpawnerVanish::staticClass();
    return EnemyHoldQueue::callClass(call);
}

// ---------------------------------------------------------------------------------------------
// Senders

void Spawner::construct(int32_t groupBatches, int32_t batch, double initialDelay, double groupPause, double batchPause)
{
    // The order changes here: construct takes the counts first, the call takes the delays first.
    // Numbers convert silently between int and double, so a swapped argument would still compile.
    RPCSpawnerConstruct(this, initialDelay, groupPause, batchPause, groupBatches, batch).call();
}

void Spawner::add(ZeqBase* object)
{
    RPCSpawnerAdd(this, object).call();
}

void Spawner::setLimits(int32_t threshold, int32_t count)
{
    RPCSpawnerSetLimits(this, threshold, count).call();
}

void Spawner::spawnEffect()
{
    RPCSpawnerSpawnEffect(this).call();
}

// ---------------------------------------------------------------------------------------------
// Bodies

void Spawner::local_construct(double initialDelay, double groupPause, double batchPause, int32_t groupBatches,
                              int32_t batch)
{
    Enemy::local_construct();
    // The first batch waits for the initial delay; afterwards releaseBatch sets this timer.
    releaseTimer = initialDelay;
    groupDelay = groupPause;
    separationDelay = batchPause;
    groupSize = groupBatches;
    batchCount = batch;
    createHoldQueue();
    auto* circle = new CollisionCircle;
    // The circle is registered before it is attached, and the post-replicate calls come last, when
    // it has its owner, offset and radius.
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
    circle->attachTo(this, hatchOffset(), CIRCLE_RADIUS);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
    netGotoState(STATE_RELEASING, 0.0);
}

// With threshold 2 and count 6, six enemies may leave, then the spawner waits until two or fewer
// live. If two are left, the next budget is 6 - 2 = 4, which brings the group back to six. A new
// limit refills the budget at once but does not change the state, so a waiting spawner goes on
// waiting for the threshold.
void Spawner::local_setLimits(int32_t threshold, int32_t count)
{
    refillThreshold = threshold;
    releaseCount = count;
    releasesLeft = count;
}

// The flare appears at the navigator's position, where the released enemies start, and the sound
// plays at the spawner's own. Without a controller or flash layer there is no flare, but the sound
// is still asked for.
void Spawner::local_spawnEffect()
{
    Navigator* nav = getNavigator();
    const V3 at = nav ? nav->position : position;
    GameController* gc = controller();
    if (gc && gc->playerFlashLayer)
        gc->playerFlashLayer->addChild(new FlareFlash(findOptionalSkin(u"flareSmall:0"), at, 0xff80ff00u, 4.0f, 4.0));
    playPositionalSound(dynamic_cast<Sound*>(findOptionalResource(u"spawnerSpawn")), position, 0.0f, 0.0f);
}

void Spawner::local_vanish()
{
    ClientScope scope;
    if (!scope.runs()) return;
    // The smoke's pictures are fatal when missing: content without them shows none.
    const bool bPictures = findOptionalResource(u"smoke") && findOptionalResource(u"explosion");
    // The smoke scales with the spawner: a boundsRadius of 40 passes radii of 20 and 60. The sound
    // below does not depend on the pictures.
    if (GameController* gc = controller(); bPictures && gc && gc->effectsLayer)
        gc->effectsLayer->addChild(new SmokeExplosionEffect(
            8, position, 0.5f * boundsRadius, 1.5f * boundsRadius, 0.0f, 2.0f * std::numbers::pi_v<float>, 1.5f, 3.0f,
            0u, 0xff008000u, 0xff80ff00u, nullptr, nullptr, nullptr, 2.0, 4.0));
    playSoundWithVolume(dynamic_cast<Sound*>(findOptionalResource(u"vanish")), 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Frames

void Spawner::tick(double time, double dt)
{
    countHeldAsRequired();
    // Only the server counts down and releases; the clients learn of a batch through the effect
    // call and the state change.
    if (ServerScope scope; scope.runs()) {
        if (state == STATE_RELEASING) {
            releaseTimer -= dt;
            // At most one batch leaves per tick. The timer is then set afresh, so time beyond zero
            // is not carried over.
            if (releaseTimer <= 0.0) releaseBatch();
        } else if (state == STATE_WAITING_FOR_REFILL) {
            const int32_t members = countLiveMembers();
            if (members <= refillThreshold) {
                releasesLeft = releaseCount - members;
                // The timer stood still while waiting. The delay set by the last batch still has
                // to run out before the next one leaves.
                netGotoState(STATE_RELEASING, 0.0);
            }
        }
    }
    if (ClientScope scope; scope.runs()) {
        // The ripple starts from the rest shape in each frame; applied to the last frame's knots
        // it would pile up. The vertex buffer is updated last so that it gets the finished knots.
        ringMesh->unfreezeGrid();
        ringMesh->applyRipple(static_cast<float>(8.0 * time), 8.0f, V3(), 10.0f, 50.0f, false);
        ringMesh->updateVertexBuffer();
    }
    NavEnemy::tick(time, dt);
}

// Lets out one batch and sets the wait for the next. With groupSize 3, separationDelay 0.5 and
// groupDelay 4, batches leave at 0, 0.5 and 1, and the next group starts at 5, give or take the
// length of a tick.
void Spawner::releaseBatch()
{
    Navigator* nav = getNavigator();
    const V3 at = nav ? nav->position : position;
    const float heading = nav ? nav->heading : rotation.z;
    int32_t released = 0;
    // The budget is not tested inside the loop, so a started batch goes out whole: with one
    // release left and a batch of three, releasesLeft ends at -2.
    for (int32_t i = 0; i < batchCount; ++i) {
        Enemy* next = firstHeld();
        if (!next) continue;
        // The enemy starts at the hatch and goes on from there with its own commands.
        if (Navigator* its = next->getNavigator()) {
            auto* start = new NavFixedPoint;
            if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(start, 0);
            start->setup(at, heading);
            start->netCallPostReplicate();
            start->netCallPostReplicateTree();
            its->setPreviousCommand(start);
        }
        // The next pass asks firstHeld again, so the loop relies on release taking this enemy off
        // the hold list.
        release(next);
        --releasesLeft;
        ++released;
    }
    if (released > 0) spawnEffect();
    // An empty batch still counts towards the group, though it shows no effect and uses no budget.
    if (++groupCounter < groupSize) {
        releaseTimer = separationDelay;
    } else {
        releaseTimer = groupDelay;
        groupCounter = 0;
    }
    // Tested with <= because a whole batch can take the budget below zero.
    if (releasesLeft <= 0) netGotoState(STATE_WAITING_FOR_REFILL, 0.0);
}

bool Spawner::isGroupEmpty() const
{
    Navigator* nav = getNavigator();
    // Commands are children of the navigator, so a first child means the spawner still has
    // somewhere to go. Having no navigator counts as having no commands left.
    return EnemyHoldQueue::isGroupEmpty() && !(nav && nav->getFirstChild()) && !bOptional;
}

void Spawner::updateXform()
{
    GameObject::updateXform();
    // The base call must come first, as it brings xform up to date. The ring keeps its own hatch
    // offset and gets the spawner's matrix on top.
    if (ClientScope scope; scope.runs()) ringPart.setPostMatrix(xform);
}

void Spawner::render()
{
    // Drawn first so that the sprite covers it.
    if (ClientScope scope; scope.runs()) ringPart.render();
    Enemy::render();
}
