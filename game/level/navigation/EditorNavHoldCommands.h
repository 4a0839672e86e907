// The command editors of the commands that hold their enemy where it is: an attack from there, a
// wait of some seconds and a hold on the level's spot. Each makes its runtime command with the
// one setup call of its own value.
#pragma once

#include "game/level/navigation/EditorNavCommand.h"

#include <cstdint>

// A NavAttack of attackType.
class EditorNavAttack : public EditorNavCommand
{
    ZEQ_DECLARE_CLASS();

public:
    EditorNavAttack();
    // After EditorNavCommand's: attackType.
    void addPropertiesTo(PropertyContainer* container) override;
    NavCommand* spawnInGameNavCommandPartial(int32_t& spawnSequence) override;
    bool createsCommand() const override { return true; }

    int32_t attackType = 0;
};

// A NavWait of `delay` seconds.
class EditorNavWait : public EditorNavCommand
{
    ZEQ_DECLARE_CLASS();

public:
    EditorNavWait();
    // After EditorNavCommand's: delay.
    void addPropertiesTo(PropertyContainer* container) override;
    NavCommand* spawnInGameNavCommandPartial(int32_t& spawnSequence) override;
    bool createsCommand() const override { return true; }

    double delay = 1.0;

    // In the editing view: the delay beside the command.
    void render() override;
};

// A NavOrient turned to `orientation` (radians).
class EditorNavOrient : public EditorNavCommand
{
    ZEQ_DECLARE_CLASS();

public:
    EditorNavOrient();
    // After EditorNavCommand's: orientation.
    void addPropertiesTo(PropertyContainer* container) override;
    NavCommand* spawnInGameNavCommandPartial(int32_t& spawnSequence) override;
    bool createsCommand() const override { return true; }

    float orientation = 0.0f;
};
