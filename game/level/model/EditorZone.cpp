// Zones: their record and their strip.
#include "game/level/model/EditorZone.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "game/level/GameControllerView.h"

ZEQ_REGISTER_CLASS_ID(EditorZone, A99Object, 0x5bb1cfb9);

void EditorZone::addPropertiesTo(PropertyContainer* container)
{
    EditorObject::addPropertiesTo(container);
    PropertyContainer::addFloat(zoneRadius, container, u"zoneRadius");
    PropertyContainer::addBool(bIsSafeZone, container, u"bIsSafeZone");
}

ZeqBase* EditorZone::spawnInGameObject(int32_t& /*spawnSequence*/)
{
    if (ClientScope scope; scope.runs()) {
        GameControllerView* gc = GameControllerView::current();
        if (gc && gc->showZoneStrip) gc->showZoneStrip(position, zoneRadius, bIsSafeZone);
    }
    return nullptr;
}
