// The ship's remote calls and their senders.
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/net/NetRole.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"

namespace playerobjectcalls
{

// Carries ship actions across the network as RPC objects. A sender method builds a temporary RPC
// with the ship as target and its arguments as fields, then runs call(). The serialize method
// handles the target first and the fields after it, and execute passes them to the matching local_
// method, where the work is done. The cast here has no runtime check, so an RPC may use it only if
// its serialize names PlayerObject as the target type. An action's sender, RPC fields and local_
// method must change together.
PlayerObject* ship(ZeqBase* target)
{
    return static_cast<PlayerObject*>(target);
}

class RPCPlayerObjectSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    // The default arguments let the class be built empty, after which serialize fills target and
    // owner from the stream.
    RPCPlayerObjectSetup(ZeqBase* s = nullptr, PlayerInfo* o = nullptr) : RPC(true, true, false, s), owner(o) {}
    // One method serves both directions, because the packet knows whether it reads or writes. The
    // order of the lines is therefore the wire format: a field added or moved here changes it for
    // both ends at once.
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerObject>(packet);
        packet.doPointer(owner);
    }
    void execute() override { ship(target)->local_setup(owner); }
    PlayerInfo* owner;
};

class RPCPlayerObjectOnCrash : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    // The second circle may be null: the terrain test sends a crash with only the ship's own
    // circle, so local_onCrash must cope with a missing partner.
    RPCPlayerObjectOnCrash(ZeqBase* s = nullptr, CollisionCircle* a = nullptr, CollisionCircle* b = nullptr)
        : RPC(true, true, false, s), own(a), other(b)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerObject>(packet);
        packet.doPointer(own);
        packet.doPointer(other);
    }
    void execute() override { ship(target)->local_onCrash(own, other); }
    CollisionCircle* own;
    CollisionCircle* other;
};

class RPCPlayerObjectRecoil : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerObjectRecoil(ZeqBase* s = nullptr, float a = 0.0f, float r = 0.0f)
        : RPC(true, true, false, s), amount(a), rate(r)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerObject>(packet);
        packet.doFloat16(amount);
        packet.doFloat16(rate);
    }
    void execute() override { ship(target)->local_recoil(amount, rate); }
    float amount;
    float rate;
};

class RPCPlayerObjectSay : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    // The limit applies twice: the constructor cuts the text before it is sent, and serialize
    // gives the same limit to the packet. A text of 300 units goes out as its first 256, while a
    // shorter one is kept whole.
    static constexpr int32_t MAX_TEXT = 256;
    RPCPlayerObjectSay(ZeqBase* s = nullptr, int32_t id = 0, const UString& t = UString(), float d = 0.0f)
        : RPC(false, true, false, s), textId(id), text(t.substr(0, MAX_TEXT)), duration(d)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerObject>(packet);
        packet.doVarInt(textId);
        packet.doUString(text, MAX_TEXT);
        packet.doFloat16(duration);
    }
    void execute() override { ship(target)->local_say(textId, text, duration); }
    int32_t textId;
    UString text;
    float duration;
};

class RPCPlayerObjectSyncPosition : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    // The first RPC flag is false here and in the say call, but true in the other calls of this
    // group. Keep that difference when copying one of these classes as a pattern.
    RPCPlayerObjectSyncPosition(ZeqBase* s = nullptr, float px = 0.0f, float py = 0.0f, bool b = false)
        : RPC(false, true, false, s), x(px), y(py), settled(b)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerObject>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doBool(settled);
    }
    // Only x and y travel. The position is rebuilt with z at 0, so a height given to syncPosition
    // does not arrive.
    void execute() override { ship(target)->local_syncPosition(V3(x, y, 0.0f), settled); }
    float x;
    float y;
    bool settled;
};

class RPCPlayerObjectOnStateChange : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCPlayerObjectOnStateChange(ZeqBase* s = nullptr) : RPC(true, true, false, s) {}
    // The call has no arguments, so the target is the whole message. The receiver has to take the
    // new state from the ship itself.
    void serialize(Packet& packet) override { serializeTarget<PlayerObject>(packet); }
    void execute() override { ship(target)->local_onStateChange(); }
};

class RPCPlayerObjectResetPosition : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerObjectResetPosition(ZeqBase* s = nullptr, float px = 0.0f, float py = 0.0f)
        : RPC(true, true, false, s), x(px), y(py)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerObject>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
    }
    // As with the position sync, z is not sent and comes back as 0.
    void execute() override { ship(target)->local_resetPosition(V3(x, y, 0.0f)); }
    float x;
    float y;
};

class RPCPlayerObjectSetCoolant : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerObjectSetCoolant(ZeqBase* s = nullptr, float v = 0.0f) : RPC(true, true, false, s), value(v) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerObject>(packet);
        packet.doFloat16(value);
    }
    void execute() override { ship(target)->local_setCoolant(value); }
    float value;
};

class RPCPlayerObjectSetOverheated : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerObjectSetOverheated(ZeqBase* s = nullptr, bool f = false) : RPC(true, true, false, s), flag(f) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerObject>(packet);
        packet.doBool(flag);
    }
    void execute() override { ship(target)->local_setOverheated(flag); }
    bool flag;
};

class RPCPlayerObjectSetWeapon : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerObjectSetWeapon(ZeqBase* s = nullptr, int32_t t = 0, int32_t l = 0)
        : RPC(true, true, false, s), type(t), level(l)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerObject>(packet);
        packet.doVarInt(type);
        packet.doVarInt(level);
    }
    void execute() override
    {
        // A type outside the weapon table from the stream would be fatal to build: dropped.
        if (type < 0 || type > 12) return;
        // Types 0 to 12 get this far. A type of -1 or 13 has already returned, so local_setWeapon
        // is not run and this call leaves the ship's weapon as it was. If the weapon table grows,
        // the upper bound above has to grow with it.
        ship(target)->local_setWeapon(type, level);
    }
    int32_t type;
    int32_t level;
};

} // namespace playerobjectcalls

using namespace playerobjectcalls;

// The registrations name each class with its base. A new RPC class needs its own line here as well
// as ZEQ_DECLARE_CLASS in its body.
ZEQ_REGISTER_CLASS(PlayerObject, GameObject);
ZEQ_REGISTER_CLASS(RPCPlayerObjectSetup, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerObjectOnCrash, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerObjectRecoil, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerObjectSay, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerObjectSyncPosition, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerObjectOnStateChange, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerObjectResetPosition, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerObjectSetCoolant, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerObjectSetOverheated, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerObjectSetWeapon, RPC);

void PlayerObject::setup(PlayerInfo* owner)
{
    RPCPlayerObjectSetup(this, owner).call();
}

// Passes the circles as pointers, which the packet handles with doPointer rather than copying the
// circles' contents.
void PlayerObject::sendCrash(CollisionCircle* ownCircle, CollisionCircle* otherCircle)
{
    RPCPlayerObjectOnCrash(this, ownCircle, otherCircle).call();
}

// The range check is not made here but in the RPC's execute, so it also covers values that came
// from the stream.
void PlayerObject::setWeapon(int32_t type, int32_t level)
{
    RPCPlayerObjectSetWeapon(this, type, level).call();
}

void PlayerObject::recoil(float amount, float rate)
{
    RPCPlayerObjectRecoil(this, amount, rate).call();
}

// The text is shortened by the RPC's constructor, so callers may pass any length.
void PlayerObject::say(int32_t textId, const UString& text, float duration)
{
    RPCPlayerObjectSay(this, textId, text, duration).call();
}

void PlayerObject::setCoolant(float value)
{
    RPCPlayerObjectSetCoolant(this, value).call();
}

void PlayerObject::setOverheated(bool flag)
{
    RPCPlayerObjectSetOverheated(this, flag).call();
}

void PlayerObject::resetPosition(const V3& at)
{
    RPCPlayerObjectResetPosition(this, at.x, at.y).call();
}

void PlayerObject::syncPosition(const V3& at, bool settled)
{
    RPCPlayerObjectSyncPosition(this, at.x, at.y, settled).call();
}
