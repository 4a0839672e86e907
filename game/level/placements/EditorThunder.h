// The thunder's placement: a lightning strike along a level curve. Its spawn copies the curve into
// the strike (in the play world) before the construct call; the placement's fire timing and
// navigator are never applied.
//
// Record after EditorEnemy's: "pBezier".
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "game/enemies/levelbound/LevelPlacements.h"
#include "game/level/placements/EditorEnemy.h"

class EditorBezierPath;

class EditorThunder : public EditorEnemy, public ThunderPlacement
{
    ZEQ_DECLARE_CLASS();

public:
    EditorThunder();
    void addPropertiesTo(PropertyContainer* container) override;
    // The strike without fire timing or navigator; a placement without a curve is our own fault
    // (the level check refuses what would fire one).
    ZeqBase* spawnInGameObject(int32_t& spawnSequence) override;
    // The same, for the spawners and groups that name it.
    Enemy* spawnInGameEnemyPartial(int32_t& spawnSequence) override;
    bool canSpawn() const override { return true; }
    bool usesNavigator() const override { return false; }
    void checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                        std::vector<UString>& warnings) const override;

    bool fillThunderPath(BezierPath& path) const override;

    EditorBezierPath* path() const;

    // In the editing view: an arrow to the curve.
    void render() override;
    // In the editing view: Ctrl+L makes the curve under the pointer the strike's.
    bool onEvent(ObjectEvent* event) override;

    ObjectRef pBezier{this};
};
