// A visible hatch that lets held enemies out into play: the sprite "spawner:0" over a rippling
// 7 x 7 mesh of "spawner:1", moved by its own navigator, holding dormant enemies as the queues do.
// It releases them in groups, a batch every separation delay until a group is complete and then a
// longer group delay; each released enemy starts at the hatch, and each batch shows a flare and
// plays a sound. A release budget stops it after a number of releases (state 2) until its live
// members have dropped to a refill threshold (back to state 1). It is a required enemy and
// absorbs shots with its one circle; it leaves when its group is empty.
//
// State after the enemy's: the hold list as an object reference.
#pragma once

#include "engine/media/graphics/Renderable.h"
#include "game/effects/MeshSkin.h"
#include "game/enemies/formations/EnemyHoldQueue.h"

class Spawner : public EnemyHoldQueue
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t STATE_RELEASING = 1;
    static constexpr int32_t STATE_WAITING_FOR_REFILL = 2;
    static constexpr int32_t RING_KNOTS = 7;
    static constexpr float CIRCLE_RADIUS = 35.0f;

    Spawner();

    void tick(double time, double dt) override;
    // The ring under the sprite (where the role is not a server), then the sprite and the members.
    void render() override;
    // The ring follows the spawner's world matrix where the role is not a server.
    void updateXform() override;
    // Also requires an empty navigation queue and a spawner that is not optional.
    bool isGroupEmpty() const override;
    // Smoke and the vanish sound where the role is not a server.
    void local_vanish() override;
    ClassRecord* callClass(EnemyCall call) const override;

    // Senders. The construct call carries the three delays first, then the group size and batch.
    void construct(int32_t groupBatches, int32_t batch, double initialDelay, double groupPause, double batchPause);
    void add(ZeqBase* object);
    void setLimits(int32_t threshold, int32_t count);
    // Runs on the clients only.
    void spawnEffect();

    using Enemy::local_construct;
    virtual void local_construct(double initialDelay, double groupPause, double batchPause, int32_t groupBatches,
                                 int32_t batch);
    virtual void local_setLimits(int32_t threshold, int32_t count);
    virtual void local_spawnEffect();

    // Where frame 0 of the sprite puts its origin, in the spawner's own frame: the ring and the
    // circle sit there.
    V3 hatchOffset() const;

    double releaseTimer = 0.0;
    double groupDelay = 0.0;
    double separationDelay = 0.0;
    int32_t groupSize = 0;
    int32_t batchCount = 0;
    int32_t groupCounter = 0;
    int32_t refillThreshold = 0;
    int32_t releaseCount = 999;
    int32_t releasesLeft = 999;
    // Owns its mesh skin.
    Renderable ringPart;
    MeshSkin* ringMesh = nullptr;

private:
    void releaseBatch();
};
