// Parallax layers: the camera follows the level's, scaled.
#include "game/level/model/EditorLayer.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "game/level/model/LevelEditing.h"

// Stores a layer's scroll factors and, in the editing view, shades what its own camera sees before
// the scenery is drawn over it; EditorLevel::setCameraPosition moves that camera.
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

void EditorLayer::renderContents()
{
    if (LevelEditing::active() && camera) {
        // The half width equals the eye's distance from the plane z = 0, and aspect is height over
        // width: eye.z = -400 with aspect 0.75 gives 800 by 600.
        const float hw = -camera->eye.z;
        const float hh = -camera->eye.z * camera->aspect;
        const V3& c = camera->target;
        drawFilledRect(FloatRect{c.x - hw, c.y + hh, c.x + hw, c.y - hh}, 0x40000000u);
    }
    Context::renderContents();
}
