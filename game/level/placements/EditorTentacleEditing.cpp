// Tentacles in the level editor's view: the label of the shortest extension, the two rail links,
// and the keys that set them and link the curve.
#include "engine/media/images/Quad.h"
#include "game/level/curves/EditorBezierPath.h"
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/EditorInput.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/LevelEditing.h"
#include "game/level/placements/EditorTentacle.h"

void EditorTentacle::drawEditingLinks()
{
    LevelEditing* editing = LevelEditing::active();
    if (!editing) return;
    auto* curve = pBezier.as<EditorBezierPath>();
    if (editing->editedObject() == this && curve && curve->totalLength > 0.0f) {
        const float w = pRefQuad ? pRefQuad->width : 0.0f;
        const V3 at = local2world(V3(-w / 2.0f + (minimumExtension / curve->totalLength) * w, 0.0f, 0.0f));
        UString label;
        label.push_back(char16_t(3));
        label += u" minimumExtension";
        drawEditorText(at, 0xffffffffu, 0, label);
    }
    appearRail.drawEditorLink(this);
    disappearRail.drawEditorLink(this);
}

bool EditorTentacle::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_KEY && LevelEditing::active()) {
        EditorLevel* level = editedLevel();
        if (level && editorKeyPressed(DIK_A, MODIFIERS_NONE)) {
            appearRail.activationLength = level->getNearestRailDistance(editorPointer(this));
            return true;
        }
        if (level && editorKeyPressed(DIK_B, MODIFIERS_NONE)) {
            disappearRail.activationLength = level->getNearestRailDistance(editorPointer(this));
            return true;
        }
        if (auto* curve = editorHoverAs<EditorBezierPath>(); curve && editorLinkKeyPressed()) {
            pBezier.set(curve);
            sendChanged();
            return true;
        }
    }
    return A99Object::onEvent(event);
}

Skin** EditorTentacle::getSkin(const ClassRecord*& resourceClass)
{
    // The slot holds a Quad, a kind of skin; the picker offers Quads only.
    resourceClass = Quad::staticClass();
    return reinterpret_cast<Skin**>(&pRefQuad);
}
