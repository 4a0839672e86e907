// The swarm weapon's shot: it runs at a steady speed along a curved path of its own, built by the
// firing weapon in a frame fixed at the launch point and heading, drawn as a ribbon behind a
// flickering head. A hit does not end it at once: every peer learns where it struck, the ribbon
// runs into that point and vanishes there, and the shot goes once its tail has passed it.
#pragma once

#include "engine/core/stream/RPC.h"
#include "game/effects/MeshSkin.h"
#include "game/level/BezierPath.h"
#include "game/projectiles/Bullet.h"

class PathStripSkin;

class BulletSwarm : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr float NO_END = 99999.0f;

    BulletSwarm();
    ~BulletSwarm() override;

    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;
    void local_hit(CollisionCircle* circle, const V3& point) override;

    // Senders (every peer).
    void launch(PlayerInfo* owner, const V3& at, float angle, float launchSpeed);
    void addPathVertex(const V3& point, const V3& tangent);
    virtual void local_launch(PlayerInfo* owner, const V3& at, float angle, float launchSpeed);
    void local_addPathVertex(const V3& point, const V3& tangent);
    void local_impact(float distance);

    // The ribbon's length along the path: the width of its source picture (0 without one).
    float ribbonLength() const;
    // The path point at a distance, following the end tangents beyond the ends.
    V3 pathPoint(float distance) const;
    // Server only: the circle the segment from `start` to `head` enters first (smallest entry
    // distance, ties to the earlier in list order), with its entry distance; null when none.
    CollisionCircle* firstEntered(const V3& start, const V3& head, float* entry) const;

    float midFraction = 0.5f;
    float widthScale = 1.0f;
    Renderable flare;
    BezierPath path;
    bool bOwned = false;
    bool bImpacted = false;
    float endDistance = NO_END;
    float distance = 0.0f;
    V3 origin;
    float speed = 0.0f;

protected:
    // The subclass's pictures: the ribbon's source and the head's flare.
    void setPictures(const UString& ribbonSource, const UString& flareSkin);

private:
    // The path as the ribbon reads it.
    class RibbonPath : public MeshPath
    {
    public:
        explicit RibbonPath(const BulletSwarm& shot) : shot(shot) {}
        V3 pointAt(float distance, float& heading) const override;
        float length() const override;

    private:
        const BulletSwarm& shot;
    };

    void serverTick(const V3& tail, float clampedHead, const V3& head);

    RibbonPath ribbonPath{*this};
    PathStripSkin* ribbon = nullptr;
    UString flareSkinName;
};

class BulletSwarm0 : public BulletSwarm
{
    ZEQ_DECLARE_CLASS();

public:
    BulletSwarm0();
};

class BulletSwarm1 : public BulletSwarm
{
    ZEQ_DECLARE_CLASS();

public:
    BulletSwarm1();
};

// Launch: owner, x, y and angle and speed as 16-bit floats; z does not travel.
class RPCBulletSwarmLaunch : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletSwarmLaunch(ZeqBase* shot = nullptr, PlayerInfo* who = nullptr, const V3& at = V3(), float a = 0.0f,
                         float s = 0.0f)
        : RPC(true, true, false, shot), owner(who), at(at), angle(a), speed(s)
    {
    }
    void serialize(Packet& packet) override;
    void execute() override;
    PlayerInfo* owner;
    V3 at;
    float angle;
    float speed;
};

// One path vertex in the launch frame: point x, y and tangent x, y as 16-bit floats; no z.
class RPCBulletSwarmAddVertex : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletSwarmAddVertex(ZeqBase* shot = nullptr, const V3& p = V3(), const V3& t = V3())
        : RPC(true, true, false, shot), point(p), tangent(t)
    {
    }
    void serialize(Packet& packet) override;
    void execute() override;
    V3 point;
    V3 tangent;
};

// Where along its path the shot struck (a 16-bit float).
class RPCBulletSwarmImpact : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletSwarmImpact(ZeqBase* shot = nullptr, float d = 0.0f) : RPC(true, true, false, shot), distance(d) {}
    void serialize(Packet& packet) override;
    void execute() override;
    float distance;
};

// The swarm shot's own hit call (sent, unlike the other families' copies): circle and point.
KZ5_DECLARE_BULLET_HIT_CALL(RPCBulletSwarmHit);
