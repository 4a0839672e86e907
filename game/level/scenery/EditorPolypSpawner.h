// The cave levels' polyp spawner: when a trigger fires it, it makes its vase convulse a given
// number of times at given intervals, as if polyps were pushed out. It creates the runtime
// PolypSpawner, which finds this placement by its editorObjectUID on every peer and reads the
// values below through PolypVase.
//
// Record after EditorObject's: "pScenery" (the vase), "numConvulsions", "convulsionIntensity",
// "convulsionTimeFactor", "initialDelay", "separationDelay".
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "game/level/PolypSpawner.h"
#include "game/level/model/A99Object.h"

#include <cstdint>

class SceneryVase;

class EditorPolypSpawner : public A99Object, public PolypVase
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t MAX_CONVULSIONS = 10000;

    EditorPolypSpawner();

    void addPropertiesTo(PropertyContainer* container) override;
    // A PolypSpawner bound to this placement, recorded under the sequence.
    ZeqBase* spawnInGameObject(int32_t& spawnSequence) override;
    // The game controller's list of polyp spawners.
    ZeqBase* getSpawnedObjectList() override;
    bool canSpawn() const override { return true; }
    // Convulsions that never end, or more of them than a vase can carry, would grow every peer's
    // vase without bound.
    void checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                        std::vector<UString>& warnings) const override;

    // PolypVase.
    int32_t getConvulsionCount() const override { return numConvulsions; }
    double getFirstDelay() const override { return initialDelay; }
    double getInterval() const override { return separationDelay; }
    float getIntensity() const override { return convulsionIntensity; }
    float getTimeFactor() const override { return static_cast<float>(convulsionTimeFactor); }
    // On the vase, when one is set.
    void addConvulsion(float intensity, float timeFactor) override;

    SceneryVase* vase() const;

    // In the editing view: an arrow to the vase; Ctrl+L makes the vase under the pointer its own.
    void render() override;
    bool onEvent(ObjectEvent* event) override;

    ObjectRef pScenery{this};
    int32_t numConvulsions = 1;
    float convulsionIntensity = 0.5f;
    double convulsionTimeFactor = 0.25;
    double initialDelay = 0.0;
    double separationDelay = 1.0;
};
