// The laser emitters: at each shot the server casts one ray of the view's height from the mount,
// damages the circle whose band it enters first and tells the drawing peers to flash a beam. The
// stronger kinds hit harder, glow larger and catch circles further beside the ray.
#pragma once

#include "game/player/weapons/emitters/OutletContinuous.h"

class Weapon;

class OutletLaser : public Outlet
{
    ZEQ_DECLARE_CLASS();

public:
    OutletLaser();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;

    void attach(PlayerInfo* owner, const V3& mount, float angleOffset);
    void showBeam(bool bHit, float length, float angle);
    virtual void local_attach(PlayerInfo* owner, const V3& mount, float angleOffset);
    // Drawing peers: the flash from this peer's mount along the emitter's own angle.
    void local_showBeam(bool bHit, float length, float angle);
    // Server: one ray, at most one hit, one shot counted.
    virtual void server_onFire();

    // The laser's reach: the view's height in world units.
    static float reach();

    int32_t level = 0;
    float width = 4.0f;
    float angleOffset = 0.0f;
};

class OutletLaser1 : public OutletLaser
{
    ZEQ_DECLARE_CLASS();

public:
    OutletLaser1();
};

class OutletLaser2 : public OutletLaser
{
    ZEQ_DECLARE_CLASS();

public:
    OutletLaser2();
};

class OutletLaser3 : public OutletLaser
{
    ZEQ_DECLARE_CLASS();

public:
    OutletLaser3();
};

// Registers, attaches, post-replicates and adds a laser emitter to its weapon inside a body every
// peer runs.
void addLaserOutlet(Weapon* weapon, OutletLaser* outlet, const V3& mount, float angleOffset);
// The ship's current heading (0 without a ship).
float shipHeading(const GameObject* ship);

class RPCOutletLaserAttach : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCOutletLaserAttach(ZeqBase* outlet = nullptr, PlayerInfo* who = nullptr, const V3& at = V3(), float offset = 0.0f)
        : RPC(true, true, false, outlet), owner(who), x(at.x), y(at.y), angleOffset(offset)
    {
    }
    void serialize(Packet& packet) override;
    void execute() override;
    PlayerInfo* owner;
    float x;
    float y;
    float angleOffset;
};

// Sent by the server, run by the clients only.
class RPCOutletLaserShowBeam : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCOutletLaserShowBeam(ZeqBase* outlet = nullptr, bool bHit = false, float len = 0.0f, float a = 0.0f)
        : RPC(false, true, false, outlet), hit(bHit), length(len), angle(a)
    {
    }
    void serialize(Packet& packet) override;
    void execute() override;
    bool hit;
    float length;
    float angle;
};
