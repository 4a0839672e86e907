// Terrain in the level editor's view: painting the edges along the pointer's way, selecting and
// smoothing, and the outline with its points.
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/LevelEditing.h"
#include "game/level/scenery/EditorTerrain.h"
#include "platform/KeyCodes.h"

#include <algorithm>

void EditorTerrain::clearSelections()
{
    for (int32_t e = 0; e < 2; ++e) {
        selectionStart[e] = NO_SELECTION;
        selectionEnd[e] = -NO_SELECTION;
    }
}

void EditorTerrain::paint(const V3& from, const V3& to, bool bTop, bool bBottom, bool bPaint)
{
    if (segments < 2 || !(totalWidth > 0.0f)) return;
    V3 a, b;
    if (!toLocal(from, a) || !toLocal(to, b)) return;
    const float w = totalWidth;
    auto indexOf = [&](float x) {
        const float fraction = std::clamp((x + w / 2.0f) / w, 0.0f, 1.0f);
        return static_cast<int32_t>(fraction * static_cast<float>(segments - 1));
    };
    int32_t i0 = indexOf(a.x), i1 = indexOf(b.x);
    float y0 = a.y, y1 = b.y;
    if (i0 > i1) {
        std::swap(i0, i1);
        std::swap(y0, y1);
    }
    const bool edges[2] = {bTop, bBottom};
    for (int32_t e = 0; e < 2; ++e) {
        if (!edges[e]) continue;
        selectionStart[e] = std::min(selectionStart[e], i0);
        selectionEnd[e] = std::max(selectionEnd[e], i1);
        if (!bPaint) continue;
        for (int32_t j = i0; j <= i1; ++j) {
            const float y = i0 == i1 ? y0 : y0 + (y1 - y0) * static_cast<float>(j - i0) / static_cast<float>(i1 - i0);
            if (e == EDGE_TOP)
                setHeights(y, KEEP_HEIGHT, j);
            else
                setHeights(KEEP_HEIGHT, y, j);
        }
    }
    sendChanged();
}

void EditorTerrain::smooth()
{
    for (int32_t i = 1; i + 1 < segments; ++i) {
        const float top = isSelected(EDGE_TOP, i) ? (heights[0][i - 1] + heights[0][i + 1]) * 0.5f : KEEP_HEIGHT;
        const float bottom = isSelected(EDGE_BOTTOM, i) ? (heights[1][i - 1] + heights[1][i + 1]) * 0.5f : KEEP_HEIGHT;
        if (top != KEEP_HEIGHT || bottom != KEEP_HEIGHT) setHeights(top, bottom, i);
    }
    for (int32_t e = 0; e < 2; ++e) {
        --selectionStart[e];
        ++selectionEnd[e];
    }
    sendChanged();
}

bool EditorTerrain::onEvent(ObjectEvent* event)
{
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (event && input && LevelEditing::active()) {
        const int32_t modifiers = input->modifierState;
        if (event->type == EVENT_FOCUS_GAINED) {
            clearSelections();
        } else if (event->type == EVENT_POINTER_MOVED && modifiers == MODIFIERS_NONE) {
            const bool a = input->isKeyDown(DIK_A), z = input->isKeyDown(DIK_Z), d = input->isKeyDown(DIK_D);
            if ((a || z || d) && heights[0] && heights[1]) {
                if (auto* context = dynamic_cast<Context*>(findContext())) {
                    if (a)
                        paint(context->previousPointerPosition, context->pointerPosition, true, false, true);
                    else if (z)
                        paint(context->previousPointerPosition, context->pointerPosition, false, true, true);
                    else
                        paint(context->previousPointerPosition, context->pointerPosition, true, true, false);
                }
            }
        } else if (event->type == EVENT_KEY) {
            if (input->isKeyDown(DIK_D) && modifiers == MODIFIERS_SHIFT) {
                clearSelections();
            } else if (input->wasKeyPressed(DIK_S) ||
                       (input->isKeyDown(DIK_S) && input->repeatKey == DIK_S && input->repeatTimer <= 0.0)) {
                if (modifiers == MODIFIERS_CTRL) {
                    for (int32_t e = 0; e < 2; ++e) {
                        selectionStart[e] = 0;
                        selectionEnd[e] = segments - 1;
                    }
                }
                if (heights[0] && heights[1]) smooth();
            }
        }
    }
    return A99Object::onEvent(event);
}

void EditorTerrain::render()
{
    A99Object::render();
    LevelEditing* editing = LevelEditing::active();
    if (!editing || segments < 1 || !heights[0] || !heights[1]) return;
    auto world = [&](int32_t edge, int32_t i) { return local2world(getPoint(edge, i)); };
    for (int32_t i = 0; i + 1 < segments; ++i) {
        const V3 p = world(EDGE_TOP, i), q = world(EDGE_TOP, i + 1);
        drawLine(p.x, p.y, q.x, q.y, 0xffffffffu);
    }
    // The top's last point joins the bottom's, which runs back from right to left.
    {
        const V3 p = world(EDGE_TOP, segments - 1), q = world(EDGE_BOTTOM, segments - 1);
        drawLine(p.x, p.y, q.x, q.y, 0xffffffffu, 0xff808080u);
    }
    for (int32_t i = segments - 1; i > 0; --i) {
        const V3 p = world(EDGE_BOTTOM, i), q = world(EDGE_BOTTOM, i - 1);
        drawLine(p.x, p.y, q.x, q.y, 0xff808080u);
    }
    if (editing->editedObject() != this) return;
    Skin* mark = editorImage(u"editor_symbols:2");
    for (int32_t e = 0; e < 2; ++e)
        for (int32_t i = 0; i < segments; ++i)
            drawEditorSprite(mark, world(e, i), isSelected(e, i) ? 0xffff0000u : 0xffffffffu);
}
