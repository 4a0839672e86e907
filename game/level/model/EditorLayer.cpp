// Parallax layers: the camera follows the level's, scaled.
#include "game/level/model/EditorLayer.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/media/animation/Camera.h"

ZEQ_REGISTER_CLASS_ID(EditorLayer, Context, 0xcaff5164);

EditorLayer::EditorLayer()
{
    camera->bSnapToPixels = false;
}

void EditorLayer::addPropertiesTo(PropertyContainer* container)
{
    ZeqBase::addPropertiesTo(container);
    auto* group = new PropertyContainer(u"parallaxScaling", 0);
    PropertyContainer::addFloat(parallaxScaling.x, group, u"x");
    PropertyContainer::addFloat(parallaxScaling.y, group, u"y");
    container->addChild(group);
}
