// The command editors that stand their enemy on the editor object's own point of the level: a
// point fixed in the play area, or a point of the level that follows the camera rail's scroll.
// The point is the object's position taken from the level's space into the play world's when the
// command is made.
#pragma once

#include "game/level/navigation/EditorNavCommand.h"

#include <cstdint>

// The shared record and point of the two kinds (a code base only: each kind is registered as a
// kind of EditorNavCommand).
class EditorNavPointCommand : public EditorNavCommand
{
public:
    // After EditorNavCommand's: orientation.
    void addPropertiesTo(PropertyContainer* container) override;
    // The object's position in the play world (unchanged without a game).
    V3 worldPoint() const;

    // Radians.
    float orientation = 0.0f;
};

// A NavFixedPoint at the point.
class EditorNavSetPosition : public EditorNavPointCommand
{
    ZEQ_DECLARE_CLASS();

public:
    EditorNavSetPosition();
    NavCommand* spawnInGameNavCommandPartial(int32_t& spawnSequence) override;
    bool createsCommand() const override { return true; }
};

// A NavLevelPoint at the point.
class EditorNavCameraRelative : public EditorNavPointCommand
{
    ZEQ_DECLARE_CLASS();

public:
    EditorNavCameraRelative();
    NavCommand* spawnInGameNavCommandPartial(int32_t& spawnSequence) override;
    bool createsCommand() const override { return true; }
};
