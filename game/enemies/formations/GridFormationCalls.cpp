// The grid formation's remote calls and their senders. Every call runs on every peer and sets one
// part of the grid's settings (size, heading axis, ring, travelling wave, ripple, edge bias,
// thickness profile, place on a followed path) or rebuilds the knots; the level grid's copy
// resolves into these same calls on each peer.
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "game/enemies/formations/GridFormation.h"

namespace gridcalls
{

// Shared base of the grid's remote calls. The first two flags run a call on the server and on the
// clients, so the peer that sends it changes its own grid through execute as well. A subclass adds
// the values to carry, a serialize that writes and reads them in one fixed order, and an execute
// that hands them to the grid.
class RPCGridFormationBase : public RPC
{
public:
    explicit RPCGridFormationBase(ZeqBase* grid) : RPC(true, true, false, grid) {}
    // The cast checks nothing. It relies on target being a GridFormation: the senders pass this,
    // and each serialize names that class when it reads the target.
    GridFormation* grid() const { return static_cast<GridFormation*>(target); }
};

// Tells each peer which object the grid belongs to. The object travels as a reference, not as a
// copy of its contents.
class RPCGridFormationSetLinkedObject : public RPCGridFormationBase
{
    ZEQ_DECLARE_CLASS();

public:
    // Each argument has a default so that a reading peer can build the call empty and let
    // serialize fill it.
    RPCGridFormationSetLinkedObject(ZeqBase* g = nullptr, ZeqBase* o = nullptr) : RPCGridFormationBase(g), object(o) {}
    void serialize(Packet& packet) override
    {
        // The target goes first and the values follow. The same code writes and reads, so changing
        // the order changes the format for both ends.
        serializeTarget<GridFormation>(packet);
        packet.doPointer2(object);
    }
    void execute() override { grid()->local_setLinkedObject(object); }
    ZeqBase* object;
};

// Only the UID travels, not the settings behind it. Each peer looks the grid object up in its own
// level, so the peers end up with the same grid only if their levels hold the same object.
class RPCGridFormationSetupFromEditor : public RPCGridFormationBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGridFormationSetupFromEditor(ZeqBase* g = nullptr, int32_t u = 0) : RPCGridFormationBase(g), uid(u) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<GridFormation>(packet);
        packet.doVarInt(uid);
    }
    void execute() override { grid()->local_setupFromEditor(uid); }
    int32_t uid;
};

// Resizes the grid on each peer. The counts are knots per direction, while width and height are
// the extent they cover.
class RPCGridFormationSetSize : public RPCGridFormationBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGridFormationSetSize(ZeqBase* g = nullptr, int32_t x = 0, int32_t y = 0, float w = 0.0f, float h = 0.0f)
        : RPCGridFormationBase(g), columns(x), rows(y), width(w), height(h)
    {
    }
    // The size test has to follow both counts, as it judges them together. 64 by 64 passes and
    // means 4096 knots; 1 by 5 fails because 1 is below MIN_KNOTS. It runs only while reading, so
    // writing a packet does not test the size.
    void serialize(Packet& packet) override
    {
        serializeTarget<GridFormation>(packet);
        packet.doVarInt(columns);
        packet.doVarInt(rows);
        packet.doFloat16(width);
        packet.doFloat16(height);
        // A size no sender makes would cost an allocation of its square: damaged data.
        if (packet.isReading() && !GridFormation::isValidSize(columns, rows)) packet.setReadError();
    }
    void execute() override { grid()->local_setSize(columns, rows, width, height); }
    int32_t columns;
    int32_t rows;
    float width;
    float height;
};

// Carries the two heading switches together, so a sender that wants to change one must also pass
// the present value of the other.
class RPCGridFormationSetHeadingAxis : public RPCGridFormationBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGridFormationSetHeadingAxis(ZeqBase* g = nullptr, bool c = false, bool i = false)
        : RPCGridFormationBase(g), bColumnMajor(c), bInvert(i)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<GridFormation>(packet);
        packet.doBool(bColumnMajor);
        packet.doBool(bInvert);
    }
    void execute() override { grid()->local_setHeadingAxis(bColumnMajor, bInvert); }
    bool bColumnMajor;
    bool bInvert;
};

// Only the two radii travel. The grid's state also has a bRadialGrid bit, which is not part of
// this call.
class RPCGridFormationSetRadial : public RPCGridFormationBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGridFormationSetRadial(ZeqBase* g = nullptr, float i = 0.0f, float o = 0.0f)
        : RPCGridFormationBase(g), inner(i), outer(o)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<GridFormation>(packet);
        packet.doFloat16(inner);
        packet.doFloat16(outer);
    }
    void execute() override { grid()->local_setRadial(inner, outer); }
    float inner;
    float outer;
};

// The rate travels first, before the values its sender lists ahead of it.
class RPCGridFormationSetWaveDeformation : public RPCGridFormationBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGridFormationSetWaveDeformation(ZeqBase* g = nullptr, float p = 0.0f, float a = 0.0f, float c1 = 0.0f,
                                       float c2 = 0.0f, double t = 0.0, const float* corners = nullptr)
        : RPCGridFormationBase(g), phase(p), amplitude(a), cycles1(c1), cycles2(c2), timeFactor(t)
    {
        // The eight factors are copied into the call, because serialize needs storage of its own
        // to read into. Without an array, as when a reading peer builds the call, each factor
        // starts at 1.
        for (int i = 0; i < 8; ++i)
            intensity[i] = corners ? corners[i] : 1.0f;
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<GridFormation>(packet);
        packet.doHalfDouble(timeFactor);
        packet.doFloat16(phase);
        packet.doFloat16(amplitude);
        packet.doFloat16(cycles1);
        packet.doFloat16(cycles2);
        // Taken by reference because this loop also reads: a copy would leave intensity unchanged
        // on the receiving peer. The factors keep the order given at the sender's declaration.
        for (float& value : intensity)
            packet.doFloat16(value);
    }
    void execute() override
    {
        // intensity is handed over as a pointer into this call, which is a temporary in the
        // sender. The body has to copy the eight values and must not keep the pointer.
        grid()->local_setWaveDeformation(phase, amplitude, cycles1, cycles2, timeFactor, intensity);
    }
    float phase;
    float amplitude;
    float cycles1;
    float cycles2;
    double timeFactor;
    float intensity[8];
};

// Carries a ripple round a point in the plane of the grid. The centre's z is dropped: a centre of
// (30, -20, 5) reaches the body as (30, -20, 0).
class RPCGridFormationSetRipple : public RPCGridFormationBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGridFormationSetRipple(ZeqBase* g = nullptr, const V3& c = V3(), float p = 0.0f, float a = 0.0f, float w = 0.0f,
                              float d = 0.0f, bool b = false, double t = 0.0)
        : RPCGridFormationBase(g), x(c.x), y(c.y), phase(p), amplitude(a), waveLength(w), decayDistance(d),
          bPositiveOnly(b), timeFactor(t)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<GridFormation>(packet);
        // As in the wave call, the rate is written ahead of the other values although it is the
        // constructor's last argument.
        packet.doHalfDouble(timeFactor);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(phase);
        packet.doFloat16(amplitude);
        packet.doFloat16(waveLength);
        packet.doFloat16(decayDistance);
        packet.doBool(bPositiveOnly);
    }
    void execute() override
    {
        grid()->local_setRipple(V3(x, y, 0.0f), phase, amplitude, waveLength, decayDistance, bPositiveOnly, timeFactor);
    }
    float x;
    float y;
    float phase;
    float amplitude;
    float waveLength;
    float decayDistance;
    bool bPositiveOnly;
    double timeFactor;
};

// The factor travels alone, without the on/off bit that the grid's state keeps beside its
// offCenterFactor.
class RPCGridFormationSetEdgeBias : public RPCGridFormationBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGridFormationSetEdgeBias(ZeqBase* g = nullptr, float f = 0.0f) : RPCGridFormationBase(g), factor(f) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<GridFormation>(packet);
        packet.doFloat16(factor);
    }
    void execute() override { grid()->local_setEdgeBias(factor); }
    float factor;
};

// Carries the thickness at both ends and the sine amplitude as one set, so changing one of them
// means sending the other two again.
class RPCGridFormationSetThicknessProfile : public RPCGridFormationBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGridFormationSetThicknessProfile(ZeqBase* g = nullptr, float l = 0.0f, float r = 0.0f, float s = 0.0f)
        : RPCGridFormationBase(g), left(l), right(r), sineAmplitude(s)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<GridFormation>(packet);
        packet.doFloat16(left);
        packet.doFloat16(right);
        packet.doFloat16(sineAmplitude);
    }
    void execute() override { grid()->local_setThicknessProfile(left, right, sineAmplitude); }
    float left;
    float right;
    float sineAmplitude;
};

// The call behind setPathHotspot, despite the different name. The value is that fraction: 0 puts
// the first column at the path position, 1 the last, and 0.5 the middle of the length.
class RPCGridFormationSetBezierAlignment : public RPCGridFormationBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGridFormationSetBezierAlignment(ZeqBase* g = nullptr, float v = 0.0f) : RPCGridFormationBase(g), value(v) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<GridFormation>(packet);
        packet.doFloat16(value);
    }
    void execute() override { grid()->local_setBezierAlignment(value); }
    float value;
};

// Carries no knots and no settings, only the target. Each peer rebuilds from the settings it
// already holds, so send it after the setters whose values it should use.
class RPCGridFormationSyncKnots : public RPCGridFormationBase
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCGridFormationSyncKnots(ZeqBase* g = nullptr) : RPCGridFormationBase(g) {}
    void serialize(Packet& packet) override { serializeTarget<GridFormation>(packet); }
    // There is no separate body for this call: it runs updateKnots directly, the same rebuild that
    // local code can use without a call.
    void execute() override { grid()->updateKnots(); }
};

// These registrations give no id, unlike the two at the end of the list. The id follows from the
// class name, so renaming one of these classes changes the id the peers know it by.
ZEQ_REGISTER_CLASS(RPCGridFormationSetLinkedObject, RPC);
ZEQ_REGISTER_CLASS(RPCGridFormationSetupFromEditor, RPC);
ZEQ_REGISTER_CLASS(RPCGridFormationSetSize, RPC);
ZEQ_REGISTER_CLASS(RPCGridFormationSetHeadingAxis, RPC);
ZEQ_REGISTER_CLASS(RPCGridFormationSetRadial, RPC);
ZEQ_REGISTER_CLASS(RPCGridFormationSetWaveDeformation, RPC);
ZEQ_REGISTER_CLASS(RPCGridFormationSetRipple, RPC);
ZEQ_REGISTER_CLASS(RPCGridFormationSetEdgeBias, RPC);
ZEQ_REGISTER_CLASS(RPCGridFormationSetBezierAlignment, RPC);
// The ids were fixed under other names: never recompute them from these.
ZEQ_REGISTER_CLASS_ID(RPCGridFormationSetThicknessProfile, RPC, 0x9a12b5c6u);
ZEQ_REGISTER_CLASS_ID(RPCGridFormationSyncKnots, RPC, 0x936a0c1du);

} // namespace gridcalls

using namespace gridcalls;

// ---------------------------------------------------------------------------------------------
// Senders

void GridFormation::setLinkedObject(ZeqBase* object)
{
    // Like the other senders, this changes nothing itself. It fills a temporary call, and the grid
    // changes when execute runs on each peer.
    RPCGridFormationSetLinkedObject(this, object).call();
}

void GridFormation::setupFromEditor(int32_t uid)
{
    RPCGridFormationSetupFromEditor(this, uid).call();
}

void GridFormation::setSize(int32_t columns, int32_t rows, float width, float height)
{
    // The counts are passed on as given. Keep both within 2 to 64, or a peer that reads the call
    // treats the packet as damaged.
    RPCGridFormationSetSize(this, columns, rows, width, height).call();
}

void GridFormation::setHeadingAxis(bool bColumnMajor, bool bInvert)
{
    RPCGridFormationSetHeadingAxis(this, bColumnMajor, bInvert).call();
}

void GridFormation::setRadial(float inner, float outer)
{
    RPCGridFormationSetRadial(this, inner, outer).call();
}

void GridFormation::setWaveDeformation(float phase, float amplitude, float cycles1, float cycles2, double timeFactor,
                                       const float intensity[8])
{
    // intensity needs to live only until this line ends, as the call takes its own copy of the
    // eight factors.
    RPCGridFormationSetWaveDeformation(this, phase, amplitude, cycles1, cycles2, timeFactor, intensity).call();
}

void GridFormation::setRipple(const V3& center, float phase, float amplitude, float waveLength, float decayDistance,
                              bool bPositiveOnly, double timeFactor)
{
    RPCGridFormationSetRipple(this, center, phase, amplitude, waveLength, decayDistance, bPositiveOnly, timeFactor)
        .call();
}

void GridFormation::setEdgeBias(float factor)
{
    RPCGridFormationSetEdgeBias(this, factor).call();
}

void GridFormation::setThicknessProfile(float left, float right, float sineAmplitude)
{
    RPCGridFormationSetThicknessProfile(this, left, right, sineAmplitude).call();
}

void GridFormation::setPathHotspot(float fraction)
{
    // The fraction goes out through the Bezier alignment call and ends in
    // local_setBezierAlignment.
    RPCGridFormationSetBezierAlignment(this, fraction).call();
}

void GridFormation::syncKnots()
{
    RPCGridFormationSyncKnots(this).call();
}
