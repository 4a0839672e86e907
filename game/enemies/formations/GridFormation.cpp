// The grid formation: its remote calls, the knots rebuilt every tick, the knot lookup of the glued
// members, the copy of a level grid's settings and the debug view.
#include "game/enemies/formations/GridFormation.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/animation/InterpolatedValue.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/level/EditorGridSettings.h"
#include "game/level/LevelView.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace gridcalls
{

class RPCGridFormationBase : public RPC
{
public:
    explicit RPCGridFormationBase(ZeqBase* grid) : RPC(true, true, false, grid) {}
    GridFormation* grid() const { return static_cast<GridFormation*>(target); }
};

class RPCGridFormationSetLinkedObject : public RPCGridFormationBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGridFormationSetLinkedObject(ZeqBase* g = nullptr, ZeqBase* o = nullptr) : RPCGridFormationBase(g), object(o) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<GridFormation>(packet);
        packet.doPointer2(object);
    }
    void execute() override { grid()->local_setLinkedObject(object); }
    ZeqBase* object;
};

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

class RPCGridFormationSetSize : public RPCGridFormationBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGridFormationSetSize(ZeqBase* g = nullptr, int32_t x = 0, int32_t y = 0, float w = 0.0f, float h = 0.0f)
        : RPCGridFormationBase(g), columns(x), rows(y), width(w), height(h)
    {
    }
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
        for (float& value : intensity)
            packet.doFloat16(value);
    }
    void execute() override
    {
        grid()->local_setWaveDeformation(phase, amplitude, cycles1, cycles2, timeFactor, intensity);
    }
    float phase;
    float amplitude;
    float cycles1;
    float cycles2;
    double timeFactor;
    float intensity[8];
};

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

class RPCGridFormationSyncKnots : public RPCGridFormationBase
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCGridFormationSyncKnots(ZeqBase* g = nullptr) : RPCGridFormationBase(g) {}
    void serialize(Packet& packet) override { serializeTarget<GridFormation>(packet); }
    void execute() override { grid()->updateKnots(); }
};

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

// A path command's curve as the mesh lays columns along it, extrapolated beyond both ends.
class CurveMeshPath : public MeshPath
{
public:
    explicit CurveMeshPath(const BezierPath& p) : path(p) {}
    V3 pointAt(float distance, float& heading) const override { return path.evaluate(distance, &heading, true, true); }
    float length() const override { return path.totalLength; }
    const BezierPath& path;
};

// A phase advanced by rate x dt (in double, stored as float) and kept in [0, 2 pi).
float advancePhase(float phase, double rate, double dt)
{
    float p = static_cast<float>(static_cast<double>(phase) + rate * dt);
    if (!std::isfinite(p)) return 0.0f;
    p = std::fmod(p, TWO_PI_FLOAT);
    if (p < 0.0f) p += TWO_PI_FLOAT;
    // A tiny negative value plus 2 pi rounds up to 2 pi itself.
    return p >= TWO_PI_FLOAT ? 0.0f : p;
}

// Scales a column's two edges so that c = (v + 1) / 2 moves the thickness from the first edge
// (v = -1: doubled there, none on the second) to the second (v = +1).
void shiftTowardsEdge(MeshSkin& mesh, int column, float v)
{
    const float c = (v + 1.0f) / 2.0f;
    mesh.thicknessTop[size_t(column)] *= 2.0f - 2.0f * c;
    mesh.thicknessBottom[size_t(column)] *= 2.0f * c;
}

V3 knotAt(MeshSkin& mesh, int column, int row)
{
    const Vertex& k = mesh.knot(column, row);
    return V3(k.x, k.y, k.z);
}

} // namespace gridcalls

using namespace gridcalls;

ZEQ_REGISTER_CLASS_ID(GridFormation, Enemy, 0x65229cc6u);

GridFormation::GridFormation()
{
    bCountsInStatistics = false;
    bRequired = false;
    debugSymbol.bSkipVisibility = true;
}

// ---------------------------------------------------------------------------------------------
// Senders

void GridFormation::setLinkedObject(ZeqBase* object)
{
    RPCGridFormationSetLinkedObject(this, object).call();
}

void GridFormation::setupFromEditor(int32_t uid)
{
    RPCGridFormationSetupFromEditor(this, uid).call();
}

void GridFormation::setSize(int32_t columns, int32_t rows, float width, float height)
{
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
    RPCGridFormationSetBezierAlignment(this, fraction).call();
}

void GridFormation::syncKnots()
{
    RPCGridFormationSyncKnots(this).call();
}

// ---------------------------------------------------------------------------------------------
// Bodies

void GridFormation::local_setLinkedObject(ZeqBase* object)
{
    linkedObject.set(object);
    bLinkedObjectSet = true;
}

void GridFormation::local_setupFromEditor(int32_t uid)
{
    GameController* gc = controller();
    const EditorGridSettings* s = gc && gc->currentLevel ? gc->currentLevel->findEditorGrid(uid) : nullptr;
    if (!s) {
        ZEQ_LOG(u"The level has no grid object with editor UID %d; the grid stays as it was.", uid);
        return;
    }
    // Every peer runs this body, so each makes the calls below itself; none travels.
    setSize(s->knotsX, s->knotsY, s->gridWidth, s->gridHeight);
    setHeadingAxis(s->bColumnMajorHeadings, s->bInvertHeadings);
    if (s->bRadialGrid) setRadial(s->radialGridRadiusInner, s->radialGridRadiusOuter);
    if (s->bWaveEnabled)
        setWaveDeformation(s->wavePhase, s->waveAmplitude, s->waveCycles1, s->waveCycles2, s->waveTimeFactor,
                           s->waveIntensity);
    if (s->bRippleEnabled)
        setRipple(s->rippleCenter, s->ripplePhase, s->rippleAmplitude, s->rippleWaveLength, s->rippleDecayDistance,
                  s->bRipplePositiveOnly, s->rippleTimeFactor);
    if (s->bOffCenterEnabled) setEdgeBias(s->offCenterFactor);
    if (s->bThicknessBulgeEnabled)
        setThicknessProfile(s->thicknessLeftValue, s->thicknessRightValue, s->thicknessSineAmplitude);
    setPathHotspot(s->deformBezierAlignment);
    syncKnots();
}

void GridFormation::local_setSize(int32_t columns, int32_t rows, float width, float height)
{
    if (!isValidSize(columns, rows)) {
        ZEQ_LOG(u"Refused a grid of %d x %d knots (%d to %d each way); the grid stays as it was.", columns, rows,
                MIN_KNOTS, MAX_KNOTS);
        return;
    }
    settings.knotsX = columns;
    settings.knotsY = rows;
    settings.gridWidth = width;
    settings.gridHeight = height;
}

void GridFormation::local_setHeadingAxis(bool bColumnMajor, bool bInvert)
{
    settings.bColumnMajorHeadings = bColumnMajor;
    settings.bInvertHeadings = bInvert;
}

void GridFormation::local_setRadial(float inner, float outer)
{
    settings.bRadialGrid = true;
    settings.radialGridRadiusInner = inner;
    settings.radialGridRadiusOuter = outer;
}

void GridFormation::local_setWaveDeformation(float phase, float amplitude, float cycles1, float cycles2,
                                             double timeFactor, const float intensity[8])
{
    settings.bWaveEnabled = true;
    settings.wavePhase = phase;
    settings.waveAmplitude = amplitude;
    settings.waveCycles1 = cycles1;
    settings.waveCycles2 = cycles2;
    settings.waveTimeFactor = timeFactor;
    std::copy(intensity, intensity + 8, settings.waveIntensity);
}

void GridFormation::local_setRipple(const V3& center, float phase, float amplitude, float waveLength,
                                    float decayDistance, bool bPositiveOnly, double timeFactor)
{
    settings.bRippleEnabled = true;
    settings.rippleCenter = V3(center.x, center.y, 0.0f);
    settings.ripplePhase = phase;
    settings.rippleAmplitude = amplitude;
    settings.rippleWaveLength = waveLength;
    settings.rippleDecayDistance = decayDistance;
    settings.bRipplePositiveOnly = bPositiveOnly;
    settings.rippleTimeFactor = timeFactor;
}

void GridFormation::local_setEdgeBias(float factor)
{
    settings.bOffCenterEnabled = true;
    settings.offCenterFactor = factor;
}

void GridFormation::local_setThicknessProfile(float left, float right, float sineAmplitude)
{
    settings.bThicknessBulgeEnabled = true;
    settings.thicknessLeftValue = left;
    settings.thicknessRightValue = right;
    settings.thicknessSineAmplitude = sineAmplitude;
}

void GridFormation::local_setBezierAlignment(float value)
{
    settings.deformBezierAlignment = value;
}

// ---------------------------------------------------------------------------------------------
// Frames

void GridFormation::tick(double time, double dt)
{
    Enemy::tick(time, dt);
    Navigator* nav = getNavigator();
    if (nav) nav->tick(time, dt);
    if (settings.bWaveEnabled) settings.wavePhase = advancePhase(settings.wavePhase, settings.waveTimeFactor, dt);
    if (settings.bRippleEnabled)
        settings.ripplePhase = advancePhase(settings.ripplePhase, settings.rippleTimeFactor, dt);
    updateKnots();
    if (nav) {
        position = nav->position;
        rotation = V3(0.0f, 0.0f, nav->heading);
    }
    updateXform();
    // A linked grid ends with its object; its parent then deletes it on every peer.
    if (ServerScope scope; scope.runs() && bLinkedObjectSet && !linkedObject.isSet()) bDead = true;
}

void GridFormation::updateKnots()
{
    if (!isValidSize(settings.knotsX, settings.knotsY)) return;
    mesh.init(settings.knotsX, settings.knotsY);
    mesh.setPlainSize(settings.gridWidth, settings.gridHeight);
    mesh.setUniformThickness(1.0f);
    if (settings.bThicknessBulgeEnabled)
        mesh.applyThicknessProfile(settings.thicknessLeftValue, settings.thicknessRightValue,
                                   settings.thicknessSineAmplitude);
    if (settings.bOffCenterEnabled) {
        for (int c = 0; c < settings.knotsX; ++c)
            shiftTowardsEdge(mesh, c, settings.offCenterFactor);
    }
    if (!layoutAlongFollowedPath()) {
        if (settings.bRadialGrid)
            mesh.layoutRing(settings.radialGridRadiusInner, settings.radialGridRadiusOuter);
        else
            mesh.layoutStraight(settings.gridWidth, settings.gridHeight);
    }
    if (settings.bWaveEnabled) {
        const float* i = settings.waveIntensity;
        mesh.applyWave(settings.wavePhase, settings.waveAmplitude, settings.waveCycles1, settings.waveCycles2, i[0],
                       i[1], i[2], i[3], i[4], i[5], i[6], i[7]);
    }
    if (settings.bRippleEnabled) {
        // A decay distance that is not above 0 has no meaning as a distance: no decay at all.
        const float decay = settings.rippleDecayDistance > 0.0f ? settings.rippleDecayDistance : -1.0f;
        mesh.applyRipple(settings.ripplePhase, settings.rippleAmplitude, settings.rippleCenter,
                         settings.rippleWaveLength, decay, settings.bRipplePositiveOnly);
    }
}

bool GridFormation::layoutAlongFollowedPath()
{
    Navigator* nav = getNavigator();
    if (!nav) return false;
    NavCommand* followed = nav->getActiveCommand();
    if (!followed) followed = nav->getPreviousCommand();
    auto* command = dynamic_cast<NavGotoBezier*>(followed);
    if (!command || command->curve.isEmpty()) return false;

    const float e = InterpolatedValue::interpolate(command->curveEasing, 0.0f, 1.0f, command->progress);
    const float length = command->curve.totalLength;
    const float d = ((command->rangeEnd - command->rangeStart) * e + command->rangeStart) * length;
    const float head = d - settings.deformBezierAlignment * settings.gridWidth;
    const float tail = head + settings.gridWidth;
    if (command->offCenterInterpolation != 0 || command->squeezeInterpolation != 0) {
        for (int c = 0; c < settings.knotsX; ++c) {
            const float along = head + float(c) / float(settings.knotsX - 1) * (tail - head);
            const float s = length > 0.0f ? along / length : 0.0f;
            if (command->offCenterInterpolation != 0)
                shiftTowardsEdge(mesh, c,
                                 InterpolatedValue::interpolate(command->offCenterInterpolation,
                                                                command->offCenterStart, command->offCenterStop, s));
            if (command->squeezeInterpolation != 0) {
                const float v = InterpolatedValue::interpolate(command->squeezeInterpolation, command->squeezeStart,
                                                               command->squeezeStop, s);
                mesh.thicknessTop[size_t(c)] *= v;
                mesh.thicknessBottom[size_t(c)] *= v;
            }
        }
    }
    mesh.layoutAlongPathRange(head, tail, CurveMeshPath(command->curve), -999999.0f, 999999.0f);
    mesh.setHotspotAlongSpine(settings.deformBezierAlignment);
    return true;
}

V3 GridFormation::getKnotPosition(int32_t column, int32_t row, float* heading, bool bLocal)
{
    // The mesh's own size: between a new size and the next rebuild the knots are still the old ones.
    const int columns = mesh._knotsX, rows = mesh._knotsY;
    if (columns < MIN_KNOTS || rows < MIN_KNOTS) {
        if (heading) *heading = bLocal ? 0.0f : rotation.z;
        return bLocal ? V3() : position;
    }
    const int c = std::clamp<int>(column, 0, columns - 1);
    const int r = std::clamp<int>(row, 0, rows - 1);
    const V3 k = knotAt(mesh, c, r);
    V3 out(k.x - mesh.origin.x, k.y - mesh.origin.y, k.z - mesh.origin.z);
    if (heading) {
        V3 d;
        if (!settings.bColumnMajorHeadings) {
            const V3 p = knotAt(mesh, std::max(c - 1, 0), r), n = knotAt(mesh, std::min(c + 1, columns - 1), r);
            d = settings.bInvertHeadings ? V3(p.x - n.x, p.y - n.y, 0.0f) : V3(n.x - p.x, n.y - p.y, 0.0f);
        } else {
            const V3 p = knotAt(mesh, c, std::max(r - 1, 0)), n = knotAt(mesh, c, std::min(r + 1, rows - 1));
            d = settings.bInvertHeadings ? V3(n.x - p.x, n.y - p.y, 0.0f) : V3(p.x - n.x, p.y - n.y, 0.0f);
        }
        *heading = std::atan2(d.y, d.x);
        if (!bLocal) *heading += rotation.z;
    }
    if (!bLocal) out = local2world(out);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Replication

void GridFormation::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    int32_t columns = settings.knotsX, rows = settings.knotsY;
    packet.doVarInt(columns);
    packet.doVarInt(rows);
    // A grid that was never sized has 0 x 0; any other size outside the range is damaged data.
    if (packet.isReading() && !(columns == 0 && rows == 0) && !isValidSize(columns, rows)) {
        packet.setReadError();
        return;
    }
    settings.knotsX = columns;
    settings.knotsY = rows;
    packet.doFloat16(settings.gridWidth);
    packet.doFloat16(settings.gridHeight);
    packet.doBool(settings.bColumnMajorHeadings);
    packet.doBool(settings.bInvertHeadings);
    packet.doBool(settings.bRadialGrid);
    packet.doFloat16(settings.radialGridRadiusInner);
    packet.doFloat16(settings.radialGridRadiusOuter);
    packet.doBool(settings.bWaveEnabled);
    packet.doHalfDouble(settings.waveTimeFactor);
    packet.doFloat16(settings.wavePhase);
    packet.doFloat16(settings.waveAmplitude);
    packet.doFloat16(settings.waveCycles1);
    packet.doFloat16(settings.waveCycles2);
    for (float& value : settings.waveIntensity)
        packet.doFloat16(value);
    packet.doBool(settings.bRippleEnabled);
    packet.doHalfDouble(settings.rippleTimeFactor);
    packet.doFloat16(settings.rippleCenter.x);
    packet.doFloat16(settings.rippleCenter.y);
    if (packet.isReading()) settings.rippleCenter.z = 0.0f;
    packet.doFloat16(settings.ripplePhase);
    packet.doFloat16(settings.rippleAmplitude);
    packet.doFloat16(settings.rippleWaveLength);
    packet.doFloat16(settings.rippleDecayDistance);
    packet.doBool(settings.bRipplePositiveOnly);
    packet.doBool(settings.bOffCenterEnabled);
    packet.doFloat16(settings.offCenterFactor);
    packet.doBool(settings.bThicknessBulgeEnabled);
    packet.doFloat16(settings.thicknessLeftValue);
    packet.doFloat16(settings.thicknessRightValue);
    packet.doFloat16(settings.thicknessSineAmplitude);
    packet.doFloat16(settings.wavePhase);
    packet.doFloat16(settings.ripplePhase);
}

void GridFormation::netPostReplicate()
{
    Enemy::netPostReplicate();
    updateKnots();
}

// ---------------------------------------------------------------------------------------------
// Debug view

void GridFormation::render()
{
    if (!zeq || !(zeq->debugLevel & 0x100)) return;
    Enemy::render();
    drawKnots();
}

void GridFormation::drawKnots()
{
    const int columns = mesh._knotsX, rows = mesh._knotsY;
    if (columns < MIN_KNOTS || rows < MIN_KNOTS) return;
    GfxDevice* device = zeq->pZeqGraphics ? zeq->pZeqGraphics->dxDevice : nullptr;
    if (device) {
        const int32_t knots = columns * rows;
        const int32_t lineVertices = knots * 4;
        if (debugLines.numVertices != lineVertices + knots) debugLines.setNumVertices(lineVertices + knots);
        Vertex* lines = debugLines.vertices;
        Vertex* points = debugLines.vertices + lineVertices;
        auto world = [this](int c, int r, uint32_t colour) {
            const V3 p = getKnotPosition(c, r, nullptr, false);
            return Vertex{p.x, p.y, p.z, colour, 0.0f, 0.0f};
        };
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const Vertex knot = world(c, r, 0x40ffffffu);
                *lines++ = knot;
                *lines++ = world(std::min(c + 1, columns - 1), r, 0x40ffffffu);
                *lines++ = knot;
                *lines++ = world(c, std::min(r + 1, rows - 1), 0x40ffffffu);
                *points = knot;
                points->color = 0xffffffffu;
                ++points;
            }
        }
        debugLines.upload();
        Matrix identity = matrixIdentity();
        device->setTransform(GFXTS_WORLD, &identity);
        debugLines.draw(nullptr, VertexBuffer::LINE_LIST, 0, lineVertices);
        debugLines.draw(nullptr, VertexBuffer::POINT_LIST, lineVertices, knots);
    }
    if (!debugSymbol.pSkin) debugSymbol.setSkin(findOptionalSkin(u"editor_symbols:1"));
    debugSymbol.position = getKnotPosition(0, 0, nullptr, false);
    debugSymbol.updateXform();
    debugSymbol.render();
}
