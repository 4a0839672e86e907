// The player record's remote calls and the senders that make them.
#include "game/player/PlayerInfo.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"

namespace playercalls
{

// The calls whose body runs on every peer and takes the record and a few var-ints.
class RPCPlayerInfoBase : public RPC
{
public:
    // The three flags are fixed for each call class and decide where its body runs: on the server,
    // on the clients or on both. `callable` is true for the calls a client makes for its own
    // record (input, chat, colours, paint job) and false for those that carry the server's
    // decisions.
    RPCPlayerInfoBase(bool runsOnServer, bool runsOnClient, bool callable, ZeqBase* record)
        : RPC(runsOnServer, runsOnClient, callable, record)
    {
    }
    // The cast is unchecked, so the target has to be a PlayerInfo. The senders pass `this`, and
    // each serialize names PlayerInfo as the target's type.
    PlayerInfo* record() const { return static_cast<PlayerInfo*>(target); }
};

// Carries what local_construct needs to set up a record on every peer. The constructor arguments
// all have defaults, here and in the other calls, so a call object can also be made empty and have
// its fields filled by serialize.
class RPCPlayerInfoConstruct : public RPCPlayerInfoBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerInfoConstruct(ZeqBase* r = nullptr, uint32_t id = 0, int32_t i = 0, const UString& n = u"")
        : RPCPlayerInfoBase(true, true, false, r), connectionId(id), index(i), name(n)
    {
    }
    // The target goes first, then the fields in a fixed order with no tags between them. Sender
    // and receiver share this one layout, so adding, removing or reordering a field changes the
    // packet for both.
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerInfo>(packet);
        // An id may use all 32 bits (NO_CONNECTION is 0xfefdfcfb), so it goes as a plain 32-bit
        // value, while the small index goes as a var-int.
        packet.doInt32(connectionId);
        packet.doVarInt(index);
        packet.doUString(name, PlayerInfo::MAX_NAME);
    }
    void execute() override { record()->local_construct(connectionId, index, name); }
    uint32_t connectionId;
    int32_t index;
    UString name;
};

// Hands an existing record to another connection and name, for example when the player of a
// restored game comes back. The index is not sent, because the record keeps its place.
class RPCPlayerInfoSetConnection : public RPCPlayerInfoBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerInfoSetConnection(ZeqBase* r = nullptr, uint32_t id = 0, const UString& n = u"")
        : RPCPlayerInfoBase(true, true, false, r), connectionId(id), name(n)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerInfo>(packet);
        packet.doInt32(connectionId);
        packet.doUString(name, PlayerInfo::MAX_NAME);
    }
    void execute() override { record()->local_setConnection(connectionId, name); }
    uint32_t connectionId;
    UString name;
};

// The one call that carries steering and buttons from a client. It runs on the server alone, so
// other peers do not learn a player's input from it.
class RPCPlayerInfoSetInput : public RPCPlayerInfoBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerInfoSetInput(ZeqBase* r = nullptr, const V3& p = V3(), const V3& w = V3(), bool f = false, bool sf = false,
                          bool m = false, int32_t k = 0, int32_t c = 0)
        : RPCPlayerInfoBase(true, false, true, r), pointer(p), wanted(w), fire(f), satelliteFire(sf), missile(m),
          key(k), character(c)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerInfo>(packet);
        packet.doFloat16(pointer.x);
        packet.doFloat16(pointer.y);
        packet.doFloat16(wanted.x);
        packet.doFloat16(wanted.y);
        // Only x and y travel. Clearing z here gives the body a flat position whatever the caller
        // passed: a wanted position of (100, 50, 7) arrives as (100, 50, 0).
        pointer.z = wanted.z = 0.0f;
        packet.doBool(fire);
        packet.doBool(satelliteFire);
        packet.doBool(missile);
        // For both the key and the character, 0 means that none was pressed since the last send.
        packet.doVarInt(key);
        packet.doVarInt(character);
    }
    void execute() override { record()->local_setInput(pointer, wanted, fire, satelliteFire, missile, key, character); }
    V3 pointer;
    V3 wanted;
    bool fire;
    bool satelliteFire;
    bool missile;
    int32_t key;
    int32_t character;
};

// Runs on the server alone, which takes the line into the record or drops it when the player has
// used up the chat allowance.
class RPCPlayerInfoSendChatMessage : public RPCPlayerInfoBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerInfoSendChatMessage(ZeqBase* r = nullptr, const UString& t = u"")
        : RPCPlayerInfoBase(true, false, true, r), text(t)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerInfo>(packet);
        // The limit is the same MAX_CHAT that cleanChatText cuts to, so a line from
        // sendChatMessage always fits.
        packet.doUString(text, PlayerInfo::MAX_CHAT);
    }
    void execute() override { record()->local_sendChatMessage(text); }
    UString text;
};

// Holds two floats instead of a V3; local_setPointerPosition builds the vector again with z at 0.
class RPCPlayerInfoSetPointerPosition : public RPCPlayerInfoBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerInfoSetPointerPosition(ZeqBase* r = nullptr, float px = 0.0f, float py = 0.0f)
        : RPCPlayerInfoBase(true, true, false, r), x(px), y(py)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerInfo>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
    }
    void execute() override { record()->local_setPointerPosition(x, y); }
    float x;
    float y;
};

// The value is in seconds, not milliseconds: a round trip of 80 ms is sent as 0.08.
class RPCPlayerInfoSetPing : public RPCPlayerInfoBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerInfoSetPing(ZeqBase* r = nullptr, float s = 0.0f) : RPCPlayerInfoBase(true, true, false, r), seconds(s) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerInfo>(packet);
        packet.doFloat16(seconds);
    }
    void execute() override { record()->local_setPing(seconds); }
    float seconds;
};

// Both run flags and `callable` are set because the look makes two trips: the client's call runs
// on the server, which then calls again to reach every peer if the look is new to it.
class RPCPlayerInfoSetColours : public RPCPlayerInfoBase
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCPlayerInfoSetColours(ZeqBase* r = nullptr, const uint32_t* c = nullptr)
        : RPCPlayerInfoBase(true, true, true, r)
    {
        // Copies the colours, so the caller's array need not outlive the call. A null pointer, as
        // in a default-made call, gives nine zeros.
        for (int i = 0; i < 9; ++i)
            colours[i] = c ? c[i] : 0u;
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerInfo>(packet);
        // No count is sent: both sides rely on the array's nine entries, so changing its size
        // changes the packet.
        for (uint32_t& c : colours)
            packet.doInt32(c);
    }
    void execute() override { record()->local_setColours(colours); }
    uint32_t colours[9];
};

// Takes the same two trips as the colours but is a separate call, so a peer may have one without
// the other; the record notes each with its own flag.
class RPCPlayerInfoSetPaintJob : public RPCPlayerInfoBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerInfoSetPaintJob(ZeqBase* r = nullptr, int32_t f = 0, int32_t p = 0, int32_t w = 0)
        : RPCPlayerInfoBase(true, true, true, r), fuselage(f), pods(p), wing(w)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerInfo>(packet);
        packet.doVarInt(fuselage);
        packet.doVarInt(pods);
        packet.doVarInt(wing);
    }
    void execute() override { record()->local_setPaintJob(fuselage, pods, wing); }
    int32_t fuselage;
    int32_t pods;
    int32_t wing;
};

// Calls of one or two var-ints that every peer runs.
template <void (PlayerInfo::*Body)(int32_t)> class RPCPlayerInfoInt : public RPCPlayerInfoBase
{
public:
    RPCPlayerInfoInt(ZeqBase* r = nullptr, int32_t v = 0) : RPCPlayerInfoBase(true, true, false, r), value(v) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerInfo>(packet);
        packet.doVarInt(value);
    }
    // The body is a template argument and is not in the packet. The class of the call alone tells
    // the receiver which method to run.
    void execute() override { (record()->*Body)(value); }
    int32_t value;
};

// The meaning of the two values depends on the body: giveBonus(3, 2) travels as first = 3, the
// kind, and second = 2, the count.
template <void (PlayerInfo::*Body)(int32_t, int32_t)> class RPCPlayerInfoIntPair : public RPCPlayerInfoBase
{
public:
    RPCPlayerInfoIntPair(ZeqBase* r = nullptr, int32_t a = 0, int32_t b = 0)
        : RPCPlayerInfoBase(true, true, false, r), first(a), second(b)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerInfo>(packet);
        packet.doVarInt(first);
        packet.doVarInt(second);
    }
    void execute() override { (record()->*Body)(first, second); }
    int32_t first;
    int32_t second;
};

// Makes a named class from a template and a body, since each call needs its own class declaration
// and registration. `Template` must be the bare template name, because the using line also uses it
// as the constructor's name. The semicolon comes from the place of use.
#define PLAYERINFO_CALL(Name, Template, Body)                                                                          \
    class Name : public Template<Body>                                                                                 \
    {                                                                                                                  \
        ZEQ_DECLARE_CLASS();                                                                                           \
                                                                                                                       \
    public:                                                                                                            \
        using Template<Body>::Template;                                                                                \
    }

PLAYERINFO_CALL(RPCPlayerInfoSetLives, RPCPlayerInfoInt, &PlayerInfo::local_setLives);
PLAYERINFO_CALL(RPCPlayerInfoAddScore, RPCPlayerInfoInt, &PlayerInfo::local_addScore);
PLAYERINFO_CALL(RPCPlayerInfoSetFoodCounter, RPCPlayerInfoInt, &PlayerInfo::local_setFoodCounter);
PLAYERINFO_CALL(RPCPlayerInfoSetMissiles, RPCPlayerInfoInt, &PlayerInfo::local_setMissiles);
PLAYERINFO_CALL(RPCPlayerInfoSetExtraLifeScore, RPCPlayerInfoIntPair, &PlayerInfo::local_setExtraLifeScore);
PLAYERINFO_CALL(RPCPlayerInfoGiveBonus, RPCPlayerInfoIntPair, &PlayerInfo::local_giveBonus);

// Each concrete call class needs a line here, including those made by the macro. The parent given
// is RPC, because RPCPlayerInfoBase and the two templates declare no runtime class of their own.
ZEQ_REGISTER_CLASS(RPCPlayerInfoConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSetConnection, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSetInput, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSendChatMessage, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSetColours, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSetPaintJob, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSetPointerPosition, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSetPing, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSetLives, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSetExtraLifeScore, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoAddScore, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoGiveBonus, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSetFoodCounter, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerInfoSetMissiles, RPC);

} // namespace playercalls

using namespace playercalls;

// Like the senders below, this writes no field itself: it builds a temporary call and sends it,
// and the record changes only where the matching local_ body runs.
void PlayerInfo::construct(uint32_t newConnectionId, int32_t newIndex, const UString& newName)
{
    RPCPlayerInfoConstruct(this, newConnectionId, newIndex, newName).call();
}

void PlayerInfo::setConnection(uint32_t newConnectionId, const UString& newName)
{
    RPCPlayerInfoSetConnection(this, newConnectionId, newName).call();
}

void PlayerInfo::setInput(const V3& pointer, const V3& wanted, bool fire, bool satelliteFire, bool missile, int32_t key,
                          int32_t character)
{
    RPCPlayerInfoSetInput(this, pointer, wanted, fire, satelliteFire, missile, key, character).call();
}

void PlayerInfo::sendChatMessage(const UString& text)
{
    // Cleaned before it is packed, so a line of 50 plain characters leaves with 40. A text that
    // cleans to nothing is still sent.
    RPCPlayerInfoSendChatMessage(this, cleanChatText(text)).call();
}

void PlayerInfo::setPointerPosition(const V3& at)
{
    RPCPlayerInfoSetPointerPosition(this, at.x, at.y).call();
}

void PlayerInfo::setPing(float seconds)
{
    RPCPlayerInfoSetPing(this, seconds).call();
}

void PlayerInfo::setLives(int32_t n)
{
    RPCPlayerInfoSetLives(this, n).call();
}

void PlayerInfo::setExtraLifeScore(int32_t next, int32_t step)
{
    RPCPlayerInfoSetExtraLifeScore(this, next, step).call();
}

void PlayerInfo::addScore(int32_t points)
{
    RPCPlayerInfoAddScore(this, points).call();
}

// `kind` is not checked here; bonusPoints accepts only 0 to 13 and is fatal for others.
void PlayerInfo::giveBonus(int32_t kind, int32_t count)
{
    RPCPlayerInfoGiveBonus(this, kind, count).call();
}

void PlayerInfo::setFoodCounter(int32_t units)
{
    RPCPlayerInfoSetFoodCounter(this, units).call();
}

// `n` is the new count, not a change to it: the body overwrites the old one.
void PlayerInfo::setMissiles(int32_t n)
{
    RPCPlayerInfoSetMissiles(this, n).call();
}

// The [9] in the parameter is not enforced by the language, so the caller must really pass nine
// colours.
void PlayerInfo::setColours(const uint32_t colours[9])
{
    RPCPlayerInfoSetColours(this, colours).call();
}

void PlayerInfo::setPaintJob(int32_t fuselage, int32_t pods, int32_t wing)
{
    RPCPlayerInfoSetPaintJob(this, fuselage, pods, wing).call();
}
