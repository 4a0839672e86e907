// Level curves: evaluation by distance, the copy into runtime paths, editing and the debug view.
#include "game/level/curves/EditorBezierPath.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyBool.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyEnum.h"
#include "engine/core/properties/PropertyFloat.h"
#include "engine/core/properties/PropertySubObject.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Skin.h"
#include "game/level/BezierPath.h"
#include "game/level/GameControllerView.h"
#include "game/level/curves/EditorBezierSegment.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorLevelDebug.h"
#include "game/level/model/LevelEditing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Keeps a curve as two linked lists, vertices and the segments that join them, and answers where a
// distance along it lies. The evaluators wrap or extend the distance, findSegment turns it into a
// segment and a fraction, and the segment gives the point. All of this relies on totalLength being
// the sum of the segment lengths, which refresh and netPostReplicateTree restore. The editing
// methods change both lists together and then call sendChanged, while fillBezierPath copies only
// the vertices and leaves the segments to the runtime path.
ZEQ_REGISTER_CLASS_ID(EditorBezierPath, A99Object, 0x111a1415);

namespace
{

// Follows the order of the Style values, since the stored number picks the name.
const UChar* const STYLE_NAMES[EditorBezierPath::STYLE_COUNT] = {u"smooth", u"linear", u"mixed"};

// The debug view's colours: the curve and the handle ends, and the handles at their vertex.
constexpr uint32_t CURVE_COLOUR = 0xff80ff00u;
constexpr uint32_t HANDLE_BASE_COLOUR = 0x8080ff00u;

V3 add(const V3& a, const V3& b)
{
    return V3(a.x + b.x, a.y + b.y, a.z + b.z);
}

V3 sub(const V3& a, const V3& b)
{
    return V3(a.x - b.x, a.y - b.y, a.z - b.z);
}

// Moves in the x-y plane only and keeps z. A negative distance goes backwards against the heading,
// which evaluate uses before the start of a curve.
V3 along(const V3& from, float heading, float distance)
{
    return V3(from.x + distance * std::cos(heading), from.y + distance * std::sin(heading), from.z);
}

float distanceSq(const V3& a, const V3& b)
{
    const V3 d = sub(a, b);
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// A looping curve's distance brought onto [0, length).
float wrapDistance(float d, float length)
{
    // The remainder of fmod keeps the sign of d, so the length is added for negative distances: -1
    // on a length of 10 gives -1 + 10 = 9. The length must not be 0, which the callers check
    // first.
    return d < 0.0f ? std::fmod(d, length) + length : std::fmod(d, length);
}

} // namespace

// Does nothing without a graphics device or with fewer than two points. The points must already be
// in level coordinates, because the world transform is set to identity and stays so afterwards.
void EditorBezierPath::drawLines(const std::vector<Vertex>& points, int kind)
{
    ZeqGraphics* graphics = zeq ? zeq->pZeqGraphics : nullptr;
    GfxDevice* device = graphics ? graphics->dxDevice : nullptr;
    if (!device || points.size() < 2) return;
    // In the vertices' own colours, whatever the object drawn before left in the colour stages.
    if (!graphics->bAlphaCapture) {
        device->setTextureStageState(0, GFXTSS_COLOROP, GFXTOP_MODULATE);
        device->setTextureStageState(0, GFXTSS_ALPHAOP, GFXTOP_MODULATE);
    }
    VertexBuffer buffer(static_cast<int32_t>(points.size()));
    std::memcpy(buffer.vertices, points.data(), sizeof(Vertex) * points.size());
    buffer.upload();
    Matrix identity = matrixIdentity();
    device->setTransform(GFXTS_WORLD, &identity);
    buffer.draw(nullptr, kind, 0, static_cast<int32_t>(points.size()));
}

namespace
{

void drawVertexSymbol(const V3& at)
{
    auto* symbol = editorIcon(u"editor_symbols:5");
    if (!symbol) return;
    Renderable mark;
    mark.setPlacement(symbol, &at, nullptr, nullptr, nullptr, nullptr);
    mark.bSkipVisibility = true;
    mark.updateXform();
    mark.render();
    mark.pSkin = nullptr;
}

} // namespace

EditorBezierPath::EditorBezierPath()
{
    editorSkin = editorIcon(u"editor_icons:5");
}

EditorBezierPath::~EditorBezierPath()
{
    // Segments first: they hold references to the vertices.
    segments.deleteChildren();
    vertices.deleteChildren();
}

void EditorBezierPath::addPropertiesTo(PropertyContainer* container)
{
    EditorObject::addPropertiesTo(container);
    // bLooping and totalLength are read-only here because they depend on the segment list:
    // closeLoop sets the flag along with its extra segment, and the length is a sum.
    container->addChild(new PropertyBool(u"bLooping", PROP_READONLY, bLooping));
    container->addChild(new PropertyFloat(u"totalLength", PROP_READONLY, totalLength));
    container->addChild(new PropertyEnum<int32_t>(u"style", 0, style, STYLE_COUNT, STYLE_NAMES));
    container->addChild(new PropertySubObject(u"vertices", 0, vertices));
    container->addChild(new PropertySubObject(u"segments", 0, segments));
}

// ---- The records ----

EditorBezierVertex* EditorBezierPath::nextVertex(const EditorBezierVertex* record) const
{
    // The step starts from the record's own link, so the record must still be in the list when the
    // next one is asked for. Code that deletes records has to collect them first, as
    // deleteLastVertex does.
    for (BasicLink* l = record ? record->next : vertices.firstChild; l; l = l->next)
        if (auto* v = dynamic_cast<EditorBezierVertex*>(static_cast<ZeqBase*>(l))) return v;
    return nullptr;
}

EditorBezierSegment* EditorBezierPath::nextSegment(const EditorBezierSegment* record) const
{
    for (BasicLink* l = record ? record->next : segments.firstChild; l; l = l->next)
        if (auto* s = dynamic_cast<EditorBezierSegment*>(static_cast<ZeqBase*>(l))) return s;
    return nullptr;
}

EditorBezierVertex* EditorBezierPath::firstVertex() const
{
    return nextVertex(nullptr);
}

EditorBezierSegment* EditorBezierPath::firstSegment() const
{
    return nextSegment(nullptr);
}

EditorBezierSegment* EditorBezierPath::lastSegment() const
{
    EditorBezierSegment* last = nullptr;
    for (EditorBezierSegment* s = firstSegment(); s; s = nextSegment(s))
        last = s;
    return last;
}

// Walks the whole list on each call, so the cost grows with the curve, and counts only real vertex
// records.
int32_t EditorBezierPath::vertexCount() const
{
    int32_t n = 0;
    for (EditorBezierVertex* v = firstVertex(); v; v = nextVertex(v))
        ++n;
    return n;
}

int32_t EditorBezierPath::segmentCount() const
{
    int32_t n = 0;
    for (EditorBezierSegment* s = firstSegment(); s; s = nextSegment(s))
        ++n;
    return n;
}

// ---- Evaluation ----

V3 EditorBezierPath::originWithoutSegments(const char16_t* function) const
{
    // The evaluators share this flag, so the log names only the first of them that met the empty
    // curve.
    if (!bLoggedNoSegments) {
        bLoggedNoSegments = true;
        ZEQ_LOG(u"%s: the curve with editor UID %d has no segments; its origin stands in.", function, editorObjectUID);
    }
    return V3();
}

EditorBezierSegment* EditorBezierPath::findSegment(float d, float* t) const
{
    // The caller has to wrap negative distances first, since fmod would leave them negative. The
    // second fmod also matters for wrapped ones: -10 on a length of 10 comes out of wrapDistance
    // as 10 and becomes 0 here.
    if (bLooping)
        d = totalLength > 0.0f ? std::fmod(d, totalLength) : 0.0f;
    else
        d = d < 0.0f ? 0.0f : (d > totalLength ? totalLength : d);
    float sum = 0.0f;
    for (EditorBezierSegment* s = firstSegment(); s; s = nextSegment(s)) {
        sum += s->length;
        // With lengths 4 and 6 and distance 7, the sum 10 is the first above 7, so t = 1 - (10 -
        // 7) / 6 = 0.5 in the second segment. For distances from 0 up, a segment of length 0 is
        // never chosen, as it does not raise the sum, so the division is by a positive length.
        if (sum > d) {
            if (t) *t = 1.0f - (sum - d) / s->length;
            return s;
        }
    }
    // Reached at the very end of an open curve, where no sum exceeds the distance, or when all
    // lengths are 0.
    if (t) *t = 1.0f;
    return lastSegment();
}

V3 EditorBezierPath::evaluate(float d, float* angle, bool extrapolateStart, bool extrapolateEnd) const
{
    EditorBezierSegment* first = firstSegment();
    if (!first) {
        if (angle) *angle = 0.0f;
        return originWithoutSegments(u"EditorBezierPath::evaluate");
    }
    if (bLooping) {
        // Without length the loop is one point: fmod by 0 would give no number at all.
        if (!(totalLength > 0.0f)) {
            if (angle) *angle = 0.0f;
            return first->getPoint(0.0f);
        }
        // A loop wraps before extrapolation is considered, so the two extrapolate flags have no
        // effect on it.
        d = wrapDistance(d, totalLength);
    } else if (extrapolateStart && d < 0.0f) {
        const float a = first->getAngle(0.0f);
        if (angle) *angle = a;
        // Here d is negative, so the point lies behind the start on the line of its heading; at
        // the other end only the part beyond totalLength is added.
        return along(first->getPoint(0.0f), a, d);
    } else if (extrapolateEnd && d > totalLength) {
        EditorBezierSegment* last = lastSegment();
        const float a = last->getAngle(1.0f);
        if (angle) *angle = a;
        return along(last->getPoint(1.0f), a, d - totalLength);
    }
    float t = 0.0f;
    EditorBezierSegment* segment = findSegment(d, &t);
    if (angle) *angle = segment->getAngle(t);
    return segment->getPoint(t);
}

V3 EditorBezierPath::evaluateLinear(float d) const
{
    if (!firstSegment()) return originWithoutSegments(u"EditorBezierPath::evaluateLinear");
    // A loop without length skips the wrap; findSegment then takes distance 0 and gives the last
    // segment at t = 1.
    if (bLooping && totalLength > 0.0f) d = wrapDistance(d, totalLength);
    float t = 0.0f;
    // The fraction is measured on the arc but applied to the chord, so equal steps in distance
    // give unequal steps in space where segments bend differently.
    return findSegment(d, &t)->lerp(t);
}

V3 EditorBezierPath::evaluateMixed(float d) const
{
    if (!firstSegment()) return originWithoutSegments(u"EditorBezierPath::evaluateMixed");
    if (bLooping && totalLength > 0.0f) d = wrapDistance(d, totalLength);
    float t = 0.0f;
    return findSegment(d, &t)->lerp(t);
}

V3 EditorBezierPath::evaluateStyle(float d) const
{
    switch (style) {
    case STYLE_SMOOTH:
        return evaluate(d, nullptr, false, false);
    case STYLE_LINEAR:
        return evaluateLinear(d);
    case STYLE_MIXED:
        return evaluateMixed(d);
    default:
        ZEQ_ERROR(u"Should not be here.");
    }
}

V3 EditorBezierPath::pointAt(float distance, float& heading) const
{
    // Extends both ends, so a skin longer than an open curve runs on straight instead of piling up
    // at the end; a loop wraps instead.
    return evaluate(distance, &heading, true, true);
}

// ---- Runtime copies ----

void EditorBezierPath::appendToTarget(BezierPath* target, const V3& position, const V3& tangent, bool bLocal)
{
    if (bLocal) {
        target->addVertex(position, tangent);
        return;
    }
    // Transforming both the vertex and the handle's end and subtracting cancels the translation
    // but keeps rotation and scale. Only the position then goes on to the play world, and without
    // a current view it stays in level coordinates.
    const V3 w0 = local2world(position);
    const V3 w1 = local2world(add(position, tangent));
    GameControllerView* gc = GameControllerView::current();
    target->addVertex(gc ? gc->levelToWorld(w0) : w0, sub(w1, w0));
}

void EditorBezierPath::closeTarget(BezierPath* target)
{
    // A target with a single vertex has no segment yet and holds that vertex as pending, so it is
    // taken from there. An empty target is left as it is, without the loop flag.
    if (BezierSegment* first = target->firstSegment())
        target->addVertex(first->p0, first->c0);
    else if (target->hasPendingVertex)
        target->addVertex(target->pendingPosition, target->pendingTangent);
    else
        return;
    target->bLooping = true;
}

void EditorBezierPath::fillBezierPath(int32_t* /*index*/, BezierPath* target, bool bLocal)
{
    // Vertices are appended after whatever the target already holds; it is not cleared first.
    if (!target) return;
    for (EditorBezierVertex* v = firstVertex(); v; v = nextVertex(v))
        appendToTarget(target, v->vertex, v->tangent, bLocal);
    if (bLooping) closeTarget(target);
}

// ---- Editing ----

void EditorBezierPath::appendVertex(const V3& p)
{
    // The last vertex has to be found before the new one joins the list, or the search would
    // return the new one.
    EditorBezierVertex* previous = nullptr;
    for (EditorBezierVertex* v = firstVertex(); v; v = nextVertex(v))
        previous = v;
    auto* added = new EditorBezierVertex;
    added->vertex = p;
    vertices.addChild(added);
    if (previous) {
        const V3 d((p.x - previous->vertex.x) / 3.0f, (p.y - previous->vertex.y) / 3.0f,
                   (p.z - previous->vertex.z) / 3.0f);
        // The first vertex was added with no chord to take a handle from, so it gets one now;
        // later vertices keep the handle from their own chord. From (0, 0, 0) to (9, 0, 0) both
        // handles become (3, 0, 0).
        if (previous == firstVertex()) {
            previous->tangent = d;
            previous->notifyReferenceOwners();
        }
        added->tangent = d;
        auto* segment = new EditorBezierSegment;
        // The path and both vertices are set before netPostReplicate runs, so the segment is
        // complete by then.
        segment->pPath = this;
        segment->setVertices(previous, added);
        segment->netPostReplicate();
        segments.addChild(segment);
    }
    added->notifyReferenceOwners();
    sendChanged();
}

void EditorBezierPath::closeLoop()
{
    // A second call would add another closing segment, and one vertex alone has nothing to close.
    // Four vertices have three segments, and this adds the fourth, from last to first.
    if (bLooping || vertexCount() < 2) return;
    EditorBezierVertex* last = nullptr;
    for (EditorBezierVertex* v = firstVertex(); v; v = nextVertex(v))
        last = v;
    auto* segment = new EditorBezierSegment;
    segment->pPath = this;
    segment->setVertices(last, firstVertex());
    segment->netPostReplicate();
    segments.addChild(segment);
    bLooping = true;
    sendChanged();
}

void EditorBezierPath::deleteLastVertex()
{
    if (vertexCount() <= 2) return;
    EditorBezierVertex* last = nullptr;
    for (EditorBezierVertex* v = firstVertex(); v; v = nextVertex(v))
        last = v;
    // Collected first because netDelete during the walk could take away the record whose link the
    // walk reads next. The segments go before the vertex they refer to.
    std::vector<EditorBezierSegment*> doomed;
    for (EditorBezierSegment* s = firstSegment(); s; s = nextSegment(s))
        if (s->start() == last || s->end() == last) doomed.push_back(s);
    for (EditorBezierSegment* s : doomed)
        s->netDelete();
    last->netDelete();
    sendChanged();
}

void EditorBezierPath::refresh()
{
    A99Object::refresh();
    // Adds in the same order as the running sum in findSegment, so both round alike and meet at
    // the end of the curve.
    totalLength = 0.0f;
    for (EditorBezierSegment* s = firstSegment(); s; s = nextSegment(s))
        totalLength += s->length;
}

void EditorBezierPath::netPostReplicateTree()
{
    // The stored length is the editor's last measurement; the segments have just measured
    // themselves, and evaluation relies on the two agreeing.
    totalLength = 0.0f;
    for (EditorBezierSegment* s = firstSegment(); s; s = nextSegment(s))
        totalLength += s->length;
    // Without a skin the bounds come from the vertex farthest from the local origin, handles not
    // counted: for (3, 4, 0) and (1, 0, 0) the largest square is 25 and the radius 5. With a skin
    // boundsRadius is left alone.
    if (!pSkin) {
        float largest = 0.0f;
        for (EditorBezierVertex* v = firstVertex(); v; v = nextVertex(v))
            largest = std::max(largest, distanceSq(v->vertex, V3()));
        boundsRadius = std::sqrt(largest);
    }
}

// ---- Debug view ----

void EditorBezierPath::drawCurve()
{
    std::vector<Vertex> handles;
    std::vector<V3> symbols;
    for (EditorBezierVertex* v = firstVertex(); v; v = nextVertex(v)) {
        const V3 at = local2world(v->vertex);
        const V3 handle = local2world(add(v->vertex, v->tangent));
        symbols.push_back(at);
        // Two points per vertex make one line of the list, from the vertex to its handle's end.
        handles.push_back(Vertex{at.x, at.y, at.z, HANDLE_BASE_COLOUR, 0, 0});
        handles.push_back(Vertex{handle.x, handle.y, handle.z, CURVE_COLOUR, 0, 0});
    }
    drawLines(handles, VertexBuffer::LINE_LIST);
    if (const int32_t n = DRAW_POINTS_PER_SEGMENT * segmentCount(); n >= 2) {
        LevelEditing* editing = LevelEditing::active();
        const bool bEdited = editing && editing->editedObject() == this;
        uint32_t colour = CURVE_COLOUR;
        if (bEdited && zeq) {
            // A colour of its own each frame, from the frame number: drawing draws no shared numbers.
            const uint32_t state = static_cast<uint32_t>(zeq->frameCount) * 214013u + 2531011u;
            colour = 0xff000000u | (state & 0x00ffffffu);
        }
        std::vector<Vertex> curve;
        std::vector<V3> strip;
        curve.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            // Dividing by n - 1 puts the first point at distance 0 and the last at totalLength.
            // One segment gives 32 points and so 16 separate pieces; on a loop the last point
            // wraps round to the first vertex.
            const V3 p = local2world(evaluateStyle(totalLength * static_cast<float>(i) / static_cast<float>(n - 1)));
            curve.push_back(Vertex{p.x, p.y, p.z, colour, 0, 0});
            strip.push_back(p);
        }
        // A line list: every second piece of the curve shows.
        drawLines(curve, VertexBuffer::LINE_LIST);
        if (bEdited) drawNearestPointLabel(strip);
    }
    // The symbols last: a textured sprite leaves its colour stages set for the lines after it.
    for (const V3& at : symbols)
        drawVertexSymbol(at);
}

void EditorBezierPath::render()
{
    A99Object::render();
    // Runs after the base drawing, so the debug lines come on top of the object's own drawing
    // order.
    if (levelDebugDrawing() || LevelEditing::active()) drawCurve();
}

void EditorBezierPath::setHomeList(EditorLevel* level)
{
    EditorObject::setHomeList(level);
    // Set after the base call, so that the curve list replaces any list chosen there; level must
    // not be null.
    homeList = level->bezierList;
}
