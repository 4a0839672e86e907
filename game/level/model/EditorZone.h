// A safe or danger zone of the level: fired like any spawning object, it shows its strip where it
// lies on the play screen, on the peers that show the world; it creates no networked object.
#pragma once

#include "game/level/model/A99Object.h"

class EditorZone : public A99Object
{
    ZEQ_DECLARE_CLASS();

public:
    // After EditorObject's: zoneRadius, bIsSafeZone.
    void addPropertiesTo(PropertyContainer* container) override;
    // In the editing view: its outline (while hulls are shown or while it is edited).
    void render() override;
    // In the editing view: T held sets the radius to the pointer's distance.
    bool onEvent(ObjectEvent* event) override;
    // Shows the strip (not on a server) and returns none.
    ZeqBase* spawnInGameObject(int32_t& spawnSequence) override;
    bool canSpawn() const override { return true; }

    float zoneRadius = 0.0f;
    bool bIsSafeZone = false;
};
