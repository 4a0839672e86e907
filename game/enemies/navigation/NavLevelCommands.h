// The commands that hold their owner on a spot of the loaded level while its camera travels along
// the rail: the spot where the navigator stood, or a given one.
#pragma once

#include "game/enemies/navigation/NavCommand.h"

// The loaded level's camera position (x and y; z is 0), or the origin when no level is loaded.
V3 levelCameraPosition();

// Holds where the navigator stood when it began, on the level.
class NavOrient : public NavCommand
{
    ZEQ_DECLARE_CLASS();

public:
    void netSerializeState(Packet& packet) override;
    void onTick(double time, double dt) override;
    void local_begin(const V3& startPosition, float startAngle, GameObject* startParent) override;
    void setup(float value);
    virtual void local_setup(float value);

    V3 anchor;
    V3 cameraAtStart;
};

// Holds a given point of the level, noted against the camera when the parameters arrive.
class NavLevelPoint : public NavCommand
{
    ZEQ_DECLARE_CLASS();

public:
    void netSerializeState(Packet& packet) override;
    void onTick(double time, double dt) override;
    void setup(const V3& at, float value);
    virtual void local_setup(const V3& at, float value);

    V3 anchor;
    V3 cameraAtStart;
};
