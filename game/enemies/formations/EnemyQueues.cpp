// The timed and keep-N queues and the group killer: their remote calls and the server's releases.
#include "game/enemies/formations/EnemyQueues.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/text/GameRandom.h"
#include "game/level/GameObjectCalls.h"

namespace queuecalls
{

// A held object must be an enemy; a received one of any other class is damaged data.
void doHeldObject(Packet& packet, ZeqBase*& object)
{
    packet.doPointer2(object);
    // Only the reading side checks. Null passes without an error and is left for local_add to
    // refuse; an object of another class marks the packet as bad and is cleared as well, so the
    // wrong pointer stays out of the call.
    if (packet.isReading() && object && !dynamic_cast<Enemy*>(object)) {
        packet.setReadError();
        object = nullptr;
    }
}

// serialize runs for both writing and reading, so the order of its fields is the wire format: a
// field moved, added or dropped has to change on every peer at once.
class RPCEnemyQueueTimedConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCEnemyQueueTimedConstruct(ZeqBase* q = nullptr, double i = 0.0, double a = 0.0, double b = 0.0, int32_t n = 0,
                                bool f = false)
        : RPC(true, true, false, q), initialDelay(i), separationMin(a), separationMax(b), batch(n), bForceIfEmpty(f)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<EnemyQueueTimed>(packet);
        packet.doHalfDouble(initialDelay);
        packet.doHalfDouble(separationMin);
        packet.doHalfDouble(separationMax);
        packet.doVarInt(batch);
        packet.doBool(bForceIfEmpty);
    }
    void execute() override
    {
        static_cast<EnemyQueueTimed*>(target)->local_construct(initialDelay, separationMin, separationMax, batch,
                                                               bForceIfEmpty);
    }
    double initialDelay;
    double separationMin;
    double separationMax;
    int32_t batch;
    bool bForceIfEmpty;
};

class RPCEnemyQueueTimedAdd : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCEnemyQueueTimedAdd(ZeqBase* q = nullptr, ZeqBase* o = nullptr) : RPC(true, true, false, q), object(o) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<EnemyQueueTimed>(packet);
        doHeldObject(packet, object);
    }
    void execute() override { static_cast<EnemyQueueTimed*>(target)->local_add(object); }
    ZeqBase* object;
};

class RPCEnemyQueueKeepNConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCEnemyQueueKeepNConstruct(ZeqBase* q = nullptr, int32_t n = 0) : RPC(true, true, false, q), number(n) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<EnemyQueueKeepN>(packet);
        packet.doVarInt(number);
    }
    void execute() override { static_cast<EnemyQueueKeepN*>(target)->local_construct(number); }
    int32_t number;
};

class RPCEnemyQueueKeepNAdd : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCEnemyQueueKeepNAdd(ZeqBase* q = nullptr, ZeqBase* o = nullptr) : RPC(true, true, false, q), object(o) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<EnemyQueueKeepN>(packet);
        doHeldObject(packet, object);
    }
    void execute() override { static_cast<EnemyQueueKeepN*>(target)->local_add(object); }
    ZeqBase* object;
};

class RPCNavGroupKillerConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavGroupKillerConstruct(ZeqBase* k = nullptr, int32_t n = 0) : RPC(true, true, false, k), limit(n) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<NavGroupKiller>(packet);
        packet.doVarInt(limit);
    }
    void execute() override { static_cast<NavGroupKiller*>(target)->local_construct(limit); }
    int32_t limit;
};

// The queues pass the intangible switch on to the enemies they hold.
KZ5_DECLARE_OVERRIDE_CALL(RPCEnemyQueueTimedSetIntangible, RPCGameObjectSetIntangible, EnemyQueueTimed);
KZ5_DECLARE_OVERRIDE_CALL(RPCEnemyQueueKeepNSetIntangible, RPCGameObjectSetIntangible, EnemyQueueKeepN);

// The ids were fixed under other names: never recompute them from these.
ZEQ_REGISTER_CLASS_ID(RPCEnemyQueueTimedConstruct, RPC, 0xf4410524u);
ZEQ_REGISTER_CLASS_ID(RPCEnemyQueueTimedAdd, RPC, 0x3d31c16du);
ZEQ_REGISTER_CLASS_ID(RPCEnemyQueueKeepNConstruct, RPC, 0x2d5d97abu);
ZEQ_REGISTER_CLASS_ID(RPCEnemyQueueKeepNAdd, RPC, 0x53e20054u);
ZEQ_REGISTER_CLASS(RPCNavGroupKillerConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCEnemyQueueTimedSetIntangible, RPC);
ZEQ_REGISTER_CLASS(RPCEnemyQueueKeepNSetIntangible, RPC);

} // namespace queuecalls

using namespace queuecalls;

ZEQ_REGISTER_CLASS_ID(EnemyQueueTimed, NavEnemy, 0xa78b27bcu);
ZEQ_REGISTER_CLASS_ID(EnemyQueueKeepN, NavEnemy, 0x9de66903u);
// No wave or level object makes it; it is still registered and can be made by its id.
ZEQ_REGISTER_CLASS(NavGroupKiller, NavEnemy);

// ---------------------------------------------------------------------------------------------
// EnemyQueueTimed

EnemyQueueTimed::EnemyQueueTimed()
{
    // The leader itself is not an enemy the wave waits for; what keeps the wave open is
    // countHeldAsRequired in tick, as long as anyone is held.
    bCountsInStatistics = false;
    bRequired = false;
    bRemoveWhenEmpty = true;
    bChainBonus = true;
}

ClassRecord* EnemyQueueTimed::callClass(EnemyCall call) const
{
    // The intangible switch needs this class's own call record, whose override also reaches the
    // held enemies; every other call keeps the record of the base class.
    if (call == EnemyCall::INTANGIBLE) return RPCEnemyQueueTimedSetIntangible::staticClass();
    return EnemyHoldQueue::callClass(call);
}

void EnemyQueueTimed::construct(int32_t batch, bool bForceIfEmpty, double initialDelay, double separationMin,
                                double separationMax)
{
    // The order changes here: the sender takes batch and flag first, the call takes the delays
    // first. The numeric types convert silently, so swapped arguments would still compile.
    RPCEnemyQueueTimedConstruct(this, initialDelay, separationMin, separationMax, batch, bForceIfEmpty).call();
}

void EnemyQueueTimed::add(ZeqBase* object)
{
    RPCEnemyQueueTimedAdd(this, object).call();
}

void EnemyQueueTimed::local_construct(double initialDelay, double separationMin, double separationMax, int32_t batch,
                                      bool bForceIfEmpty)
{
    Enemy::local_construct();
    releaseTimer = initialDelay;
    separationDelayMin = separationMin;
    separationDelayMax = separationMax;
    batchCount = batch;
    bForceSpawnIfEmpty = bForceIfEmpty;
    // local_add refuses everything until this list exists, so construct has to be called before
    // the first add.
    createHoldQueue();
}

void EnemyQueueTimed::tick(double time, double dt)
{
    // Runs on every peer and before the releases, so the enemy that is last to leave the hold list
    // still counts as held in the tick of its release.
    countHeldAsRequired();
    if (ServerScope scope; scope.runs()) {
        releaseTimer -= dt;
        // With the flag set even the first delay can be overruled: with an initial delay of 5 and
        // no member yet, the first server tick already releases a batch. Without the flag that
        // batch waits until the 5 have run down.
        if (releaseTimer <= 0.0 || (bForceSpawnIfEmpty && countLiveMembers() == 0)) {
            for (int32_t i = 0; i < batchCount; ++i) {
                Enemy* next = firstHeld();
                // A short list ends the batch early: a batch of 3 with two held releases two.
                if (!next) break;
                release(next);
            }
            // The timer restarts whether or not anyone left.
            const float r = gameRandom.getF();
            // A random point between the two separations: with 2 and 6 and r = 0.25 the next batch
            // comes after 0.25 * 4 + 2 = 3. The timer is set, not added to, so time run past zero
            // is dropped and a forced release starts a full new separation.
            releaseTimer = r * static_cast<float>(separationDelayMax - separationDelayMin) +
                           static_cast<float>(separationDelayMin);
        }
    }
    NavEnemy::tick(time, dt);
}

// ---------------------------------------------------------------------------------------------
// EnemyQueueKeepN

EnemyQueueKeepN::EnemyQueueKeepN()
{
    bCountsInStatistics = false;
    bRequired = false;
    bRemoveWhenEmpty = true;
    bChainBonus = false;
}

ClassRecord* EnemyQueueKeepN::callClass(EnemyCall call) const
{
    if (call == EnemyCall::INTANGIBLE) return RPCEnemyQueueKeepNSetIntangible::staticClass();
    return EnemyHoldQueue::callClass(call);
}

void EnemyQueueKeepN::construct(int32_t n)
{
    RPCEnemyQueueKeepNConstruct(this, n).call();
}

void EnemyQueueKeepN::add(ZeqBase* object)
{
    RPCEnemyQueueKeepNAdd(this, object).call();
}

// The number is stored as it comes. With 0 or less the loop in tick never runs, so the held
// enemies stay held and the leader, which is empty only when it holds no one, stays too.
void EnemyQueueKeepN::local_construct(int32_t n)
{
    Enemy::local_construct();
    numberN = n;
    createHoldQueue();
}

void EnemyQueueKeepN::tick(double time, double dt)
{
    countHeldAsRequired();
    if (ServerScope scope; scope.runs()) {
        // The live count is taken anew on each pass, so the loop depends on release adding the
        // enemy to the group at once. With N = 4, one live member and five held, it releases three
        // and keeps two.
        while (countLiveMembers() < numberN) {
            Enemy* next = firstHeld();
            if (!next) break;
            release(next);
        }
    }
    NavEnemy::tick(time, dt);
}

// ---------------------------------------------------------------------------------------------
// NavGroupKiller

NavGroupKiller::NavGroupKiller()
{
    bCountsInStatistics = false;
    bRequired = false;
    bRemoveWhenEmpty = true;
    bChainBonus = false;
}

void NavGroupKiller::construct(int32_t limit)
{
    RPCNavGroupKillerConstruct(this, limit).call();
}

void NavGroupKiller::local_construct(int32_t limit)
{
    Enemy::local_construct();
    // Only the limit is set; the count starts at 0. A limit of 0 or less is therefore met from the
    // start, and the first server tick kills every live member.
    killLimit = limit;
}

void NavGroupKiller::netSerializeState(Packet& packet)
{
    NavEnemy::netSerializeState(packet);
    packet.doVarInt(killLimit);
    packet.doVarInt(killCount);
}

void NavGroupKiller::onMemberKilled(Enemy* member)
{
    NavEnemy::onMemberKilled(member);
    ++killCount;
}

void NavGroupKiller::tick(double time, double dt)
{
    if (ServerScope scope; scope.runs() && killCount >= killLimit) {
        // Every tick, so that members who join later die as well; nobody earns points.
        forEachMember([](Enemy* member) {
            // A dead member can stay in the group until its deletion; the check keeps it from
            // being killed a second time.
            if (!member->bDead) member->onKilled(nullptr);
        });
    }
    NavEnemy::tick(time, dt);
}
