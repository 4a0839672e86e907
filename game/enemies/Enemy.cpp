// Enemies: their remote calls, health and damage, the kill, timed fire, vanishing and the key glow.
#include "game/enemies/Enemy.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/fonts/FloatingText.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/level/CoronaGlow.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/pickups/Collectible.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

namespace enemycalls
{

class RPCEnemyConstruct : public RPCEnemyBase
{
    ZEQ_DECLARE_CLASS();

public:
    // The default argument lets the class registry build an empty call, whose target then arrives
    // through serialize.
    explicit RPCEnemyConstruct(ZeqBase* e = nullptr) : RPCEnemyBase(e) {}
    void serialize(Packet& packet) override { serializeTarget<Enemy>(packet); }
    void execute() override { enemy()->local_construct(); }
};

class RPCEnemyAddDrop : public RPCEnemyBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCEnemyAddDrop(ZeqBase* e = nullptr, ZeqBase* o = nullptr) : RPCEnemyBase(e), object(o) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<Enemy>(packet);
        packet.doPointer2(object);
        // Only a pickup rides with an enemy until it falls.
        if (packet.isReading() && object && !dynamic_cast<Collectible*>(object)) {
            packet.setReadError();
            object = nullptr;
        }
    }
    void execute() override { enemy()->local_addDrop(object); }
    ZeqBase* object;
};

class RPCEnemySetHealth : public RPCEnemyBase
{
    ZEQ_DECLARE_CLASS();

public:
    // A negative destruction stands for "same as the health"; local_setHealth resolves it, so the
    // raw value travels.
    RPCEnemySetHealth(ZeqBase* e = nullptr, int32_t h = 0, int32_t d = 0) : RPCEnemyBase(e), health(h), destruction(d)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Enemy>(packet);
        packet.doVarInt(health);
        packet.doVarInt(destruction);
    }
    void execute() override { enemy()->local_setHealth(health, destruction); }
    int32_t health;
    int32_t destruction;
};

class RPCEnemySetOptional : public RPCEnemyBase
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCEnemySetOptional(ZeqBase* e = nullptr) : RPCEnemyBase(e) {}
    void serialize(Packet& packet) override { serializeTarget<Enemy>(packet); }
    void execute() override { enemy()->local_setOptional(); }
};

class RPCEnemySpawnCoronaGlow : public RPCEnemyBase
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCEnemySpawnCoronaGlow(ZeqBase* e = nullptr) : RPCEnemyBase(e) {}
    void serialize(Packet& packet) override { serializeTarget<Enemy>(packet); }
    void execute() override { enemy()->local_spawnCoronaGlow(); }
};

ZEQ_REGISTER_CLASS(RPCEnemyConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCEnemyAddDrop, RPC);
ZEQ_REGISTER_CLASS(RPCEnemySetHealth, RPC);
ZEQ_REGISTER_CLASS(RPCEnemySetOptional, RPC);
ZEQ_REGISTER_CLASS(RPCEnemySpawnCoronaGlow, RPC);

// A reference field on the wire: the object id both ways. A received object must be of the
// field's kind (`fits`); anything else is damaged data and leaves the field clear.
template <class Fits> void serializeRef(Packet& packet, ObjectRef& ref, Fits fits)
{
    ZeqBase* object = ref.get();
    packet.doPointer2(object);
    // The kind test is for received ids alone; a sender writes its reference as it stands.
    if (!packet.isReading()) return;
    // Null passes without an error, because an unset reference is a valid state to send.
    if (object && !fits(object)) {
        packet.setReadError();
        object = nullptr;
    }
    ref.set(object);
}

// The enemy's drop container: a plain holder that is no other part of the world.
bool isPlainHolder(ZeqBase* object)
{
    // Compares the exact class. A dynamic_cast would accept everything here, since each object
    // already is a ZeqBase.
    return object->getClass() == ZeqBase::staticClass();
}

// Deletes a part the enemy owns outside the tree. While a role is being destroyed (none is current)
// the role deletes its registered objects itself.
void deletePart(ObjectRef& ref, bool bOwnerRegistered)
{
    ZeqBase* part = ref.get();
    if (!part) return;
    // An owner that was never registered has no role to clean up after it, so its part is deleted
    // here even when no role is current.
    if (bOwnerRegistered && !NetRoleBase::current()) return;
    // Cleared before the delete, so the field does not point at a part that is being torn down.
    ref.set(nullptr);
    part->netDelete();
}

} // namespace enemycalls

using namespace enemycalls;

ZEQ_REGISTER_CLASS(RPCEnemyOnHitNoDamage, RPC);
ZEQ_REGISTER_CLASS(RPCEnemyOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCEnemyOnKilled, RPC);
ZEQ_REGISTER_CLASS(RPCEnemyVanish, RPC);
ZEQ_REGISTER_CLASS(RPCEnemyFire, RPC);

ZEQ_REGISTER_CLASS(Enemy, GameObject);

Enemy::Enemy()
{
    position = V3(0.0f, -4096.0f, 0.0f);
    // The circles attached before the enemy first moves are placed by its transform: it starts at
    // the parking spot, out of every view, and not at the world's origin, where a waiting enemy
    // made tangible could be shot, rammed or steered at in the middle of the field.
    updateXform();
    // The same debug bit turns on the navigator and health drawing in render.
    if (zeq && (zeq->debugLevel & 0x100)) setSkin(findOptionalSkin(u"debugGroup:0"));
}

Enemy::~Enemy()
{
    // The parts hang outside the object tree, so no parent deletes them. Whether this enemy was
    // registered decides who does, see deletePart.
    const bool bRegistered = isValidUID();
    deletePart(coronaGlow, bRegistered);
    deletePart(dropContainer, bRegistered);
    deletePart(navigator, bRegistered);
}

GameController* Enemy::controller()
{
    // Null when there is no current controller or when it is a plain view, so callers test the
    // result.
    return dynamic_cast<GameController*>(GameControllerView::current());
}

NavEnemy* Enemy::getGroupLeader() const
{
    // The wire accepts any other Enemy as leader, but one that is no NavEnemy reads as null here,
    // and the enemy then counts as leaderless.
    return dynamic_cast<NavEnemy*>(groupLeader.get());
}

void Enemy::construct()
{
    RPCEnemyConstruct(this).call();
}

void Enemy::setHealth(int32_t newHealth, int32_t destruction)
{
    RPCEnemySetHealth(this, newHealth, destruction).call();
}

void Enemy::setOptional()
{
    RPCEnemySetOptional(this).call();
}

void Enemy::addDrop(ZeqBase* object)
{
    RPCEnemyAddDrop(this, object).call();
}

ClassRecord* Enemy::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::FIRE:
        return RPCEnemyFire::staticClass();
    case EnemyCall::HIT:
        return RPCEnemyOnHit::staticClass();
    case EnemyCall::HIT_NO_DAMAGE:
        return RPCEnemyOnHitNoDamage::staticClass();
    case EnemyCall::KILLED:
        return RPCEnemyOnKilled::staticClass();
    case EnemyCall::VANISH:
        return RPCEnemyVanish::staticClass();
    case EnemyCall::INTANGIBLE:
        return RPCGameObjectSetIntangible::staticClass();
    case EnemyCall::STATE_CHANGE:
        return RPCGameObjectOnStateChange::staticClass();
    }
    // Reached only by a value outside the enum; makeCall turns the null into its error.
    return nullptr;
}

template <class Call> std::unique_ptr<Call> Enemy::makeCall(EnemyCall kind)
{
    // The record picks the class that is built, which may be a subclass's own call. The template
    // argument is the base call whose fields the sender fills in, so an override's class has to
    // derive from it.
    ClassRecord* record = callClass(kind);
    RPC* made = record ? record->tryCreate<RPC>() : nullptr;
    auto* call = dynamic_cast<Call*>(made);
    if (!call) {
        // Covers an object of the wrong kind; deleting null does nothing when none was made.
        delete made;
        ZEQ_ERROR(u"Enemy '%s' names no call of the right kind for call %d.", getClass()->name.c_str(),
                  static_cast<int32_t>(kind));
    }
    // The object was created without arguments, so it has no target until this line.
    call->target = this;
    return std::unique_ptr<Call>(call);
}

void Enemy::fire(const V3& at, int32_t parameter)
{
    auto call = makeCall<RPCEnemyFire>(EnemyCall::FIRE);
    // The depth of the point is not carried over: a shot from (10, 20, 5) reaches local_fire as
    // (10, 20, 0). The hit calls below treat their point the same way.
    call->x = at.x;
    call->y = at.y;
    call->parameter = parameter;
    call->call();
}

void Enemy::onHit(GameObject* attacker, const V3& at, bool killed)
{
    auto call = makeCall<RPCEnemyOnHit>(EnemyCall::HIT);
    call->attacker = attacker;
    call->x = at.x;
    call->y = at.y;
    call->killed = killed;
    call->call();
}

void Enemy::onHitNoDamage(GameObject* attacker, const V3& at)
{
    auto call = makeCall<RPCEnemyOnHitNoDamage>(EnemyCall::HIT_NO_DAMAGE);
    call->attacker = attacker;
    call->x = at.x;
    call->y = at.y;
    call->call();
}

void Enemy::onKilled(GameObject* killer)
{
    auto call = makeCall<RPCEnemyOnKilled>(EnemyCall::KILLED);
    call->killer = killer;
    call->call();
}

void Enemy::setIntangible(bool value)
{
    auto call = makeCall<RPCGameObjectSetIntangible>(EnemyCall::INTANGIBLE);
    call->value = value;
    call->call();
}

void Enemy::replicateStateChange()
{
    netSetState(state);
    makeCall<RPCGameObjectOnStateChange>(EnemyCall::STATE_CHANGE)->call();
}

void Enemy::spawnCoronaGlow()
{
    RPCEnemySpawnCoronaGlow(this).call();
}

void Enemy::vanish()
{
    makeCall<RPCEnemyVanish>(EnemyCall::VANISH)->call();
}

void Enemy::local_setHealth(int32_t newHealth, int32_t destruction)
{
    health = newHealth;
    // Enemies left out of the statistics still get their health; they just add nothing to the
    // wave's remaining destruction. For the others, setHealth(500, -1) adds 500, setHealth(500,
    // 200) adds 200 and setHealth(500, 0) adds 0. The amount is added and does not replace an
    // earlier one, so a second call for the same enemy counts on top of the first.
    if (!bCountsInStatistics) return;
    if (GameControllerView* gc = GameControllerView::current())
        gc->waveStatistics.destructionRemaining.add(destruction < 0 ? newHealth : destruction);
}

void Enemy::local_setOptional()
{
    // Both flags change together, because tick counts the enemy once for each flag that is set;
    // leaving bRequired on would count it in both groups.
    bRequired = false;
    bOptional = true;
}

void Enemy::local_addDrop(ZeqBase* object)
{
    // The container exists from local_construct on. Before that, or with a null object, the call
    // has no effect.
    if (ZeqBase* container = dropContainer.get(); container && object) container->netAddChild(object);
}

void Enemy::local_construct()
{
    NetRoleBase* role = NetRoleBase::current();
    auto* nav = new Navigator;
    if (role) role->registerObject(nav, 0);
    navigator.set(nav);
    // The owner is set before the post-replicate calls, so code they run can already reach the
    // enemy.
    nav->setOwner(this);
    nav->netCallPostReplicate();
    nav->netCallPostReplicateTree();
    auto* container = new ZeqBase;
    if (role) role->registerObject(container, 0);
    dropContainer.set(container);
    if (bCountsInStatistics) {
        if (GameControllerView* gc = GameControllerView::current()) gc->waveStatistics.enemiesSpawned.add(1);
    }
}

void Enemy::local_spawnCoronaGlow()
{
    auto* glow = new CoronaGlow;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(glow, 0);
    glow->position = position;
    // Only the horizontal scale counts: a coronaSize of 100 on an enemy scaled by 1.5 gives a glow
    // of 150.
    glow->setSize(coronaSize * scale.x);
    glow->netCallPostReplicate();
    glow->netCallPostReplicateTree();
    GameController* gc = controller();
    // The glow goes into a layer of the controller and not under the enemy, so it does not inherit
    // the enemy's movement; tick copies the position instead and the destructor removes it.
    // Without a layer it is still referenced, and deleted the same way.
    if (ZeqBase* layer = gc ? gc->layer(7) : nullptr) layer->netAddChild(glow);
    coronaGlow.set(glow);
}

void Enemy::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    // The order of these fields is the wire format, shared by reading and writing, so a new field
    // has to be added for both sides at the same place. An enemy named as its own leader is
    // refused.
    serializeRef(packet, groupLeader, [this](ZeqBase* o) { return o != this && dynamic_cast<Enemy*>(o); });
    packet.doBool(bRequired);
    packet.doBool(bOptional);
    serializeRef(packet, dropContainer, isPlainHolder);
    serializeRef(packet, navigator, [](ZeqBase* o) { return dynamic_cast<Navigator*>(o) != nullptr; });
    health.netSerialize(packet);
    serializeRef(packet, coronaGlow, [](ZeqBase* o) { return dynamic_cast<CoronaGlow*>(o) != nullptr; });
}

void Enemy::netPostReplicate()
{
    // Both sides of the connection need the circles in the controller's list, and a received
    // enemy's state is complete only now.
    if (GameControllerView* gc = GameControllerView::current()) addCollisionCirclesTo(gc->enemyCircles);
}

void Enemy::render()
{
    GameObject::render();
    if (!zeq || !(zeq->debugLevel & 0x100)) return;
    if (Navigator* nav = getNavigator()) nav->render();
    if (!global || !global->fontSmallOutline) return;
    global->fontSmallOutline->drawText(position, 0xFFFFFF00u, TEXT_CENTER_X, formatString(u"%d", health.get()));
}

void Enemy::scheduleFire(double time)
{
    // Drawn before the tests, so each call takes exactly one number from the generator, whether or
    // not a shot follows.
    const double r = gameRandom.getF();
    // Zero means "not scheduled yet", so the first call never fires. Without a fixed first delay
    // the wait is a random interval stretched by a quarter: with limits 2 and 4 and r = 0.5 it is
    // 3 * 1.25 = 3.75.
    if (nextFireTime == 0.0) {
        nextFireTime = fireFirstDelay > 0.0 ? time + fireFirstDelay
                                            : time + (fireIntervalMin + r * (fireIntervalMax - fireIntervalMin)) * 1.25;
        return;
    }
    if (time <= nextFireTime) return;
    fire(position, fireParameter);
    // With shotsPerBurst 3 and burstShotInterval 0.2, the first two shots each set a wait of 0.2
    // and the third resets the counter and draws the long pause. With 1 the test fails at once and
    // every shot is followed by the long pause. Waits run from the current time, so a late tick
    // delays later shots and does not make them catch up.
    if (++burstShotsFired < shotsPerBurst) {
        nextFireTime = time + burstShotInterval;
    } else {
        burstShotsFired = 0;
        nextFireTime = time + fireIntervalMin + r * (fireIntervalMax - fireIntervalMin);
    }
}

void Enemy::tick(double time, double dt)
{
    GameController* gc = controller();
    if (gc) {
        // Counted on every peer, outside the server block, and before the test for optional
        // enemies below reads the count.
        if (bRequired) ++gc->primaryEnemyCount;
        if (bOptional) ++gc->secondaryEnemyCount;
    }
    if (ServerScope scope; scope.runs()) {
        if (bOptional && gc && gc->primaryEnemyCount == 0 && gc->timeWithoutPrimaryEnemies > 2.0) {
            vanish();
            bDead = true;
        }
        // An interval minimum of 0, the default, switches timed fire off.
        if (fireIntervalMin > 0.0) scheduleFire(time);
        // A set glow blocks a second one, so an enemy adds at most one key to the wave's count
        // while it glows.
        if (bMayCarryKey && !coronaGlow.isSet() && gc && gc->mayDropKey()) {
            spawnCoronaGlow();
            gc->waveStatistics.keysAvailable.add(1);
        }
    }
    if (auto* glow = coronaGlow.as<CoronaGlow>()) {
        glow->position = position;
        glow->updateXform();
    }
    GameObject::tick(time, dt);
}

// Scales the amount in floating point, cuts it to an integer, caps it, lowers the health and then
// reports the hit. Example: 100 against a weakness gives 125, difficulty 1 halves it to 62.5, two
// players divide it by 1.3 to about 48.08, and 48 is taken off.
int32_t Enemy::takeDamage(GameObject* attacker, int32_t amount, int32_t kindMask, const V3& at,
                          CollisionCircle* hitCircle)
{
    // A dead enemy ignores further hits, so several hits in one tick cannot report the kill, or
    // pay its points, twice.
    if (health.get() <= 0) return 0;
    float f = static_cast<float>(amount) * (hitCircle ? hitCircle->damageFactor : 1.0f);
    const uint32_t kinds = static_cast<uint32_t>(kindMask);
    // One shared bit is enough for a match, and immunity to one kind cancels the whole hit.
    // Resistance and weakness can both apply: 0.85 * 1.25 leaves 1.0625 of the damage.
    if (kinds & immuneMask) f = 0.0f;
    if (kinds & resistMask) f *= 0.85f;
    if (kinds & weakMask) f *= 1.25f;
    GameControllerView* gc = GameControllerView::current();
    f /= static_cast<float>((gc ? gc->difficulty : 0) + 1);
    MyRootObject* root = MyRootObject::current();
    const int32_t players = root ? root->countPlayers() : 1;
    // The divisor is 1 for one player, 1.3 for two and 1.9 for four.
    f /= static_cast<float>(players - 1) * 0.3f + 1.0f;
    auto* role = dynamic_cast<NetRole*>(NetRoleBase::current());
    const bool bOneMachine = !role || role->gameType == NetRole::GAME_LOCAL || role->gameType == NetRole::GAME_LOCAL2;
    if (bOneMachine && gc && gc->hasUnlockable(UNLOCKABLE_DAMAGE_BONUS)) f *= 1.2f;

    // Amounts and damage factors arrive from the server: a value beyond the integers (or no number)
    // must not make the conversion undefined.
    int32_t d = 0;
    // 2147483520 is the largest float below 2^31, so whatever passes both limits fits the integer.
    // A NaN fails all three comparisons, and d stays 0.
    if (f >= 2147483520.0f)
        d = INT32_MAX;
    else if (f <= -2147483520.0f)
        d = INT32_MIN + 1;
    else if (f == f)
        d = static_cast<int32_t>(f);
    // The default of -1 means no cap.
    if (maxDamagePerHit > 0 && d > maxDamagePerHit) d = maxDamagePerHit;
    // Must come before the health changes: of 48 damage against 30 health only 30 counts as
    // destruction. The return value still is the full 48.
    if (bCountsInStatistics && gc) gc->waveStatistics.destructionCounter.add(std::min(d, health.get()));
    // The subtraction runs in 64 bits because a negative d raises the health and could pass the
    // 32-bit limit.
    health = static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(health.get()) - d, INT32_MIN, static_cast<int64_t>(INT32_MAX)));
    const bool bKilled = health.get() <= 0;
    // The hit is reported before the kill. With d at 0 or below the health stays positive, so the
    // damageless call never belongs to a kill.
    if (d > 0)
        onHit(attacker, at, bKilled);
    else
        onHitNoDamage(attacker, at);
    if (bKilled) onKilled(attacker);
    // The number is local decoration, so it is limited to the client side and to controllers with
    // the indicator unlocked.
    if (ClientScope scope; scope.runs()) {
        if (d > 0 && gc && gc->hasUnlockable(UNLOCKABLE_DAMAGE_INDICATOR)) showDamagePopup(d, at);
    }
    return d;
}

void Enemy::showDamagePopup(int32_t damage, const V3& at)
{
    GameControllerView* gc = GameControllerView::current();
    if (!gc || !gc->effectsLayer) return;
    // Scales both the text and its 64-unit travel, so the popup keeps its proportions at different
    // pixel scales.
    const float k = gc->pixelScale;
    auto* text = new FloatingText(global ? global->fontSmallOutline : nullptr, at, formatString(u"-%d", damage),
                                  0xFFFF0000u, V3(0.0f, 64.0f * k, 0.0f), 0.75);
    text->scale = V3(k, k, k);
    gc->effectsLayer->addChild(text);
}

void Enemy::local_onKilled(GameObject* killer)
{
    if (ServerScope scope; scope.runs()) {
        // The leader hears of the loss before this enemy is marked dead.
        if (NavEnemy* leader = getGroupLeader()) leader->onMemberKilled(this);
        bDead = true;
        // A glowing enemy owes its key: drop kind 4 becomes certain, with a count of one. This has
        // to precede releaseDrops to affect what is left behind.
        if (coronaGlow.isSet()) {
            dropChance[4] = 1.0f;
            dropCount[4] = 1;
        }
        releaseDrops();
    }
    // Outside the server block, so each peer books the score itself. A kill without a killer, or
    // by something no player owns, pays nobody but still counts in the wave's statistics.
    if (PlayerInfo* player = killer ? killer->playerOwner.as<PlayerInfo>() : nullptr) {
        player->addScore(calcFinalPoints(points));
        // An enemy left out of the statistics still pays its points, but does not raise the
        // player's kill count.
        if (bCountsInStatistics) player->countKill();
    }
    if (bCountsInStatistics) {
        if (GameControllerView* gc = GameControllerView::current()) gc->waveStatistics.enemiesKilled.add(1);
    }
}
