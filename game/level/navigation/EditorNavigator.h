// A placed enemy's navigation program: orientation and loop mode, then up to nine command editors
// in slot order. The placement calls spawnInGameNavigator once its runtime enemy exists; the
// navigator stands the enemy at the placement's point (the level's space turned into the world's)
// and queues one command per slot, and a kill command at the end when asked to and the queue plays
// once. The tenth slot is kept in the file but never used.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "game/level/model/A99Object.h"

#include <cstdint>

class EditorEnemy;
class EditorNavCommand;
class Enemy;

class EditorNavigator : public A99Object
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t SLOT_COUNT = 10;
    // The slots the navigator walks: the last one is stored only.
    static constexpr int32_t USED_SLOTS = 9;
    static constexpr int32_t ORIENTATION_COUNT = 7;
    static constexpr int32_t LOOP_MODE_COUNT = 5;

    EditorNavigator();
    // In play, with the editor-view debug bit: the loop icon beside a navigator that loops; in the
    // editing view also a numbered arrow to each command.
    void render() override;
    // After EditorObject's: orientation, loopMode, bAddKillCommandAtEnd, pCommand0 to pCommand9.
    void addPropertiesTo(PropertyContainer* container) override;

    // Programs the enemy's navigator for the placement, from the placement's spawn. The same
    // sequence goes to every command in turn.
    virtual void spawnInGameNavigator(int32_t& spawnSequence, EditorEnemy* placement, Enemy* enemy);

    // A used slot that names a command editor of no kind, whose spawn would stop the game.
    void checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                        std::vector<UString>& warnings) const override;

    EditorNavCommand* command(int32_t i) const;

    // In the editing view: Ctrl+L takes the command under the pointer out of the list, or adds it
    // (in place of the ninth when all are set).
    bool onEvent(ObjectEvent* event) override;
    void toggleCommand(EditorNavCommand* command);

    int32_t orientation = 0;
    int32_t loopMode = 0;
    bool bAddKillCommandAtEnd = false;
    ObjectRef pCommand[SLOT_COUNT];
};
