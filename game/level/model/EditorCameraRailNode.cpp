// Rail nodes: their record and their debug drawing.
#include "game/level/model/EditorCameraRailNode.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyEnum.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorLevelDebug.h"
#include "game/level/model/LevelEditing.h"

#include <cmath>

// Describes the camera's rail as a chain of nodes and draws it for the editor and the debug view.
// A node leads to its next sibling, so the order in the level's rail node list is the order of the
// rail. A RailActivation ties another object to a distance along that rail, and the level turns
// the distance into a point when the link is drawn.
ZEQ_REGISTER_CLASS_ID(EditorCameraRailNode, A99Object, 0x1d0b6cbe);
ZEQ_REGISTER_CLASS_ID(RailActivation, ZeqBase, 0x985d135c);

namespace
{
// Indexed by the value of nodeType, so the order matters: render treats 2, "wave", specially.
const UChar* const NODE_TYPE_NAMES[EditorCameraRailNode::NODE_TYPE_COUNT] = {u"plain", u"hold", u"wave"};
} // namespace

EditorCameraRailNode::EditorCameraRailNode()
{
    editorSkin = editorIcon(u"editor_icons:3");
}

void EditorCameraRailNode::addPropertiesTo(PropertyContainer* container)
{
    // waveIndex is not among the properties added here, although render shows it.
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
    const bool bEditing = LevelEditing::active() != nullptr;
    // Outside the editor the nodes draw only with the level's debug drawing on, and then just the
    // frame and a plain line.
    if (!bEditing && !levelDebugDrawing()) return;
    // The view the camera shows from here, and the way on to the next node.
    const float hw = cameraZoomFactor * levelDebugScreenWidth() * 0.5f;
    const float hh = cameraZoomFactor * levelDebugScreenHeight() * 0.5f;
    drawRectOutline(FloatRect{position.x - hw, position.y + hh, position.x + hw, position.y - hh}, 0x8000ffffu);
    if (bEditing && nodeType == 2) {
        drawEditorCircle(position, 0xff00ffffu, 32.0f);
        drawEditorText(position, 0xff00ffffu, 20, formatString(u"%d", static_cast<int>(waveIndex)));
    }
    // The last node has no next sibling; the cast then gives null, and only its own frame and wave
    // mark are drawn.
    auto* next = dynamic_cast<EditorCameraRailNode*>(static_cast<ZeqBase*>(this->next));
    if (!next) return;
    const uint32_t colour = nodeType == 2 ? 0xff00ffffu : 0x8000ffffu;
    if (bEditing)
        drawEditorArrow(position, next->position, colour);
    else
        drawLine(position.x, position.y, next->position.x, next->position.y, colour, 0);
    if (!bEditing) return;
    // The area the unscaled view sweeps on the way: the two corners that bound it, chosen by the
    // direction's quadrant.
    const float sw = levelDebugScreenWidth() * 0.5f, sh = levelDebugScreenHeight() * 0.5f;
    const float dx = next->position.x - position.x, dy = next->position.y - position.y;
    // sx is 1 when dx and dy have the same sign, zero counting as positive. Going right by 800
    // with dy = 0 on an 800 x 480 screen picks the corners (-400, 240) and (400, -240), whose
    // lines run along the top and bottom of the swept strip. Going right and down flips sx and
    // picks top right and bottom left.
    const float sx = (dx >= 0.0f) == (dy >= 0.0f) ? 1.0f : -1.0f;
    const float corners[2][2] = {{-sw * sx, sh}, {sw * sx, -sh}};
    for (const auto& c : corners)
        drawLine(position.x + c[0], position.y + c[1], next->position.x + c[0], next->position.y + c[1], 0x4000ffffu);
}

void RailActivation::addPropertiesTo(PropertyContainer* container)
{
    ZeqBase::addPropertiesTo(container);
    PropertyContainer::addFloat(activationLength, container, u"activationLength");
}

void EditorCameraRailNode::setHomeList(EditorLevel* level)
{
    EditorObject::setHomeList(level);
    // Set after the base call so that the rail node list replaces whatever the base chose.
    homeList = level->cameraRailNodeList;
}

void RailActivation::drawEditorLink(const EditorObject* owner)
{
    LevelEditing* editing = LevelEditing::active();
    EditorLevel* level = editing ? editing->editedLevel() : nullptr;
    // A length of 0 draws no link. A level found here also means editing is not null, which the
    // test further down relies on.
    if (!level || !owner || activationLength == 0.0f) return;
    const V3 at = level->getCameraRailPosition(activationLength);
    drawLine(owner->position.x, owner->position.y, at.x, at.y, 0xffff0000u);
    // The view at the activation point is filled in only while this record itself, not its owner,
    // is the object being edited.
    if (editing->editedObject() != this) return;
    const float hw = levelDebugScreenWidth() * 0.5f, hh = levelDebugScreenHeight() * 0.5f;
    drawFilledRect(FloatRect{at.x - hw, at.y + hh, at.x + hw, at.y - hh}, 0x80ff0000u);
}
