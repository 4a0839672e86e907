// Rail nodes: their record and their debug drawing.
#include "game/level/model/EditorCameraRailNode.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyEnum.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "game/level/model/EditorLevelDebug.h"

#include <cmath>

ZEQ_REGISTER_CLASS_ID(EditorCameraRailNode, A99Object, 0x1d0b6cbe);
ZEQ_REGISTER_CLASS_ID(RailActivation, ZeqBase, 0x985d135c);

namespace
{
const UChar* const NODE_TYPE_NAMES[EditorCameraRailNode::NODE_TYPE_COUNT] = {u"plain", u"hold", u"wave"};
} // namespace

EditorCameraRailNode::EditorCameraRailNode()
{
    editorSkin = editorIcon(u"editor_icons:3");
}

void EditorCameraRailNode::addPropertiesTo(PropertyContainer* container)
{
    EditorObject::addPropertiesTo(container);
    container->addChild(new PropertyEnum<int32_t>(u"nodeType", 0, nodeType, NODE_TYPE_COUNT, NODE_TYPE_NAMES));
    PropertyContainer::addFloat(cameraSpeed, container, u"cameraSpeed");
    PropertyContainer::addFloat(cameraAcceleration, container, u"cameraAcceleration");
    PropertyContainer::addFloat(cameraZoomFactor, container, u"cameraZoomFactor");
    PropertyContainer::addFloat(cameraZoomTimeFactor, container, u"cameraZoomTimeFactor");
    PropertyContainer::addFloat(directionOfTravel, container, u"directionOfTravel");
}

void EditorCameraRailNode::render()
{
    EditorObject::render();
    if (!levelDebugDrawing()) return;
    // The view the camera shows from here, and the way on to the next node.
    const float hw = cameraZoomFactor * levelDebugScreenWidth() * 0.5f;
    const float hh = cameraZoomFactor * levelDebugScreenHeight() * 0.5f;
    drawRectOutline(FloatRect{position.x - hw, position.y + hh, position.x + hw, position.y - hh}, 0x8000ffffu);
    if (auto* next = dynamic_cast<EditorCameraRailNode*>(static_cast<ZeqBase*>(this->next)))
        drawLine(position.x, position.y, next->position.x, next->position.y, nodeType == 2 ? 0xff00ffffu : 0x8000ffffu,
                 0);
}

void RailActivation::addPropertiesTo(PropertyContainer* container)
{
    ZeqBase::addPropertiesTo(container);
    PropertyContainer::addFloat(activationLength, container, u"activationLength");
}
