// Level curves in the level editor's view: the keys that add, close, cut and flatten a curve,
// dragging its vertices and handles, and the label of the point nearest to the pointer.
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/graphics/Context.h"
#include "game/level/curves/EditorBezierPath.h"
#include "game/level/curves/EditorBezierSegment.h"
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/LevelEditing.h"
#include "platform/KeyCodes.h"

#include <cmath>

namespace
{

// Squared distances at or beyond this count as none.
constexpr float NEAREST_LIMIT = 9.998e7f;

// Leaves out the square root, since the searches below just compare distances. Depth counts too,
// so a pointer at another z is farther from each point by the same amount.
float squaredDistance(const V3& a, const V3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

// Scans the chain in order with a strict comparison, so of two equally near vertices the earlier
// one wins. An empty curve gives null, and so does one whose vertices all lie about 9999 units
// away or more, the root of NEAREST_LIMIT.
EditorBezierVertex* EditorBezierPath::findNearestVertex(const V3& localPoint) const
{
    EditorBezierVertex* best = nullptr;
    float bestDistance = NEAREST_LIMIT;
    for (EditorBezierVertex* v = firstVertex(); v; v = nextVertex(v)) {
        const float d = squaredDistance(v->vertex, localPoint);
        if (d < bestDistance) {
            bestDistance = d;
            best = v;
        }
    }
    return best;
}

// Measures to the end of the leaving handle, vertex + tangent: a vertex at (100, 0) with tangent
// (25, 10) is picked at (125, 10). The mirrored end at vertex - tangent is not tested. With a zero
// tangent the handle's end is the vertex itself.
EditorBezierVertex* EditorBezierPath::findNearestHandle(const V3& localPoint) const
{
    EditorBezierVertex* best = nullptr;
    float bestDistance = NEAREST_LIMIT;
    for (EditorBezierVertex* v = firstVertex(); v; v = nextVertex(v)) {
        const V3 end(v->vertex.x + v->tangent.x, v->vertex.y + v->tangent.y, v->vertex.z + v->tangent.z);
        const float d = squaredDistance(end, localPoint);
        if (d < bestDistance) {
            bestDistance = d;
            best = v;
        }
    }
    return best;
}

void EditorBezierPath::dragNearestVertex()
{
    auto* context = dynamic_cast<Context*>(findContext());
    if (!context) return;
    // Mapping the pointer into the curve's space needs a transform that has an inverse, so this
    // comes before world2local.
    makeInvertible();
    const V3 p = world2local(context->pointerPosition);
    // The nearest vertex is looked up afresh on each call and no grabbed one is remembered. A
    // moved vertex lies exactly under the pointer, which normally makes it the nearest again at
    // the next move.
    if (EditorBezierVertex* v = findNearestVertex(p)) {
        v->vertex = p;
        // The segments that refer to this vertex measure themselves again on this notice, so it
        // follows the write and precedes sendChanged.
        v->notifyReferenceOwners();
        sendChanged();
    }
}

void EditorBezierPath::dragNearestHandle()
{
    auto* context = dynamic_cast<Context*>(findContext());
    if (!context) return;
    makeInvertible();
    const V3 p = world2local(context->pointerPosition);
    if (EditorBezierVertex* v = findNearestHandle(p)) {
        // The handle is kept relative to its vertex, so dragging the vertex later carries it
        // along. It serves both sides: turning it also turns the curve arriving at this vertex.
        v->tangent = V3(p.x - v->vertex.x, p.y - v->vertex.y, p.z - v->vertex.z);
        v->notifyReferenceOwners();
        sendChanged();
    }
}

void EditorBezierPath::flatten()
{
    EditorBezierVertex* previous = nullptr;
    for (EditorBezierVertex* v = firstVertex(); v; v = nextVertex(v)) {
        v->vertex.y = 0.0f;
        v->notifyReferenceOwners();
        if (previous) {
            // A quarter of the step puts both inner control points on the straight line between
            // the vertices. From x = 0 to x = 80 the handle is 20, giving control points at 20 and
            // 60.
            const V3 d((v->vertex.x - previous->vertex.x) * 0.25f, (v->vertex.y - previous->vertex.y) * 0.25f,
                       (v->vertex.z - previous->vertex.z) * 0.25f);
            previous->tangent = d;
            // An inner vertex gets the arriving step here and has it replaced by its leaving step
            // on the next pass, so just the last vertex keeps the arriving one. A lone vertex
            // keeps its handle.
            v->tangent = d;
            // Told a second time because its handle changed after its own notice; the segment
            // between the two is now measured with both new handles.
            previous->notifyReferenceOwners();
        }
        previous = v;
    }
    sendChanged();
}

bool EditorBezierPath::onEvent(ObjectEvent* event)
{
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    // Editing keys count just while a level is being edited and no modifier is held; otherwise the
    // event goes straight to the base class.
    if (event && input && LevelEditing::active() && input->modifierState == MODIFIERS_NONE) {
        if (event->type == EVENT_KEY) {
            if (input->wasKeyPressed(DIK_A)) {
                if (auto* context = dynamic_cast<Context*>(findContext())) {
                    makeInvertible();
                    appendVertex(world2local(context->pointerPosition));
                }
                return true;
            }
            if (input->wasKeyPressed(DIK_C)) {
                closeLoop();
                return true;
            }
            if (input->wasKeyPressed(DIK_D)) {
                deleteLastVertex();
                return true;
            }
            if (input->wasKeyPressed(DIK_L)) flatten();
        } else if (event->type == EVENT_POINTER_MOVED) {
            // These keys are read as held during pointer movement, not as presses. With both down,
            // the vertex is dragged and the handle is left alone.
            if (input->isKeyDown(DIK_M)) {
                dragNearestVertex();
                return true;
            }
            if (input->isKeyDown(DIK_N)) {
                dragNearestHandle();
                return true;
            }
        }
    }
    return A99Object::onEvent(event);
}

void EditorBezierPath::drawNearestPointLabel(const std::vector<V3>& strip)
{
    auto* context = dynamic_cast<Context*>(findContext());
    if (!context || strip.size() < 2) return;
    // The pointer is used without world2local, so the strip's points must be in the same space as
    // pointerPosition.
    const V3 p = context->pointerPosition;
    float best = 999999.0f;
    size_t bestPiece = 0;
    float bestT = 0.0f;
    V3 bestPoint = strip[0];
    for (size_t i = 0; i + 1 < strip.size(); ++i) {
        const V3& a = strip[i];
        const V3& b = strip[i + 1];
        const float ex = b.x - a.x, ey = b.y - a.y, ez = b.z - a.z;
        const float lengthSq = ex * ex + ey * ey + ez * ez;
        float t = 0.0f;
        // Projects the pointer onto the piece. Two coinciding points have no direction, and t then
        // stays 0 instead of dividing by zero.
        if (lengthSq > 0.0f) t = ((p.x - a.x) * ex + (p.y - a.y) * ey + (p.z - a.z) * ez) / lengthSq;
        t = std::fmin(std::fmax(t, 0.0f), 1.0f);
        const V3 q(a.x + ex * t, a.y + ey * t, a.z + ez * t);
        const float d = std::sqrt(squaredDistance(p, q));
        if (d < best) {
            best = d;
            bestPiece = i;
            bestT = t;
            bestPoint = q;
        }
    }
    // Position counted in pieces: with 33 points, halfway along piece 8 is 8.5 / 32, shown as
    // a=0.266. For a totalLength of 200 that gives l=53.125, which treats the pieces as equally
    // long.
    const double fraction = (static_cast<double>(bestPiece) + bestT) / static_cast<double>(strip.size() - 1);
    drawEditorText(V3(bestPoint.x + 10.0f, bestPoint.y - 10.0f, bestPoint.z), 0xff80ff00u, 0,
                   formatString(u"a=%.3lf, l=%.3lf", fraction, static_cast<double>(totalLength) * fraction));
}
