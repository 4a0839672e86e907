// A crystal standing in the level: the scenery crystal it spawns follows this placement's place,
// turn, size and tint while it lives (through CrystalPlacement), and leaves when the camera rail
// passes the placement's disappear distance (0: never).
//
// Record after EditorObject's: "disappearRail" (the rail record's own property inside it).
#pragma once

#include "game/enemies/crystals/Crystal.h"
#include "game/level/model/A99Object.h"
#include "game/level/model/EditorCameraRailNode.h"

class EditorCrystal : public A99Object, public CrystalPlacement
{
    ZEQ_DECLARE_CLASS();

public:
    EditorCrystal();

    void addPropertiesTo(PropertyContainer* container) override;
    // A scenery crystal bound to this placement, recorded under the sequence.
    ZeqBase* spawnInGameObject(int32_t& spawnSequence) override;
    // The game controller's enemy layer.
    ZeqBase* getSpawnedObjectList() override;
    bool canSpawn() const override { return true; }

    // CrystalPlacement.
    V3 getCrystalPosition() const override { return position; }
    V3 getCrystalRotation() const override { return rotation; }
    V3 getCrystalScale() const override { return scale; }
    uint32_t getCrystalColour() const override { return color; }
    float getDisappearRail() const override { return disappearRail.activationLength; }

    // In the editing view: the link to the rail point where it leaves.
    void render() override;
    // In the editing view: A sets where it leaves to the rail point nearest to the pointer.
    bool onEvent(ObjectEvent* event) override;

    RailActivation disappearRail;
};
