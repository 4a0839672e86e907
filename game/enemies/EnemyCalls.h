// The enemy's calls whose bodies subclasses override: fire, the damaging and the damageless hit,
// the kill and the vanish. A subclass that overrides one of these bodies (or the intangible switch
// or the state change of GameObjectCalls.h) registers its own call class with the base call's
// arguments and wire form through KZ5_DECLARE_OVERRIDE_CALL and returns it from callClass; the
// enemy's senders then send it.
#pragma once

#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "game/enemies/Enemy.h"
#include "game/level/GameObjectCalls.h"

class RPCEnemyBase : public RPC
{
public:
    explicit RPCEnemyBase(ZeqBase* enemy) : RPC(true, true, false, enemy) {}
    Enemy* enemy() const { return static_cast<Enemy*>(target); }
};

// The hit point travels as x and y; its depth arrives as 0.
class RPCEnemyOnHitNoDamage : public RPCEnemyBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCEnemyOnHitNoDamage(ZeqBase* e = nullptr, GameObject* a = nullptr, const V3& p = V3())
        : RPCEnemyBase(e), attacker(a), x(p.x), y(p.y)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Enemy>(packet);
        packet.doPointer(attacker);
        packet.doFloat16(x);
        packet.doFloat16(y);
    }
    void execute() override { enemy()->local_onHitNoDamage(attacker, V3(x, y, 0.0f)); }
    GameObject* attacker;
    float x;
    float y;
};

class RPCEnemyOnHit : public RPCEnemyBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCEnemyOnHit(ZeqBase* e = nullptr, GameObject* a = nullptr, const V3& p = V3(), bool k = false)
        : RPCEnemyBase(e), attacker(a), x(p.x), y(p.y), killed(k)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Enemy>(packet);
        packet.doPointer(attacker);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doBool(killed);
    }
    void execute() override { enemy()->local_onHit(attacker, V3(x, y, 0.0f), killed); }
    GameObject* attacker;
    float x;
    float y;
    bool killed;
};

class RPCEnemyOnKilled : public RPCEnemyBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCEnemyOnKilled(ZeqBase* e = nullptr, GameObject* k = nullptr) : RPCEnemyBase(e), killer(k) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<Enemy>(packet);
        packet.doPointer(killer);
    }
    void execute() override { enemy()->local_onKilled(killer); }
    GameObject* killer;
};

class RPCEnemyVanish : public RPCEnemyBase
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCEnemyVanish(ZeqBase* e = nullptr) : RPCEnemyBase(e) {}
    void serialize(Packet& packet) override { serializeTarget<Enemy>(packet); }
    void execute() override { enemy()->local_vanish(); }
};

// The firing point travels as x and y; its depth arrives as 0.
class RPCEnemyFire : public RPCEnemyBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCEnemyFire(ZeqBase* e = nullptr, const V3& p = V3(), int32_t v = 0)
        : RPCEnemyBase(e), x(p.x), y(p.y), parameter(v)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Enemy>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doVarInt(parameter);
    }
    void execute() override { enemy()->local_fire(V3(x, y, 0.0f), parameter); }
    float x;
    float y;
    int32_t parameter;
};
