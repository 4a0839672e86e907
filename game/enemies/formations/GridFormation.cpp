// The grid formation: the bodies of its remote calls, the knots rebuilt every tick, the knot lookup
// of the glued members, the copy of a level grid's settings, the joining peer's state and the debug
// view. The calls themselves and their senders are in GridFormationCalls.cpp.
#include "game/enemies/formations/GridFormation.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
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

namespace gridknots
{

// A path command's curve as the mesh lays columns along it, extrapolated beyond both ends.
class CurveMeshPath : public MeshPath
{
public:
    // Keeps a reference and no copy, so the curve has to outlive this object.
    // layoutAlongFollowedPath makes it as a temporary for a single layout call.
    explicit CurveMeshPath(const BezierPath& p) : path(p) {}
    V3 pointAt(float distance, float& heading) const override { return path.evaluate(distance, &heading, true, true); }
    float length() const override { return path.totalLength; }
    const BezierPath& path;
};

// A phase advanced by rate x dt (in double, stored as float) and kept in [0, 2 pi).
float advancePhase(float phase, double rate, double dt)
{
    float p = static_cast<float>(static_cast<double>(phase) + rate * dt);
    // An infinite or undefined phase restarts at 0: fmod would turn infinity into NaN, which would
    // then stay in the phase and spread to every knot.
    if (!std::isfinite(p)) return 0.0f;
    p = std::fmod(p, TWO_PI_FLOAT);
    // fmod keeps the sign of its first operand, so a negative rate can leave a negative remainder:
    // -1 becomes about 5.28.
    if (p < 0.0f) p += TWO_PI_FLOAT;
    // A tiny negative value plus 2 pi rounds up to 2 pi itself.
    return p >= TWO_PI_FLOAT ? 0.0f : p;
}

// Scales a column's two edges so that c = (v + 1) / 2 moves the thickness from the first edge
// (v = -1: doubled there, none on the second) to the second (v = +1).
void shiftTowardsEdge(MeshSkin& mesh, int column, float v)
{
    // The two factors add up to 2. At v = 0 both are 1 and nothing changes; at v = 0.5, c is 0.75
    // and the factors are 0.5 and 1.5. They multiply what is there, so an earlier thickness
    // profile is kept.
    const float c = (v + 1.0f) / 2.0f;
    mesh.thicknessTop[size_t(column)] *= 2.0f - 2.0f * c;
    mesh.thicknessBottom[size_t(column)] *= 2.0f * c;
}

V3 knotAt(MeshSkin& mesh, int column, int row)
{
    const Vertex& k = mesh.knot(column, row);
    return V3(k.x, k.y, k.z);
}

} // namespace gridknots

using namespace gridknots;

ZEQ_REGISTER_CLASS_ID(GridFormation, Enemy, 0x65229cc6u);

GridFormation::GridFormation()
{
    bCountsInStatistics = false;
    bRequired = false;
    debugSymbol.bSkipVisibility = true;
}

// ---------------------------------------------------------------------------------------------
// Bodies

void GridFormation::local_setLinkedObject(ZeqBase* object)
{
    linkedObject.set(object);
    // An empty reference alone can't tell a grid that lost its object from one that was never
    // linked. This flag can, and tick ends only the first kind.
    bLinkedObjectSet = true;
}

void GridFormation::local_setupFromEditor(int32_t uid)
{
    GameController* gc = controller();
    // A missing controller, a missing level and an unknown UID all end in null and so in the log
    // line below.
    const EditorGridSettings* s = gc && gc->currentLevel ? gc->currentLevel->findEditorGrid(uid) : nullptr;
    if (!s) {
        ZEQ_LOG(u"The level has no grid object with editor UID %d; the grid stays as it was.", uid);
        return;
    }
    // Every peer runs this body, so each makes the calls below itself; none travels.
    setSize(s->knotsX, s->knotsY, s->gridWidth, s->gridHeight);
    setHeadingAxis(s->bColumnMajorHeadings, s->bInvertHeadings);
    // Only the shapes the level grid has switched on are sent to the setters, and no setter clears
    // a flag. A shape already active on this grid therefore stays active when the level grid has
    // it off.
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
    // Checked before the first write, so a refused size leaves all four values as they were. An
    // accepted one changes only the settings; the knots follow at the next updateKnots.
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
    // The array parameter is really a pointer, so the compiler doesn't check its length: the
    // caller has to supply eight values.
    std::copy(intensity, intensity + 8, settings.waveIntensity);
}

void GridFormation::local_setRipple(const V3& center, float phase, float amplitude, float waveLength,
                                    float decayDistance, bool bPositiveOnly, double timeFactor)
{
    settings.bRippleEnabled = true;
    // The centre lies in the grid's plane. Its z is dropped here and is not sent in the state
    // either, so all peers end up with 0.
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
    // The navigator moves before the knots are rebuilt, because the path layout reads the progress
    // of its command. In the other order the knots would trail the path by a tick.
    if (nav) nav->tick(time, dt);
    if (settings.bWaveEnabled) settings.wavePhase = advancePhase(settings.wavePhase, settings.waveTimeFactor, dt);
    if (settings.bRippleEnabled)
        settings.ripplePhase = advancePhase(settings.ripplePhase, settings.rippleTimeFactor, dt);
    updateKnots();
    if (nav) {
        // Without a navigator the position and rotation stay as they are. With one, only its
        // heading is taken over, as the rotation about z.
        position = nav->position;
        rotation = V3(0.0f, 0.0f, nav->heading);
    }
    // Has to follow the new position and rotation, since getKnotPosition turns knots into world
    // positions through this transform.
    updateXform();
    // A linked grid ends with its object; its parent then deletes it on every peer.
    if (ServerScope scope; scope.runs() && bLinkedObjectSet && !linkedObject.isSet()) bDead = true;
}

void GridFormation::updateKnots()
{
    // A grid that was never sized has nothing to build, and its mesh is left alone.
    if (!isValidSize(settings.knotsX, settings.knotsY)) return;
    mesh.init(settings.knotsX, settings.knotsY);
    mesh.setPlainSize(settings.gridWidth, settings.gridHeight);
    // Everything starts afresh on each call, because the steps below multiply the thickness and
    // displace the knots: without the reset their effects would pile up tick by tick. The order
    // matters as well: thickness first, then the layout, then wave and ripple on the laid knots.
    mesh.setUniformThickness(1.0f);
    if (settings.bThicknessBulgeEnabled)
        mesh.applyThicknessProfile(settings.thicknessLeftValue, settings.thicknessRightValue,
                                   settings.thicknessSineAmplitude);
    if (settings.bOffCenterEnabled) {
        for (int c = 0; c < settings.knotsX; ++c)
            shiftTowardsEdge(mesh, c, settings.offCenterFactor);
    }
    // A followed curve takes precedence over the ring, and the ring over the straight grid, so the
    // radial setting shows only while no curve is followed.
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
    // When no command is active the last one still counts, so a grid that has finished its curve
    // keeps its shape there. An active command of another kind does not fall back to it: the cast
    // below fails and the plain layout is used.
    if (!followed) followed = nav->getPreviousCommand();
    auto* command = dynamic_cast<NavGotoBezier*>(followed);
    if (!command || command->curve.isEmpty()) return false;

    const float e = InterpolatedValue::interpolate(command->curveEasing, 0.0f, 1.0f, command->progress);
    const float length = command->curve.totalLength;
    // The range is given as fractions of the curve. From 0.2 to 0.8 with e = 0.5 on a length of
    // 1000, d is (0.6 * 0.5 + 0.2) * 1000 = 500.
    const float d = ((command->rangeEnd - command->rangeStart) * e + command->rangeStart) * length;
    // The alignment says which share of the grid's width lies before d. With d = 500, a width of
    // 200 and 0.5, the grid runs from 400 to 600; with 0 it starts at d, with 1 it ends there.
    const float head = d - settings.deformBezierAlignment * settings.gridWidth;
    const float tail = head + settings.gridWidth;
    if (command->offCenterInterpolation != 0 || command->squeezeInterpolation != 0) {
        for (int c = 0; c < settings.knotsX; ++c) {
            // Columns are spread evenly with the first on head and the last on tail: of five
            // columns between 400 and 600, column 1 lies at 450.
            const float along = head + float(c) / float(settings.knotsX - 1) * (tail - head);
            // The share is measured along the curve, not along the grid, so a narrow spot stays in
            // its place while the grid passes through it. Where the grid overhangs an end it falls
            // below 0 or above 1. A curve without length uses 0 to avoid the division.
            const float s = length > 0.0f ? along / length : 0.0f;
            if (command->offCenterInterpolation != 0)
                shiftTowardsEdge(mesh, c,
                                 InterpolatedValue::interpolate(command->offCenterInterpolation,
                                                                command->offCenterStart, command->offCenterStop, s));
            if (command->squeezeInterpolation != 0) {
                // One factor for both edges narrows the column but keeps its bias: edges of 1.5
                // and 0.5 squeezed by 0.5 become 0.75 and 0.25.
                const float v = InterpolatedValue::interpolate(command->squeezeInterpolation, command->squeezeStart,
                                                               command->squeezeStop, s);
                mesh.thicknessTop[size_t(c)] *= v;
                mesh.thicknessBottom[size_t(c)] *= v;
            }
        }
    }
    mesh.layoutAlongPathRange(head, tail, CurveMeshPath(command->curve), -999999.0f, 999999.0f);
    // Uses the same fraction that placed d within the grid, so the hotspot and the point on the
    // path belong together. Changing one without the other would shift the knots against the
    // grid's position.
    mesh.setHotspotAlongSpine(settings.deformBezierAlignment);
    return true;
}

V3 GridFormation::getKnotPosition(int32_t column, int32_t row, float* heading, bool bLocal)
{
    // The mesh's own size: between a new size and the next rebuild the knots are still the old ones.
    const int columns = mesh._knotsX, rows = mesh._knotsY;
    // Before the first rebuild there are no knots, so every lookup gives the grid itself: its
    // position and heading, or a zero offset and heading when local.
    if (columns < MIN_KNOTS || rows < MIN_KNOTS) {
        if (heading) *heading = bLocal ? 0.0f : rotation.z;
        return bLocal ? V3() : position;
    }
    // Indices outside the grid land on its border: in five columns, 12 gives column 4 and -1 gives
    // column 0. A member whose column vanished with a smaller size thus stays on the edge.
    const int c = std::clamp<int>(column, 0, columns - 1);
    const int r = std::clamp<int>(row, 0, rows - 1);
    const V3 k = knotAt(mesh, c, r);
    V3 out(k.x - mesh.origin.x, k.y - mesh.origin.y, k.z - mesh.origin.z);
    if (heading) {
        V3 d;
        if (!settings.bColumnMajorHeadings) {
            // The heading runs from the neighbour before to the neighbour after. At the border the
            // clamped neighbour is the knot itself, which leaves a one-sided difference.
            // Neighbours that coincide give atan2(0, 0), which is 0.
            const V3 p = knotAt(mesh, std::max(c - 1, 0), r), n = knotAt(mesh, std::min(c + 1, columns - 1), r);
            d = settings.bInvertHeadings ? V3(p.x - n.x, p.y - n.y, 0.0f) : V3(n.x - p.x, n.y - p.y, 0.0f);
        } else {
            const V3 p = knotAt(mesh, c, std::max(r - 1, 0)), n = knotAt(mesh, c, std::min(r + 1, rows - 1));
            // The signs are the reverse of the branch above: along a column the plain heading
            // points from the higher row to the lower one, and the inverted one towards the higher
            // row.
            d = settings.bInvertHeadings ? V3(n.x - p.x, n.y - p.y, 0.0f) : V3(p.x - n.x, p.y - n.y, 0.0f);
        }
        *heading = std::atan2(d.y, d.x);
        // The sum is not wrapped, so a world heading can lie outside the range of atan2.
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
    // Read into locals first, so that a damaged size never reaches the settings.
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
    // The values of switched-off shapes travel too. The layout therefore never depends on a flag,
    // and writer and reader stay in step.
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
    // The knots themselves are not sent. Building them from the received settings lets a joining
    // peer answer knot lookups before its first tick.
    updateKnots();
}

// ---------------------------------------------------------------------------------------------
// Debug view

void GridFormation::render()
{
    // Without the debug bit nothing is drawn at all, the base class's part included, so the grid
    // is invisible in normal play.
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
        // Each knot has two segments, one to the next column and one to the next row, and after
        // all the lines one point. A grid of 5 x 3 needs 15 * 4 = 60 line vertices and 15 points,
        // 75 in all.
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
                // In the last column or row the clamped neighbour is the knot itself. The segment
                // then has no length, but the count of four vertices per knot holds and fills the
                // buffer exactly.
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
        // The vertices are already world positions; any other world matrix would move them a
        // second time.
        Matrix identity = matrixIdentity();
        device->setTransform(GFXTS_WORLD, &identity);
        debugLines.draw(nullptr, VertexBuffer::LINE_LIST, 0, lineVertices);
        debugLines.draw(nullptr, VertexBuffer::POINT_LIST, lineVertices, knots);
    }
    // The lookup is repeated at each draw for as long as the symbol has no skin.
    if (!debugSymbol.pSkin) debugSymbol.setSkin(findOptionalSkin(u"editor_symbols:1"));
    debugSymbol.position = getKnotPosition(0, 0, nullptr, false);
    debugSymbol.updateXform();
    debugSymbol.render();
}
