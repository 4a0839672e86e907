// Makes a vase of the level's scenery convulse a given number of times at given intervals, with a
// sound each time. The convulsions and sounds are local to each machine that shows the world.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/core/object/ZeqBase.h"

#include <cstdint>
#include <functional>

// What a spawner needs of the vase it is bound to; the level's vase implements it.
class PolypVase
{
public:
    virtual ~PolypVase() = default;
    virtual int32_t getConvulsionCount() const = 0;
    virtual double getFirstDelay() const = 0;
    virtual double getInterval() const = 0;
    virtual float getIntensity() const = 0;
    virtual float getTimeFactor() const = 0;
    virtual void addConvulsion(float intensity, float timeFactor) = 0;
};

class PolypSpawner : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    void tick(double time, double dt) override;
    // The ZeqBase part, the vase by its editor object id, the timer, the count.
    void netSerializeState(Packet& packet) override;
    // Binds the spawner to the level's object with editor object id `uid`; an id that names no
    // vase binds nothing.
    virtual void local_setup(int32_t uid);

    // Sender (every peer).
    void setup(int32_t uid);

    PolypVase* getVase() const { return dynamic_cast<PolypVase*>(vase.get()); }

    // The loaded level's object with an editor object id, or null; the level sets it while loaded.
    static std::function<ZeqBase*(int32_t uid)> findLevelObject;

    ObjectRef vase{this};
    int32_t vaseUid = 0;
    int32_t spawnCount = 0;
    double timer = 0.0;

private:
    void bind(int32_t uid);
};
