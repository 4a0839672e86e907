// Placements of the main creature and its armoured and heavy kinds: the outfit (torso and face),
// where it looks, and the body frame, which may step along the spawn sequence so that a spawner's
// instances wear frames in turn. The editor shows the placement as that frame of the plain body.
#pragma once

#include "game/level/placements/EditorEnemy.h"

#include <cstdint>

class Quoblin;

class EditorQuoblin : public EditorEnemy
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t TORSO_STYLE_COUNT = 3;
    static constexpr int32_t FACE_STYLE_COUNT = 4;
    static constexpr int32_t LOOK_AT_COUNT = 3;

    EditorQuoblin();
    // After EditorEnemy's: torsoStyle, faceStyle, lookAt, subSkin, subSkinDelta, subSkinBatching.
    void addPropertiesTo(PropertyContainer* container) override;
    // The creature, then its body frame for the sequence, its face and its look.
    Enemy* spawnInGameEnemyPartial(int32_t& spawnSequence) override;
    bool canSpawn() const override { return true; }
    // The preview: frame subSkin of the plain body, nothing when the sheet lacks it.
    void refresh() override;
    // A batching below 1, which counts as 1.
    void checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                        std::vector<UString>& warnings) const override;

    // The kind's creature, constructed and post-replicated, not yet recorded.
    virtual Quoblin* createQuoblin();
    // subSkin + (sequence / batching) x subSkinDelta, the division toward zero, a batching below 1
    // as 1; wraps as 32-bit integers do.
    int32_t bodyFrameFor(int32_t spawnSequence) const;

    int32_t torsoStyle = 0;
    int32_t faceStyle = 0;
    int32_t lookAt = 2;
    int32_t subSkin = 0;
    int32_t subSkinDelta = 0;
    int32_t subSkinBatching = 1;
};

class EditorQuoblinArmored : public EditorQuoblin
{
    ZEQ_DECLARE_CLASS();

public:
    Quoblin* createQuoblin() override;
};

class EditorQuoblinHeavy : public EditorQuoblin
{
    ZEQ_DECLARE_CLASS();

public:
    Quoblin* createQuoblin() override;
};
