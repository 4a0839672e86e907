// The wave of a level planet: no formation of its own and no title (only "Wave N" on the first
// message line). While it runs, the game controller drives the camera along the loaded level's
// rail; on the server this wave fires every trigger point of the wave's section that the rail has
// passed (on every peer, by the trigger's editorObjectUID) and gives each solid circle of the level
// that comes into view its twin in play. The controller ends it once the rail is in a later
// wave's section and everything the triggers spawned is gone.
//
// Fire call, after the target:  the trigger's editorObjectUID (signed variable-length integer).
#pragma once

#include "game/waves/Wave.h"

#include <cstdint>

class EditorLevel;

class WavePlayLevel : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WavePlayLevel();

    // The level builds the field as the rail advances: nothing to build here.
    void local_createWave() override {}
    // The base tick; then, on the server, the triggers passed and the circles come into view.
    void tick(double time, double dt) override;

    // Sender: the server only; every peer runs the body.
    void fireTrigger(int32_t uid);
    // Fires the trigger of that UID in this peer's loaded level; a UID the level lacks costs one
    // log line and nothing else.
    virtual void local_fireTrigger(int32_t uid);

    // When a trigger in this wave's section of the rail names a boss placement.
    bool isBossFight() const override;

private:
    EditorLevel* loadedLevel() const;
    void fireTriggersPassed(EditorLevel& level);
    void twinCirclesInView(EditorLevel& level);
};
