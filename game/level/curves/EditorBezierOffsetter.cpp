// Curve families: the fraction of a spawn index, the blended copy and the debug preview.
#include "game/level/curves/EditorBezierOffsetter.h"

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyEnum.h"
#include "engine/core/properties/PropertyReference.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "engine/net/NetRole.h"
#include "game/level/BezierPath.h"
#include "game/level/curves/EditorBezierSegment.h"
#include "game/level/model/EditorInput.h"
#include "game/level/model/EditorLevelDebug.h"
#include "game/level/model/LevelEditing.h"

#include <algorithm>
#include <vector>

// Blends two linked curves into a new one and appends the result to a runtime path. Both
// fillBezierPath and the preview in render go through fill, which gets a starting fraction from
// fractionFor and then walks the vertex lists of the two curves side by side. In the random modes
// fractionFor also leaves randomState where the later vertices go on from, so it has to run before
// fill draws again. A call from the game may draw randomSeed, which later fills then reuse.
ZEQ_REGISTER_CLASS_ID(EditorBezierOffsetter, EditorBezierPath, 0xaf2fe7ba);

namespace
{

// Follows the order of the Mode values; a mode added without a name here would leave a null entry.
const UChar* const MODE_NAMES[EditorBezierOffsetter::MODE_COUNT] = {u"clamp", u"wrap", u"ping-pong",
                                                                    u"random per curve", u"random per vertex"};

constexpr uint32_t PREVIEW_COLOUR = 0x4080ff00u;
// The shared generator's draw of the seed: 0 to 65535.
constexpr uint32_t SEED_RANGE = 65536;

V3 lerp(const V3& a, const V3& b, float u)
{
    return V3(a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u);
}

bool isRandomMode(int32_t mode)
{
    return mode == EditorBezierOffsetter::MODE_RANDOM_PER_CURVE ||
           mode == EditorBezierOffsetter::MODE_RANDOM_PER_VERTEX;
}

} // namespace

EditorBezierOffsetter::EditorBezierOffsetter()
{
    editorSkin = editorIcon(u"editor_icons:5");
}

void EditorBezierOffsetter::addPropertiesTo(PropertyContainer* container)
{
    EditorBezierPath::addPropertiesTo(container);
    container->addChild(new PropertyReference<EditorBezierPath>(u"pBezier1", PROP_EDITOR_REFERENCE, pBezier1));
    container->addChild(new PropertyReference<EditorBezierPath>(u"pBezier2", PROP_EDITOR_REFERENCE, pBezier2));
    container->addChild(new PropertyEnum<int32_t>(u"offsetterMode", 0, offsetterMode, MODE_COUNT, MODE_NAMES));
    PropertyContainer::addFloat(offsetterStep, container, u"offsetterStep");
    PropertyContainer::addInt(offsetterBatching, container, u"offsetterBatching");
}

// Advances the own generator one step and takes the upper 16 bits, so the result lies in [0, 1)
// and never reaches 1. The state may overflow, since unsigned arithmetic wraps. From state 0 the
// new state is 2531011, whose upper half is 38, giving 38 / 65536 or about 0.0006.
float EditorBezierOffsetter::nextRandomFraction()
{
    randomState = randomState * 214013u + 2531011u;
    return static_cast<float>(randomState >> 16) / 65536.0f;
}

// Replays the sequence from its start on each call, so the members can be asked for in any order.
// With batching 3, indices 0 to 2 share batch 0 and 3 to 5 share batch 1.
float EditorBezierOffsetter::fractionFor(int32_t index, bool bMayDrawSeed)
{
    // Batches below 1 would divide by nothing: each index is its own batch then.
    const int32_t n = index / std::max(offsetterBatching, 1);
    if (isRandomMode(offsetterMode)) {
        NetRole* role = dynamic_cast<NetRole*>(NetRoleBase::current());
        // This way out ignores batching and may exceed 1: index 15 with step 0.1 gives 1.5, which
        // fill clamps.
        if (!role || (randomSeed < 0 && !bMayDrawSeed)) return static_cast<float>(index) * offsetterStep;
        if (randomSeed < 0) randomSeed = static_cast<int32_t>(role->netRandom.getI(SEED_RANGE));
        randomState = static_cast<uint32_t>(randomSeed);
        float u = 0.0f;
        // Batch n takes draw n + 1, so batch 0 already has a drawn fraction; a negative n draws
        // nothing and gives 0.
        for (int32_t k = 0; n >= 0 && k <= n; ++k)
            u = nextRandomFraction();
        return u;
    }
    float u = 0.0f, direction = 1.0f;
    // With step 0.4, batches 0 to 4 get 0, 0.4, 0.8, 1, 1 when clamped, 0, 0.4, 0.8, 0.2, 0.6 when
    // wrapped, and 0, 0.4, 0.8, 0.8, 0.4 when reflected.
    for (int32_t k = 0; k < n; ++k) {
        switch (offsetterMode) {
        case MODE_CLAMP:
            u += offsetterStep;
            if (u > 1.0f) u = 1.0f;
            break;
        case MODE_WRAP:
            u += offsetterStep;
            if (u > 1.0f) u -= 1.0f;
            break;
        case MODE_PINGPONG:
            u += direction * offsetterStep;
            if (u > 1.0f) {
                u = 2.0f - u;
                direction = -1.0f;
            } else if (u < 0.0f) {
                u = -u;
                direction = 1.0f;
            }
            break;
        default:
            return u;
        }
    }
    return u;
}

void EditorBezierOffsetter::fill(int32_t index, BezierPath* target, bool bLocal, bool bMayDrawSeed)
{
    EditorBezierPath* a = path1();
    EditorBezierPath* b = path2();
    if (!a || !b) {
        if (!bLoggedMissing)
            ZEQ_LOG(u"The curve family with editor UID %d lacks one of its two curves; it gives no curve.",
                    editorObjectUID);
        bLoggedMissing = true;
        return;
    }
    if (a->vertexCount() != b->vertexCount() && !bLoggedUnequal) {
        ZEQ_LOG(u"The two curves of the curve family with editor UID %d have %d and %d vertices; it follows the "
                u"first %d.",
                editorObjectUID, a->vertexCount(), b->vertexCount(), std::min(a->vertexCount(), b->vertexCount()));
        bLoggedUnequal = true;
    }
    float u = fractionFor(index, bMayDrawSeed);
    // True only if fractionFor took its random branch and so restarted randomState; otherwise one
    // fraction serves the whole curve.
    const bool bPerVertex = offsetterMode == MODE_RANDOM_PER_VERTEX && randomSeed >= 0 &&
                            dynamic_cast<NetRole*>(NetRoleBase::current()) != nullptr;
    EditorBezierVertex* va = a->firstVertex();
    EditorBezierVertex* vb = b->firstVertex();
    for (; va && vb; va = a->nextVertex(va), vb = b->nextVertex(vb)) {
        const float t = std::clamp(u, 0.0f, 1.0f);
        // The blend is made in the local coordinates of the two curves and then goes through this
        // object's transform; the transforms of the two curves play no part.
        appendToTarget(target, lerp(va->vertex, vb->vertex, t), lerp(va->tangent, vb->tangent, t), bLocal);
        if (bPerVertex) u = nextRandomFraction();
    }
    if (bLooping) closeTarget(target);
}

void EditorBezierOffsetter::fillBezierPath(int32_t* index, BezierPath* target, bool bLocal)
{
    if (!target) return;
    fill(index ? *index : 0, target, bLocal, true);
}

void EditorBezierOffsetter::render()
{
    EditorBezierPath::render();
    if (!levelDebugDrawing() && !LevelEditing::active()) return;
    EditorBezierPath* a = path1();
    EditorBezierPath* b = path2();
    if (!a || !b || a->vertexCount() != b->vertexCount() || a->vertexCount() < 2) return;
    // One member per step from 0 to 1, both included: step 0.25 gives 5. A step of 0 gives
    // infinity, which the comparison turns into the maximum before the cast to an integer, and a
    // negative step small in size gives no members.
    const double members = 1.0 / static_cast<double>(offsetterStep) + 1.0;
    const int32_t k = members >= MAX_PREVIEW_CURVES ? MAX_PREVIEW_CURVES : (members >= 1.0 ? int32_t(members) : 0);
    for (int32_t i = 0; i < k; ++i) {
        BezierPath curve;
        curve.style = style;
        // Drawing must leave the shared generator alone: the preview never draws the seed.
        fill(i, &curve, true, false);
        const int32_t n = EditorBezierPath::DRAW_POINTS_PER_SEGMENT * curve.segmentCount();
        if (n < 2) continue;
        std::vector<Vertex> points;
        points.reserve(static_cast<size_t>(n));
        for (int32_t j = 0; j < n; ++j) {
            const float d = curve.totalLength * static_cast<float>(j) / static_cast<float>(n - 1);
            const V3 p = local2world(curve.evaluateStyle(d, nullptr));
            points.push_back(Vertex{p.x, p.y, p.z, PREVIEW_COLOUR, 0, 0});
        }
        drawLines(points, VertexBuffer::LINE_LIST);
    }
}

bool EditorBezierOffsetter::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_KEY && LevelEditing::active()) {
        if (auto* curve = editorHoverAs<EditorBezierPath>(); curve && editorLinkKeyPressed()) {
            if (!pBezier1.get())
                pBezier1.set(curve);
            else
                pBezier2.set(curve);
            sendChanged();
            return true;
        }
    }
    // Calls A99Object directly, passing over EditorBezierPath::onEvent, because its vertex keys
    // would edit lists that stay empty here.
    return A99Object::onEvent(event);
}
