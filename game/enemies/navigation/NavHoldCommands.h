// The commands that hold their owner where it is: a fixed point, a wait, the removal of the owner,
// an attack from where the owner stands, and a spin on the spot. None of them moves its point.
#pragma once

#include "game/enemies/navigation/NavCommand.h"

// Stays at its point and angle (in its parent's frame when it has one).
class NavFixedPoint : public NavCommand
{
    ZEQ_DECLARE_CLASS();

public:
    void setup(const V3& at, float value);
    virtual void local_setup(const V3& at, float value);
};

// Stays where the navigator stood for the given seconds.
class NavWait : public NavCommand
{
    ZEQ_DECLARE_CLASS();

public:
    void local_begin(const V3& startPosition, float startAngle, GameObject* startParent) override;
    void setup(double seconds);
    virtual void local_setup(double seconds);
};

// On the server, marks its owner dead at every tick.
class NavKill : public NavCommand
{
    ZEQ_DECLARE_CLASS();

public:
    void onTick(double time, double dt) override;
};

// Stays where the navigator stood; on the server, its begin makes the owner fire.
class NavAttack : public NavCommand
{
    ZEQ_DECLARE_CLASS();

public:
    void netSerializeState(Packet& packet) override;
    void local_begin(const V3& startPosition, float startAngle, GameObject* startParent) override;
    void setup(int32_t type);
    virtual void local_setup(int32_t type);

    int32_t attackType = 0;
};

// Turns on the spot; the server sends its angle to the clients every hundredth network tick.
class NavSpin : public NavCommand
{
    ZEQ_DECLARE_CLASS();

public:
    void netSerializeState(Packet& packet) override;
    void onTick(double time, double dt) override;
    void local_begin(const V3& startPosition, float startAngle, GameObject* startParent) override;
    void setup(float rate);
    virtual void local_setup(float rate);
    // Runs on the clients only.
    void syncAngle(float value);

    float spinRate = 0.0f;
};
