// The thunder's placement: its record and the strike it spawns.
#include "game/level/placements/EditorThunder.h"

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyReference.h"
#include "engine/core/system/ErrorManager.h"
#include "game/enemies/levelbound/Thunder.h"
#include "game/level/curves/EditorBezierPath.h"
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/EditorInput.h"
#include "game/level/model/LevelEditing.h"
#include "game/level/placements/PlacementChecks.h"

// Stores and spawns a lightning strike that runs along a level curve. Both spawn methods end in
// spawnInGameEnemyPartial, which fills the strike's own path before constructing it, while
// fillThunderPath gives out the placement's curve on request. The level check covers the missing
// curve that the spawn asserts against, and the editing view draws and sets the link.
ZEQ_REGISTER_CLASS_ID(EditorThunder, EditorEnemy, 0xfffb9c21);

EditorThunder::EditorThunder() = default;

void EditorThunder::addPropertiesTo(PropertyContainer* container)
{
    EditorEnemy::addPropertiesTo(container);
    container->addChild(new PropertyReference<EditorBezierPath>(u"pBezier", PROP_EDITOR_REFERENCE, pBezier));
}

EditorBezierPath* EditorThunder::path() const
{
    return dynamic_cast<EditorBezierPath*>(pBezier.get());
}

bool EditorThunder::fillThunderPath(BezierPath& target) const
{
    EditorBezierPath* p = path();
    if (!p) return false;
    // Counts from 0 in a local, so a request for the curve does not move the spawn sequence.
    int32_t sequence = 0;
    p->fillBezierPath(&sequence, &target, false);
    return true;
}

ZeqBase* EditorThunder::spawnInGameObject(int32_t& spawnSequence)
{
    // Forwards directly, so EditorEnemy's own version of this method does not run for a strike.
    return spawnInGameEnemyPartial(spawnSequence);
}

Enemy* EditorThunder::spawnInGameEnemyPartial(int32_t& spawnSequence)
{
    EditorBezierPath* p = path();
    ZEQ_ASSERT_TEXT(p != nullptr, "pBezier!=NULL");
    auto* thunder = new Thunder;
    NetRoleBase::current()->registerObject(thunder, 0);
    // Filled before construct, which can then rely on the path. The caller's sequence is passed by
    // address, so if filling moves it, the strike is recorded below under the moved value.
    p->fillBezierPath(&spawnSequence, &thunder->path, false);
    thunder->construct(editorObjectUID);
    thunder->netCallPostReplicate();
    thunder->netCallPostReplicateTree();
    runtime_addSpawnedObject(spawnSequence, thunder);
    return thunder;
}

void EditorThunder::checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                                   std::vector<UString>& warnings) const
{
    EditorEnemy::checkLevelData(objects, errors, warnings);
    // Uses path() as the spawn does, so a link to something other than a curve counts as missing
    // too.
    if (!path()) placementchecks::refuseFiredWithoutPath(this, objects, errors);
}

void EditorThunder::render()
{
    EditorEnemy::render();
    if (!LevelEditing::active()) return;
    // Only the position is needed, so the link is read as a plain EditorObject.
    if (auto* curve = pBezier.as<EditorObject>()) drawEditorArrow(position, curve->position, 0xff80ff00u);
}

bool EditorThunder::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_KEY && LevelEditing::active()) {
        // Only a curve under the pointer is taken; over anything else the key goes on to
        // EditorEnemy's handler.
        if (auto* curve = editorHoverAs<EditorBezierPath>(); curve && editorLinkKeyPressed()) {
            pBezier.set(curve);
            sendChanged();
            return true;
        }
    }
    return EditorEnemy::onEvent(event);
}
