// Spawners and groups in the level editor's view: arrows to what they spawn, their counts, and
// Ctrl+L, which links the placement under the pointer.
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/EditorInput.h"
#include "game/level/model/LevelEditing.h"
#include "game/level/placements/EditorSpawnerGroup.h"

namespace
{

// Ctrl+L with a placement under the pointer, in the editing view: the placement, else none.
EditorEnemy* linkedPlacement(ObjectEvent* event)
{
    // Outside the editing view, or for an event that is no key press, this gives null, and the
    // callers then pass the event on to EditorEnemy.
    if (!event || event->type != EVENT_KEY || !LevelEditing::active()) return nullptr;
    auto* enemy = editorHoverAs<EditorEnemy>();
    return enemy && editorLinkKeyPressed() ? enemy : nullptr;
}

void drawContained(const EditorObject* owner, const ObjectRef& contained, const UString& label)
{
    if (!LevelEditing::active()) return;
    // Read as an EditorObject because only the position is needed; when that gives null, neither
    // arrow nor label is drawn.
    auto* enemy = contained.as<EditorObject>();
    if (!enemy) return;
    drawEditorArrow(owner->position, enemy->position, 0x80ffff00u);
    drawEditorText(V3(enemy->position.x + 10.0f, enemy->position.y + 10.0f, enemy->position.z), 0xff808080u, 0, label);
}

} // namespace

void EditorEnemySpawner::render()
{
    EditorEnemy::render();
    drawContained(this, pContainedEnemy, formatString(u"instances=%d", static_cast<int>(instancesToSpawn)));
}

bool EditorEnemySpawner::onEvent(ObjectEvent* event)
{
    // A hit replaces the earlier link, and returning true keeps the event from EditorEnemy's
    // handler.
    if (EditorEnemy* enemy = linkedPlacement(event)) {
        pContainedEnemy.set(enemy);
        sendChanged();
        return true;
    }
    return EditorEnemy::onEvent(event);
}

void EditorSpawnerN::render()
{
    EditorEnemy::render();
    drawContained(this, pContainedEnemy,
                  formatString(u"instances=%d N=%d", static_cast<int>(instancesToSpawn), static_cast<int>(numberN)));
}

bool EditorSpawnerN::onEvent(ObjectEvent* event)
{
    if (EditorEnemy* enemy = linkedPlacement(event)) {
        pContainedEnemy.set(enemy);
        sendChanged();
        return true;
    }
    return EditorEnemy::onEvent(event);
}

void EditorEnemyGroup::render()
{
    EditorEnemy::render();
    if (!LevelEditing::active()) return;
    for (int32_t i = 0; i < USED_MEMBERS; ++i) {
        // An empty slot is skipped but still counts: with slots 0 and 2 filled, the labels read 0
        // and 2.
        EditorEnemy* m = member(i);
        if (!m) continue;
        drawEditorArrow(position, m->position, 0x80ff00ffu);
        // Halfway along the arrow: between x 100 and x 300 the number stands at x 200.
        const V3 middle((position.x + m->position.x) * 0.5f, (position.y + m->position.y) * 0.5f,
                        (position.z + m->position.z) * 0.5f);
        drawEditorText(middle, 0xff000000u, 0, formatString(u"%d", static_cast<int>(i)));
    }
}

// Clears the first slot that holds the placement, or else fills the first empty one, within slots
// 0 to 8. The placement must not be null, since an empty slot would match it and be taken as
// found.
void EditorEnemyGroup::toggleMember(EditorEnemy* enemy)
{
    for (int32_t k = 0; k < USED_MEMBERS; ++k) {
        if (pMember[k].get() != enemy) continue;
        // Later members move down one slot, which closes the gap and keeps their order: removing
        // slot 2 moves 3 to 8 into 2 to 7, and slot 8 is then cleared.
        for (int32_t j = k; j + 1 < USED_MEMBERS; ++j)
            pMember[j].set(pMember[j + 1].get());
        pMember[USED_MEMBERS - 1].set(nullptr);
        return;
    }
    for (int32_t k = 0; k < USED_MEMBERS; ++k) {
        if (!pMember[k].get()) {
            pMember[k].set(enemy);
            return;
        }
    }
    // Reached only with all nine slots full, so the placement in slot 8 is replaced.
    pMember[USED_MEMBERS - 1].set(enemy);
}

bool EditorEnemyGroup::onEvent(ObjectEvent* event)
{
    if (EditorEnemy* enemy = linkedPlacement(event)) {
        toggleMember(enemy);
        sendChanged();
        return true;
    }
    return EditorEnemy::onEvent(event);
}
