// Terrain decorations in the level editor's view: the keys that shape the strip and the mark of
// its anchor.
#include "engine/core/system/ZeqServices.h"
#include "engine/input/PointerDispatcher.h"
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/EditorInput.h"
#include "game/level/model/LevelEditing.h"
#include "game/level/scenery/EditorTerrain.h"
#include "game/level/scenery/SceneryTerrainDeco.h"

#include <algorithm>

bool SceneryTerrainDeco::onDecorationKey()
{
    LevelEditing* editing = LevelEditing::active();
    if (!editing) return false;
    if (editorKeyPressed(DIK_T, MODIFIERS_CTRL)) {
        if (auto* t = pTerrain.as<EditorTerrain>()) {
            editing->setEditedObject(t);
            if (zeq && zeq->pPointerDispatcher) zeq->pPointerDispatcher->setFocus(t);
        }
        return true;
    }
    bool bChanged = true;
    if (editorKeyPressed(DIK_Z, MODIFIERS_NONE)) {
        // The taper: 0, 0x8, 0x10, 0x18, 0.
        skinFlags = (skinFlags & ~0x18) | (((skinFlags & 0x18) + 0x8) & 0x18);
    } else if (editorKeyPressed(DIK_X, MODIFIERS_NONE)) {
        skinFlags ^= 0x4;
    } else if (editorKeyPressed(DIK_C, MODIFIERS_NONE)) {
        // The edge bits: 0, 3, 2, 1, 0.
        skinFlags = (skinFlags & ~0x3) | (((skinFlags & 0x3) + 3) & 0x3);
    } else if (editorKeyPressed(DIK_W, MODIFIERS_NONE)) {
        skinNudgeAbs.y += 1.0f;
    } else if (editorKeyPressed(DIK_W, MODIFIERS_SHIFT)) {
        skinNudge.y += 1.0f;
    } else if (editorKeyPressed(DIK_S, MODIFIERS_NONE)) {
        skinNudgeAbs.y -= 1.0f;
    } else if (editorKeyPressed(DIK_S, MODIFIERS_SHIFT)) {
        skinNudge.y -= 1.0f;
    } else if (editorKeyRepeated(DIK_Q)) {
        skinSegmentsX = std::min(skinSegmentsX + 1, MAX_SEGMENTS);
    } else if (editorKeyRepeated(DIK_A)) {
        skinSegmentsX = std::max(skinSegmentsX - 1, 4);
    } else {
        bChanged = false;
    }
    if (bChanged) refresh();
    return bChanged;
}

void SceneryTerrainDeco::render()
{
    Scenery::render();
    if (LevelEditing::active()) drawEditorSprite(editorImage(u"editor_symbols:1"), anchorPosition, 0xff00ffffu);
}
