// A cave plant of the level's layers: a stem laid along a level curve, a fruit at its tip and
// fronds placed along it from the plant's own seed, alike on every peer. When a trigger fires it,
// it puts the cave plant enemy into play at its tip, which reads the plant through
// CavePlantPlacement while it lives.
//
// Record after EditorObject's: "pRefQuad" (the stem, a resource), "pBezier", "overallScaling",
// "fruitColor", "randomSeed" (a fresh value of the local generator for each new plant).
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/graphics/Renderable.h"
#include "game/enemies/levelbound/LevelPlacements.h"
#include "game/level/model/Scenery.h"

#include <cstdint>

class EditorBezierPath;
class MeshSkin;
class Quad;

class EditorCavePlant : public Scenery, public CavePlantPlacement
{
    ZEQ_DECLARE_CLASS();

public:
    // Knot spacing along the stem by detail level, and the most columns a stem gets.
    static constexpr float KNOT_SPACING = 24.0f;
    static constexpr float KNOT_SPACING_LOW = 32.0f;
    static constexpr int32_t MAX_COLUMNS = 1024;
    // The stem's last 100 units (times the scaling) carry no frond; no plant gets more than these.
    static constexpr float BARE_TIP = 100.0f;
    static constexpr int32_t MAX_FRONDS = 1024;

    EditorCavePlant();

    void addPropertiesTo(PropertyContainer* container) override;
    // The stem (its own skin), then the fruit and the fronds.
    void render() override;
    // In the editing view: A draws new fronds, Ctrl+L makes the curve under the pointer the stem's.
    bool onEvent(ObjectEvent* event) override;
    // The picker fills the stem's image.
    Skin** getSkin(const ClassRecord*& resourceClass) override;
    // A new empty mesh for the stem.
    void netPostReplicate() override;
    // The rebuild.
    void netPostReplicateTree() override;
    void refresh() override;
    // The cave plant enemy, bound to this plant; a plant without a path is our own fault (the
    // level check refuses a trigger that reaches one).
    ZeqBase* spawnInGameObject(int32_t& spawnSequence) override;
    // The game controller's list of cave plants.
    ZeqBase* getSpawnedObjectList() override;
    bool canSpawn() const override { return true; }
    // A scaling that is no number above 0; a path-less plant that a trigger or group fires.
    void checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                        std::vector<UString>& warnings) const override;

    // Stem, fruit and fronds from the record.
    void rebuild();

    // CavePlantPlacement.
    V3 getTipPosition() const override;
    float getEndHeading() const override;
    float getOverallScaling() const override { return overallScaling; }
    UColor getFruitColor() const override { return fruitColor; }

    EditorBezierPath* path() const;
    MeshSkin* stem() const;
    int32_t frondCount() const;

    Quad* pRefQuad = nullptr;
    ObjectRef pBezier{this};
    float overallScaling = 1.0f;
    UColor fruitColor = 0xffffffffu;
    int32_t randomSeed = 0;

    Renderable fruit;
    ZeqBase fronds;
    GameRandom frondRandom;
};
