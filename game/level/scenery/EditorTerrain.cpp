// Terrain: its record and calls, the resize, the height edits with their normals, and the inside
// test the ships' crash test and the decorations read.
#include "game/level/scenery/EditorTerrain.h"

#include "engine/core/object/ObjectEvent.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyArray.h"
#include "engine/core/properties/PropertyBool.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyFloat.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/core/properties/PropertyRPC.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/LevelEditing.h"
#include "platform/GfxMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace editorterraincalls
{

// Keeps a band of ground between a top edge (index 0) and a bottom edge (index 1), each held as
// parallel arrays of heights, normals and headings with `segments` entries. resizeTerrain()
// replaces all six arrays together, and setHeights() changes one sample and has updateNormal()
// refresh the slopes around it. isPointInside() takes a level point into the terrain's own space
// and compares it with the two edges there. The two call classes lead to local_construct() and
// resizeTerrain() on their target.
constexpr float PI = std::numbers::pi_v<float>;

// The construct call: the default terrain on every peer. Only the level editor sends it.
class RPCEditorTerrainConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCEditorTerrainConstruct() : RPC(true, true, false, nullptr) {}
    void serialize(Packet& packet) override
    {
        RPC::serialize(packet);
        // Reading this call from a packet marks the packet as bad, so only the writing direction
        // goes through without an error.
        if (packet.isReading()) packet.setReadError();
    }
    void execute() override
    {
        // A target that is missing or no terrain is passed over.
        if (auto* terrain = dynamic_cast<EditorTerrain*>(target)) terrain->local_construct();
    }
};

ZEQ_REGISTER_CLASS_ID(RPCEditorTerrainConstruct, RPC, 0xb35ec0e4);

} // namespace editorterraincalls

using namespace editorterraincalls;

ZEQ_REGISTER_CLASS_ID(RPCEditorTerrainResizeTerrain, RPC, 0xd869aa66);
ZEQ_REGISTER_CLASS_ID(EditorTerrain, A99Object, 0xf8c7fdfc);

RPCEditorTerrainResizeTerrain::RPCEditorTerrainResizeTerrain(EditorTerrain* terrain, int32_t n, int32_t width)
    : RPC(true, true, false, terrain), segments(n), segmentWidth(width)
{
}

void RPCEditorTerrainResizeTerrain::serialize(Packet& packet)
{
    // Both numbers are read before the error is set, so reading and writing go through the same
    // fields in the same order.
    RPC::serialize(packet);
    packet.doVarInt(segments);
    packet.doVarInt(segmentWidth);
    if (packet.isReading()) packet.setReadError();
}

// The arguments have no names, so their order carries the meaning: count first, then spacing, as
// in the constructor and serialize().
void RPCEditorTerrainResizeTerrain::addArgumentsTo(PropertyContainer* container)
{
    container->addChild(new PropertyInt(u"", 0, segments));
    container->addChild(new PropertyInt(u"", 0, segmentWidth));
}

void RPCEditorTerrainResizeTerrain::execute()
{
    if (auto* terrain = dynamic_cast<EditorTerrain*>(target)) terrain->resizeTerrain(segments, segmentWidth);
}

EditorTerrain::EditorTerrain() : resizeCall(this)
{
    editorSkin = editorIcon(u"editor_icons:4");
}

// On false, local is left untouched, so callers must test the result before using it.
bool EditorTerrain::toLocal(const V3& world, V3& local) const
{
    // Computed here rather than kept by the transform: a transform read from a file may have no
    // inverse (a scale of 0), which the level check refuses but reading must survive.
    Matrix inverse;
    if (!matrixInverse(inverse, xform)) return false;
    local = toV3(vec3TransformCoord(toVec3(world), inverse));
    return true;
}

void EditorTerrain::checkLevelData(const std::vector<ZeqBase*>& /*objects*/, std::vector<UString>& errors,
                                   std::vector<UString>& /*warnings*/) const
{
    // The inside test needs the way back from the level into the terrain.
    const float values[] = {position.x, position.y, position.z, rotation.x, rotation.y,
                            rotation.z, scale.x,    scale.y,    scale.z};
    // The finite test is needed beside the zero tests: a NaN scale is not equal to 0 and would
    // slip past them.
    const bool bFinite = std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); });
    if (!bFinite || scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f)
        errors.push_back(formatString(u"its place, turn and scale (scale %g, %g, %g) cannot be undone", double(scale.x),
                                      double(scale.y), double(scale.z)));
}

EditorTerrain::~EditorTerrain()
{
    freeArrays();
}

// Clearing the pointers lets this run again without freeing twice. The count is left alone, so a
// caller that goes on using the terrain must set it.
void EditorTerrain::freeArrays()
{
    for (int32_t e = 0; e < 2; ++e) {
        delete[] heights[e];
        delete[] normals[e];
        delete[] headings[e];
        heights[e] = nullptr;
        normals[e] = nullptr;
        headings[e] = nullptr;
    }
}

void EditorTerrain::addPropertiesTo(PropertyContainer* container)
{
    EditorObject::addPropertiesTo(container);
    // One count serves all six arrays and is listed ahead of them; an array of another length
    // would break every loop over the samples.
    container->addChild(new PropertyInt(u"segments", PROP_READONLY, segments));
    container->addChild(new PropertyInt(u"segmentWidth", PROP_READONLY, segmentWidth));
    container->addChild(new PropertyArray<float>(u"heights[0]", 0, heights[0], segments));
    container->addChild(new PropertyArray<float>(u"heights[1]", 0, heights[1], segments));
    container->addChild(new PropertyArray<V3>(u"normals[0]", 0, normals[0], segments));
    container->addChild(new PropertyArray<V3>(u"normals[1]", 0, normals[1], segments));
    container->addChild(new PropertyArray<float>(u"headings[0]", 0, headings[0], segments));
    container->addChild(new PropertyArray<float>(u"headings[1]", 0, headings[1], segments));
    PropertyContainer::addFloat(totalWidth, container, u"totalWidth");
    PropertyContainer::addFloat(totalHeight, container, u"totalHeight");
    PropertyContainer::addBool(bUseForCollisions, container, u"bUseForCollisions");
    container->addChild(new PropertyRPC<RPCEditorTerrainConstruct>(u"construct", PROP_CONSTRUCTOR, this));
    container->addChild(new PropertyHeldRPC<RPCEditorTerrainResizeTerrain>(u"resizeTerrain", 0, resizeCall, this));
}

// One missing array is enough to set the count to 0. The arrays that did arrive stay owned, and
// the destructor or the next resize frees them.
void EditorTerrain::netPostReplicate()
{
    A99Object::netPostReplicate();
    // A record read with damaged arrays keeps no points.
    for (int32_t e = 0; e < 2; ++e)
        if (!heights[e] || !normals[e] || !headings[e]) segments = 0;
    updateXform();
}

// With 10 samples, -1 gives 0 and 12 gives 9. With none it still gives 0, which is no valid index,
// so callers must check the count first.
int32_t EditorTerrain::clampIndex(int32_t index) const
{
    return std::clamp(index, 0, std::max(segments - 1, 0));
}

// An index past either end repeats the end sample, and any edge other than EDGE_BOTTOM reads the
// top.
float EditorTerrain::height(int32_t edge, int32_t sample) const
{
    const float* h = heights[edge == EDGE_BOTTOM ? 1 : 0];
    return h && segments > 0 ? h[clampIndex(sample)] : 0.0f;
}

V3 EditorTerrain::normal(int32_t edge, int32_t sample) const
{
    const V3* n = normals[edge == EDGE_BOTTOM ? 1 : 0];
    return n && segments > 0 ? n[clampIndex(sample)] : V3(0.0f, edge == EDGE_BOTTOM ? -1.0f : 1.0f, 0.0f);
}

// A terrain whose transform has no inverse returns the point unchanged, with no sign of failure;
// isPointInside() calls toLocal() directly to tell the cases apart.
V3 EditorTerrain::worldToLocal(const V3& world) const
{
    V3 local;
    return toLocal(world, local) ? local : world;
}

// The points are centred on the origin: 5 points 100 apart have a width of 400 and run from x =
// -200 to 200. Only the height lookup clamps the index; x goes on past the ends.
V3 EditorTerrain::getPoint(int32_t edge, int32_t index) const
{
    const float x = static_cast<float>(index) * static_cast<float>(segmentWidth) - totalWidth / 2.0f;
    return V3(x, height(edge, index), 0.0f);
}

void EditorTerrain::resizeTerrain(int32_t n, int32_t w)
{
    // Must come before the allocations, where a negative count turned into size_t would ask for an
    // enormous array.
    n = std::clamp(n, 0, MAX_SEGMENTS);
    float* oldHeights[2] = {heights[0], heights[1]};
    V3* oldNormals[2] = {normals[0], normals[1]};
    float* oldHeadings[2] = {headings[0], headings[1]};
    // Saved before segments is overwritten, as the copy below needs the old length.
    const int32_t oldCount = segments;
    segments = n;
    segmentWidth = w;
    totalWidth = static_cast<float>(w) * static_cast<float>(n - 1);
    for (int32_t e = 0; e < 2; ++e) {
        heights[e] = new float[static_cast<size_t>(n)];
        normals[e] = new V3[static_cast<size_t>(n)];
        headings[e] = new float[static_cast<size_t>(n)];
    }
    // Every sample gets the flat default first, a band from 0 to 256, and the copy then overwrites
    // the kept ones. Growing from 4 points to 6 keeps samples 0 to 3 and leaves 4 and 5 flat.
    for (int32_t i = 0; i < n; ++i) {
        heights[0][i] = 256.0f;
        heights[1][i] = 0.0f;
        normals[0][i] = V3(0.0f, 1.0f, 0.0f);
        normals[1][i] = V3(0.0f, -1.0f, 0.0f);
        headings[0][i] = PI / 2.0f;
        headings[1][i] = -PI / 2.0f;
    }
    // The smaller count keeps the copy inside both the old and the new arrays. After a damaged
    // read the old count is 0, so nothing is copied and the old arrays are just freed.
    const int32_t kept = std::min(oldCount, n);
    for (int32_t e = 0; e < 2; ++e) {
        if (oldHeights[e]) std::copy(oldHeights[e], oldHeights[e] + kept, heights[e]);
        if (oldNormals[e]) std::copy(oldNormals[e], oldNormals[e] + kept, normals[e]);
        if (oldHeadings[e]) std::copy(oldHeadings[e], oldHeadings[e] + kept, headings[e]);
        delete[] oldHeights[e];
        delete[] oldNormals[e];
        delete[] oldHeadings[e];
    }
    sendChanged();
}

// Takes the slope at a sample from its two neighbours. With a spacing of 100 and a rise of 50
// between them, d is 50 and c is 200: the top normal is about (-0.24, 0.97) and the heading about
// 0.245 radians. The arrays must exist when the count is above 0, as they are not tested here.
void EditorTerrain::updateNormal(int32_t index)
{
    if (segments < 1) return;
    const int32_t i = clampIndex(index);
    const int32_t a = std::min(i + 1, segments - 1);
    const int32_t b = std::max(i - 1, 0);
    const float c = 2.0f * static_cast<float>(segmentWidth);
    auto unit = [](float x, float y) {
        const float length = std::sqrt(x * x + y * y);
        // Equal heights with a spacing of 0 have no direction; the zero vector avoids dividing by
        // 0.
        return length > 0.0f ? V3(x / length, y / length, 0.0f) : V3(0.0f, 0.0f, 0.0f);
    };
    const float d = heights[0][a] - heights[0][b];
    normals[0][i] = unit(-d, c);
    headings[0][i] = std::atan2(d, c);
    const float dBottom = heights[1][a] - heights[1][b];
    normals[1][i] = unit(-dBottom, c);
    // The normal stands a quarter turn from the slope, so taking PI / 2 off gives the slope's
    // angle; a flat bottom gives 0.
    headings[1][i] = std::atan2(normals[1][i].y, normals[1][i].x) - PI / 2.0f;
}

void EditorTerrain::setHeights(float top, float bottom, int32_t index)
{
    if (segments < 1 || !heights[0] || !heights[1]) return;
    const int32_t i = clampIndex(index);
    // The marker is compared exactly, so pass KEEP_HEIGHT itself and not a computed value.
    if (top == KEEP_HEIGHT) top = heights[0][i];
    if (bottom == KEEP_HEIGHT) bottom = heights[1][i];
    heights[0][i] = top;
    // The bottom may not rise above the top: top 100 with bottom 150 stores 100 for both. Lowering
    // the top below a kept bottom therefore pulls the bottom down with it.
    heights[1][i] = std::min(top, bottom);
    // The neighbours' slopes depend on this sample too. At the ends the index clamps, and the end
    // sample is simply computed again.
    for (int32_t j = i - 1; j <= i + 1; ++j)
        updateNormal(j);
    // Scans every sample, because lowering the former highest point cannot be followed from the
    // changed sample alone.
    float highest = -999999.0f;
    float lowest = 999999.0f;
    for (int32_t k = 0; k < segments; ++k) {
        highest = std::max(highest, heights[0][k]);
        lowest = std::min(lowest, heights[1][k]);
    }
    // Measured from 0 unless the bottom goes below it: top 400 with bottom 100 gives 400, with
    // bottom -50 it gives 450.
    totalHeight = std::max(highest, highest - lowest);
}

void EditorTerrain::local_construct()
{
    resizeTerrain(DEFAULT_SEGMENTS, DEFAULT_SEGMENT_WIDTH);
    const float last = static_cast<float>(segments - 1);
    // One full cosine wave: the top is 700 at both ends and dips to 100 in the middle. The bottom
    // keeps what resizeTerrain() left, which is 0 on a new terrain.
    for (int32_t i = 0; i < segments; ++i)
        setHeights(std::cos(2.0f * PI * static_cast<float>(i) / last) * 300.0f + 400.0f, KEEP_HEIGHT, i);
    sendChanged();
}

bool EditorTerrain::isPointInside(const V3& worldPoint)
{
    // Too few points or no spacing make no band (and would divide by zero).
    if (segments < 2 || segmentWidth <= 0 || !heights[0] || !heights[1]) return false;
    V3 q;
    // The finite test must precede the conversion to an integer below, which is undefined for NaN
    // or infinity.
    if (!toLocal(worldPoint, q) || !std::isfinite(q.x) || !std::isfinite(q.y)) return false;
    const float w = totalWidth;
    // The width is a recorded value of its own, so it is tested apart from count and spacing; the
    // negated form also catches NaN.
    if (!(w > 0.0f) || q.x < -w / 2.0f || q.x > w / 2.0f) return false;
    // With 5 points 100 apart, x = 50 gives 250 / 400 * 4 = 2.5, so i is 2 and t below is 0.5. At
    // the right end, x = 200 gives 4 and is clamped to 3, so that i + 1 still exists.
    const int32_t i =
        std::clamp(static_cast<int32_t>((q.x + w / 2.0f) / w * static_cast<float>(segments - 1)), 0, segments - 2);
    const float x0 = getPoint(EDGE_TOP, i).x;
    const float x1 = getPoint(EDGE_TOP, i + 1).x;
    const float t = std::clamp((q.x - x0) / (x1 - x0), 0.0f, 1.0f);
    const float top = heights[0][i] + (heights[0][i + 1] - heights[0][i]) * t;
    const float bottom = heights[1][i] + (heights[1][i + 1] - heights[1][i]) * t;
    // A point exactly on an edge counts as outside, and local z plays no part in this test.
    if (bottom < q.y && q.y < top) return true;
    // The designer picks a terrain by its origin as well.
    return LevelEditing::active() && q.x * q.x + q.y * q.y + q.z * q.z <= 16.0f * 16.0f;
}

// The base call comes first, so that the terrain list set afterwards is the one that stays. The
// level must not be null.
void EditorTerrain::setHomeList(EditorLevel* level)
{
    EditorObject::setHomeList(level);
    homeList = level->terrainList;
}
