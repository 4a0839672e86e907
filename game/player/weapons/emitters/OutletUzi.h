// The uzi's emitter: at each shot the server casts one thin ray, deviated from the emitter's
// angle by up to half the spread (clustered towards the middle), damages the first circle it
// touches and tells the drawing peers to show a tracer from the muzzle to the ray's end.
#pragma once

#include "game/player/weapons/emitters/OutletLaser.h"

class OutletUzi : public Outlet
{
    ZEQ_DECLARE_CLASS();

public:
    OutletUzi();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;

    void attach(PlayerInfo* owner, const V3& mount, float angleOffset, float spread);
    void showTracer(const V3& start, const V3& end);
    virtual void local_attach(PlayerInfo* owner, const V3& mount, float angleOffset, float spread);
    // Drawing peers: the tracer and, at detail 1 or more, a spark at the end.
    void local_showTracer(const V3& start, const V3& end);
    virtual void server_onFire();

    // The uzi's reach: the view's width plus its height in world units.
    static float reach();

    float angleOffset = 0.0f;
    float spread = 0.0f;
};

void addUziOutlet(Weapon* weapon, OutletUzi* outlet, const V3& mount, float angleOffset, float spread);

class RPCOutletUziAttach : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCOutletUziAttach(ZeqBase* outlet = nullptr, PlayerInfo* who = nullptr, const V3& at = V3(), float offset = 0.0f,
                       float cone = 0.0f)
        : RPC(true, true, false, outlet), owner(who), x(at.x), y(at.y), angleOffset(offset), spread(cone)
    {
    }
    void serialize(Packet& packet) override;
    void execute() override;
    PlayerInfo* owner;
    float x;
    float y;
    float angleOffset;
    float spread;
};

// Sent by the server, run by the clients only.
class RPCOutletUziShowTracer : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCOutletUziShowTracer(ZeqBase* outlet = nullptr, const V3& from = V3(), const V3& to = V3())
        : RPC(false, true, false, outlet), x1(from.x), y1(from.y), x2(to.x), y2(to.y)
    {
    }
    void serialize(Packet& packet) override;
    void execute() override;
    float x1;
    float y1;
    float x2;
    float y2;
};
