// The polyp spawner's placement: its record, its spawn and the convulsions it hands its vase.
#include "game/level/scenery/EditorPolypSpawner.h"

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyFloat.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/core/properties/PropertyReference.h"
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/EditorInput.h"
#include "game/level/model/LevelEditing.h"
#include "game/level/scenery/SceneryVase.h"
#include "game/session/GameController.h"

#include <cmath>

// Stands in the level for a spawner and links it to a vase. Firing it creates a PolypSpawner that
// receives only this placement's UID, so the numbers stay in this record and are served by the
// PolypVase getters. Convulsions come back through addConvulsion(), which passes them to the
// linked vase.
ZEQ_REGISTER_CLASS_ID(EditorPolypSpawner, A99Object, 0xff07e8a5);

EditorPolypSpawner::EditorPolypSpawner()
{
    editorSkin = editorIcon(u"editor_icons:22");
}

void EditorPolypSpawner::addPropertiesTo(PropertyContainer* container)
{
    // Continues from EditorObject's fields; A99Object's version is not called.
    EditorObject::addPropertiesTo(container);
    container->addChild(new PropertyReference<SceneryVase>(u"pScenery", PROP_EDITOR_REFERENCE, pScenery));
    PropertyContainer::addInt(numConvulsions, container, u"numConvulsions");
    PropertyContainer::addFloat(convulsionIntensity, container, u"convulsionIntensity");
    // Recorded as a double, but getTimeFactor() hands it out as a float.
    container->addChild(new PropertyDouble(u"convulsionTimeFactor", 0, convulsionTimeFactor));
    container->addChild(new PropertyDouble(u"initialDelay", 0, initialDelay));
    container->addChild(new PropertyDouble(u"separationDelay", 0, separationDelay));
}

// Null when nothing is linked or the link is no SceneryVase; addConvulsion() then does nothing.
SceneryVase* EditorPolypSpawner::vase() const
{
    return dynamic_cast<SceneryVase*>(pScenery.get());
}

void EditorPolypSpawner::addConvulsion(float intensity, float timeFactor)
{
    if (SceneryVase* v = vase()) v->addConvulsion(intensity, timeFactor);
}

// The spawner is registered and given the UID before its post-replicate calls run, and is recorded
// under the spawn sequence last.
ZeqBase* EditorPolypSpawner::spawnInGameObject(int32_t& spawnSequence)
{
    auto* spawner = new PolypSpawner;
    NetRoleBase::current()->registerObject(spawner, 0);
    spawner->setup(editorObjectUID);
    spawner->netCallPostReplicate();
    spawner->netCallPostReplicateTree();
    runtime_addSpawnedObject(spawnSequence, spawner);
    return spawner;
}

// Null while there is no game controller.
ZeqBase* EditorPolypSpawner::getSpawnedObjectList()
{
    GameController* gc = GameController::current();
    return gc ? gc->polypSpawnerList : nullptr;
}

void EditorPolypSpawner::checkLevelData(const std::vector<ZeqBase*>& /*objects*/, std::vector<UString>& errors,
                                        std::vector<UString>& /*warnings*/) const
{
    // The limit itself is allowed: 10000 passes and 10001 is refused.
    if (numConvulsions > MAX_CONVULSIONS)
        errors.push_back(formatString(u"numConvulsions %d is above %d", numConvulsions, MAX_CONVULSIONS));
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too; infinity needs the second test.
    if (!(convulsionTimeFactor > 0.0) || !std::isfinite(convulsionTimeFactor))
        errors.push_back(formatString(u"convulsionTimeFactor %g is not above 0: its convulsions would never end",
                                      convulsionTimeFactor));
}

void EditorPolypSpawner::render()
{
    A99Object::render();
    if (!LevelEditing::active()) return;
    // Only a position is needed here, so the link is read as a plain EditorObject and not through
    // vase().
    if (auto* vase = pScenery.as<EditorObject>()) drawEditorArrow(position, vase->position, 0x80ffff00u);
}

bool EditorPolypSpawner::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_KEY && LevelEditing::active()) {
        // The link key counts only with a vase under the pointer; otherwise the event goes on to
        // A99Object.
        if (auto* vase = editorHoverAs<SceneryVase>(); vase && editorLinkKeyPressed()) {
            pScenery.set(vase);
            sendChanged();
            return true;
        }
    }
    return A99Object::onEvent(event);
}
