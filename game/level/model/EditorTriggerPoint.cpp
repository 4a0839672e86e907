// Trigger points: their record, their firing and their debug cross.
#include "game/level/model/EditorTriggerPoint.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyReference.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorLevelDebug.h"

ZEQ_REGISTER_CLASS_ID(EditorTriggerPoint, A99Object, 0x06fc5b05);

namespace
{
const UChar* const SLOT_NAMES[EditorTriggerPoint::SLOT_COUNT] = {u"pSpawned0", u"pSpawned1", u"pSpawned2", u"pSpawned3",
                                                                 u"pSpawned4", u"pSpawned5", u"pSpawned6", u"pSpawned7",
                                                                 u"pSpawned8", u"pSpawned9"};

// Half the size of the debug cross, in level units.
constexpr float CROSS_HALF_SIZE = 16.0f;
} // namespace

EditorTriggerPoint::EditorTriggerPoint()
{
    for (ObjectRef& ref : pSpawned)
        ref.owner = this;
    editorSkin = editorIcon(u"editor_icons:1");
}

void EditorTriggerPoint::addPropertiesTo(PropertyContainer* container)
{
    EditorObject::addPropertiesTo(container);
    PropertyContainer::addFloat(railActivationLength, container, u"railActivationLength");
    for (int32_t i = 0; i < SLOT_COUNT; ++i)
        container->addChild(new PropertyReference<A99Object>(SLOT_NAMES[i], 0, pSpawned[i]));
    PropertyContainer::addBool(bAlwaysShowRedArea, container, u"bAlwaysShowRedArea");
}

void EditorTriggerPoint::fire()
{
    bFired = true;
    for (ObjectRef& ref : pSpawned) {
        auto* object = ref.as<A99Object>();
        if (!object) continue;
        int32_t sequence = 0;
        if (ZeqBase* made = object->spawnInGameObject(sequence)) object->getSpawnedObjectList()->netAddChild(made);
    }
}

void EditorTriggerPoint::render()
{
    EditorObject::render();
    if (!levelDebugDrawing()) return;
    EditorLevel* level = EditorLevel::current();
    if (!level) return;
    const V3 at = level->getCameraRailPosition(railActivationLength);
    const uint32_t colour = bFired ? 0xff000000u : 0xffff0000u;
    drawLine(at.x - CROSS_HALF_SIZE, at.y - CROSS_HALF_SIZE, at.x + CROSS_HALF_SIZE, at.y + CROSS_HALF_SIZE, colour);
    drawLine(at.x - CROSS_HALF_SIZE, at.y + CROSS_HALF_SIZE, at.x + CROSS_HALF_SIZE, at.y - CROSS_HALF_SIZE, colour);
}
