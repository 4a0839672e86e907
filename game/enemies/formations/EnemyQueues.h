// The invisible group leaders of the waves and the level's spawner objects. Two hold enemies back
// and release them into their group: the timed queue a batch after a first delay and then after
// each random separation (at once, when asked, whenever no member lives), the keep-N queue one at
// a time whenever fewer than N members live. Only the timed queue can earn the chain bonus. The
// group killer holds no one: once N of its members have been killed, it kills the rest, for no
// points. None of them is a required enemy or counts in the statistics.
//
// State after the enemy's: the queues the hold list's reference; the killer its limit and count
// as variable-length integers.
#pragma once

#include "game/enemies/formations/EnemyHoldQueue.h"

class EnemyQueueTimed : public EnemyHoldQueue
{
    ZEQ_DECLARE_CLASS();

public:
    EnemyQueueTimed();

    void tick(double time, double dt) override;
    ClassRecord* callClass(EnemyCall call) const override;

    // Senders (every peer). The construct call carries the delays first, then the batch and the flag.
    void construct(int32_t batch, bool bForceIfEmpty, double initialDelay, double separationMin, double separationMax);
    void add(ZeqBase* object);

    using Enemy::local_construct;
    virtual void local_construct(double initialDelay, double separationMin, double separationMax, int32_t batch,
                                 bool bForceIfEmpty);

    double releaseTimer = 0.0;
    double separationDelayMin = 0.0;
    double separationDelayMax = 0.0;
    int32_t batchCount = 0;
    bool bForceSpawnIfEmpty = false;
};

class EnemyQueueKeepN : public EnemyHoldQueue
{
    ZEQ_DECLARE_CLASS();

public:
    EnemyQueueKeepN();

    void tick(double time, double dt) override;
    ClassRecord* callClass(EnemyCall call) const override;

    void construct(int32_t n);
    void add(ZeqBase* object);

    using Enemy::local_construct;
    virtual void local_construct(int32_t n);

    int32_t numberN = 0;
};

class NavGroupKiller : public NavEnemy
{
    ZEQ_DECLARE_CLASS();

public:
    NavGroupKiller();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void onMemberKilled(Enemy* member) override;

    void construct(int32_t limit);

    using Enemy::local_construct;
    virtual void local_construct(int32_t limit);

    int32_t killLimit = 0;
    int32_t killCount = 0;
};
