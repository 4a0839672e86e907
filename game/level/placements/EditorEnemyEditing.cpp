// Enemy placements in the level editor's view: the arrow to their navigator and Ctrl+N, which
// gives them one.
#include "engine/core/system/ZeqServices.h"
#include "engine/input/PointerDispatcher.h"
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/EditorInput.h"
#include "game/level/model/LevelEditing.h"
#include "game/level/navigation/EditorNavigator.h"
#include "game/level/placements/EditorEnemy.h"

// Draws the arrow from an enemy placement to its navigator and handles the key that opens that
// navigator for editing. Both methods work through pNavigator and add to the base's behaviour only
// while a level is being edited. The key handler creates and links a navigator only when the
// reference yields none; in either case it then makes the navigator the edited object and gives it
// the focus.
void EditorEnemy::render()
{
    A99Object::render();
    if (!LevelEditing::active()) return;
    if (auto* navigator = pNavigator.as<EditorObject>()) drawEditorArrow(position, navigator->position, 0xffff00ffu);
}

bool EditorEnemy::onEvent(ObjectEvent* event)
{
    LevelEditing* editing = LevelEditing::active();
    if (event && editing && event->type == EVENT_KEY && editorKeyPressed(DIK_N, MODIFIERS_CTRL)) {
        auto* navigator = pNavigator.as<EditorNavigator>();
        if (!navigator) {
            navigator = new EditorNavigator;
            navigator->netPostReplicate();
            navigator->netPostReplicateTree();
            // The navigator goes right after the placement under the same parent. A placement
            // without a parent still gets its navigator linked, but not inserted anywhere.
            if (ZeqBase* parent = getParent()) parent->insertChildAfter(navigator, this);
            // For a placement at (100, 200) the navigator is moved by (132, 168).
            navigator->moveBy(position.x + 32.0f, position.y - 32.0f, position.z);
            pNavigator.set(navigator);
        }
        editing->setEditedObject(navigator);
        if (zeq && zeq->pPointerDispatcher) zeq->pPointerDispatcher->setFocus(navigator);
        return true;
    }
    return A99Object::onEvent(event);
}
