// A placement that stands for one of up to three others, chosen by the spawn sequence, so that a
// spawner holding it makes a mixed stream: type 2 where (spawnOffset2 + sequence) is a multiple
// of spawnFrequency2, else type 1 where the same holds for its pair, else type 0. Only the chosen
// placement's creation runs; the mixer's own fire timing and navigator apply to the instance.
// A frequency below 1 never chooses its type; a mixer without type 0 is refused by the level's
// check, as choosing it would stop the game.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "game/level/placements/EditorEnemy.h"

#include <cstdint>

class EditorEnemyMixer : public EditorEnemy
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t TYPE_COUNT = 3;

    EditorEnemyMixer();
    // After EditorEnemy's: pEnemyType0 to pEnemyType2, spawnOffset1, spawnOffset2,
    // spawnFrequency1, spawnFrequency2.
    void addPropertiesTo(PropertyContainer* container) override;
    // The chosen placement's partial spawn, recorded under the sequence by the mixer as well.
    Enemy* spawnInGameEnemyPartial(int32_t& spawnSequence) override;
    bool canSpawn() const override { return true; }
    void forEachContained(const ContainedVisitor& visit) const override;
    bool spawnsPartially(const EditorEnemy* other) const override;
    // No type 0; a frequency below 1 for a type that is set.
    void checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                        std::vector<UString>& warnings) const override;

    // The type the sequence chooses (0 to 2).
    int32_t chooseType(int32_t spawnSequence) const;
    EditorEnemy* type(int32_t i) const;

    // In the editing view: an arrow to each type.
    void render() override;
    // In the editing view: Ctrl+L puts the placement under the pointer into the first empty
    // one of the first two types, else into the third.
    bool onEvent(ObjectEvent* event) override;

    ObjectRef pEnemyType[TYPE_COUNT];
    int32_t spawnOffset1 = 0;
    int32_t spawnOffset2 = 0;
    int32_t spawnFrequency1 = 1;
    int32_t spawnFrequency2 = 1;
};
