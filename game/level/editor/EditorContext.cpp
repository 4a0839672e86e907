// The editor context: its record, the edited level and object, the inspector, the class list,
// zoom and pan, the grid and the picker.
#include "game/level/editor/EditorContext.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyClass.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyRPC.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/runtime/Console.h"
#include "game/frontend/editorgui/PropertyPanel.h"
#include "game/frontend/editorgui/PropertyWidget.h"
#include "game/level/editor/EditorOverlayContext.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorObject.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace editorcontextcalls
{

// The inspector's button for the class list. No peer sends it: one that arrives is damaged data.
class RPCEditorContextShowClassConstructors : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    // Starts without a target; execute does nothing unless the target is an EditorContext by then.
    RPCEditorContextShowClassConstructors() : RPC(true, true, false, nullptr) {}
    void serialize(Packet& packet) override
    {
        RPC::serialize(packet);
        if (packet.isReading()) packet.setReadError();
    }
    void execute() override
    {
        if (auto* context = dynamic_cast<EditorContext*>(target)) context->showClassConstructors();
    }
};

ZEQ_REGISTER_CLASS_ID(RPCEditorContextShowClassConstructors, RPC, 0x378fed7a);

} // namespace editorcontextcalls

using namespace editorcontextcalls;

ZEQ_REGISTER_CLASS_ID(EditorContext, Context, 0xa84115c7);

namespace
{

constexpr int MIDDLE_BUTTON = 2;
// The inspector's line leaves it this far left of its top-left point.
constexpr float INSPECTOR_LINE_INSET = 100.0f;

// Without a time keeper this is 0, and the timings printed by setEditedObject then read 0.0 ms.
double physicalTime()
{
    return zeq && zeq->pTimeKeeper ? zeq->pTimeKeeper->getPhysicalTime() : 0.0;
}

void consoleLine(const UString& line)
{
    // The text is passed as an argument and not as the format, so a percent sign in a class or
    // object name prints as it stands.
    if (zeq && zeq->pConsole)
        zeq->pConsole->print(u"%s", line.c_str());
    else
        ZEQ_LOG(u"%s", line.c_str());
}

// The search begins with the object itself, so a context is its own answer. Null means that
// neither the object nor a parent is a context.
Context* contextOf(ZeqBase* object)
{
    for (ZeqBase* o = object; o; o = o->getParent())
        if (auto* context = dynamic_cast<Context*>(o)) return context;
    return nullptr;
}

} // namespace

// On a 1280 by 720 screen the inspector's home is (530, 350) and the camera starts at z = -640.
// Half the screen width is the distance at which tickContents pans one unit per unit of pointer
// motion. Halves are truncated to whole numbers.
EditorContext::EditorContext()
{
    const float w2 = std::trunc(screenWidth() / 2.0f), h2 = std::trunc(screenHeight() / 2.0f);
    inspectorHome = V3(w2 - 110.0f, h2 - 10.0f, 0.0f);
    editorCamera = V3(0.0f, 0.0f, -w2);
    inspectorHolder = new PropertyInspector;
    // Set before the inspector joins the children, so it is already marked as not stored when it
    // becomes part of the tree.
    inspectorHolder->bNoSerialize = true;
    addChild(inspectorHolder);
    // The picker is held by reference and is not a child here, because showPicker hangs it under
    // the screen manager. That is why the destructor has to delete it explicitly.
    picker.set(new EditorOverlayContext);
}

EditorContext::~EditorContext()
{
    // The active editing view is the edited level's context: its slot goes with it. The level may
    // be partly destroyed already (its context is one of its children), so it is not asked.
    if (LevelEditing::active() == this) {
        LevelEditing::setActive(nullptr);
        if (global) global->editedLevel = nullptr;
    }
    // The picker may be open on the root screen manager: its destruction unlinks it there.
    if (ZeqBase* p = picker.get()) {
        // The reference is dropped first, so resourcePicker() already gives null while the picker
        // is being deleted.
        picker.set(nullptr);
        p->netDelete();
    }
}

float EditorContext::screenWidth()
{
    return zeq && zeq->pZeqGraphics ? float(zeq->pZeqGraphics->screenWidth) : Context::SCREEN_WIDTH;
}

float EditorContext::screenHeight()
{
    // Without graphics the height follows from the standard width at a ratio of 5 to 3.
    return zeq && zeq->pZeqGraphics ? float(zeq->pZeqGraphics->screenHeight) : Context::SCREEN_WIDTH * 0.6f;
}

void EditorContext::addPropertiesTo(PropertyContainer* container)
{
    // Starts from ZeqBase and not from Context, so anything Context would add stays out of this
    // record.
    ZeqBase::addPropertiesTo(container);
    PropertyContainer::addInt(nextEditorObjectUID, container, u"nextEditorObjectUID");
    PropertyContainer::addBool(bShowHulls, container, u"bShowHulls");
    PropertyContainer::addBool(bShowBezierPaths, container, u"bShowBezierPaths");
    PropertyContainer::addBool(bShowTriggerAreas, container, u"bShowTriggerAreas");
    auto* camera_ = new PropertyContainer(u"editorCamera", 0);
    PropertyContainer::addFloat(editorCamera.x, camera_, u"x");
    PropertyContainer::addFloat(editorCamera.y, camera_, u"y");
    PropertyContainer::addFloat(editorCamera.z, camera_, u"z");
    container->addChild(camera_);
    PropertyContainer::addUString(levelName, container, u"levelName");
    container->addChild(new PropertyRPC<RPCEditorContextShowClassConstructors>(u"showClassConstructors", 0, this));
}

// ---------------------------------------------------------------------------------------------
// The edited level

void EditorContext::setEditedLevel(EditorLevel* level)
{
    if (!global) return;
    // The context clears the slot when it goes with its level; a level without one could leave
    // the slot pointing at nothing, so it is not taken.
    auto* context = level ? dynamic_cast<EditorContext*>(level->editor) : nullptr;
    global->editedLevel = context ? level : nullptr;
    LevelEditing::setActive(context);
}

EditorLevel* EditorContext::gameEditedLevel()
{
    return global ? global->editedLevel : nullptr;
}

// True for the one context that belongs to the game's edited level. The camera, tick, drawing and
// placing code below gets its level through this test, so in other editor contexts those parts do
// nothing.
bool EditorContext::isEditingView() const
{
    EditorLevel* level = gameEditedLevel();
    return level && level->editor == this;
}

FontQuad* EditorContext::labelFont()
{
    // The level's labels are small print: the game's tiny font.
    return global ? global->fontTiny : nullptr;
}

EditorLevel* EditorContext::editedLevel()
{
    return isEditingView() ? gameEditedLevel() : nullptr;
}

ZeqBase* EditorContext::editedObject()
{
    return inspectorHolder ? inspectorHolder->editedObject() : nullptr;
}

V3 EditorContext::inspectorPosition() const
{
    return inspectorHolder->start;
}

// ---------------------------------------------------------------------------------------------
// The inspector

PropertyWidget* EditorContext::makeGUI(Property* property)
{
    return PropertyInspector::makeGUI(property);
}

// Opening the object already shown does nothing, which avoids rebuilding its panel. Null closes
// the current object and returns before properties are gathered.
void EditorContext::setEditedObject(ZeqBase* object)
{
    if (object && object == inspectorHolder->editedObject()) return;
    inspectorHolder->open(object);
    if (!object) return;
    const double t0 = physicalTime();
    PropertyContainer* properties = object->getProperties();
    const double t1 = physicalTime();
    // Done before build, so no widgets are made for properties that the inspector leaves out.
    properties->removeFlaggedProperties(PropertyInspector::LEFT_OUT_FLAGS);
    const double t2 = physicalTime();
    inspectorHolder->build(properties);
    const double t3 = physicalTime();
    // The panel goes back to its home before refresh, which therefore works with the final
    // position.
    inspectorHolder->start = inspectorHome;
    inspectorHolder->refresh();
    const double t4 = physicalTime();
    consoleLine(formatString(u"getProperties(): %.1lf ms", (t1 - t0) * 1000.0));
    consoleLine(formatString(u"removeFlaggedProperties(): %.1lf ms", (t2 - t1) * 1000.0));
    consoleLine(formatString(u"makeGUI(): %.1lf ms", (t3 - t2) * 1000.0));
    consoleLine(formatString(u"refresheditedprops(): %.1lf ms", (t4 - t3) * 1000.0));
    // The low 32 bits of the address, used just as a label in the console. On a 64-bit system two
    // objects can share it, so it must not serve as a key.
    const auto identity = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
    consoleLine(formatString(u"Now editing %08x (%s)", identity, object->getClass()->getReadableName().c_str()));
}

void EditorContext::showClassConstructors()
{
    // Lets go of the edited object first, since the inspector is about to show a list that belongs
    // to no object.
    setEditedObject(nullptr);
    auto* classes = new PropertyContainer(u"CLASSES", 0);
    RuntimeClassManager* registry = RuntimeClassManager::getInstance();
    // Sorted before the loop, so the numbers printed below are positions in the sorted registry.
    // They can differ from the order of the rows, which are sorted again by readable name.
    registry->sortClasses();
    std::vector<PropertyClass*> rows;
    for (size_t i = 0; i < registry->classArray.size(); ++i) {
        ClassRecord* record = registry->classArray[i];
        if (!record->isKindOf(EditorObject::staticClass())) continue;
        const UString name = record->getReadableName();
        consoleLine(formatString(u"%d: %s", static_cast<int>(i), name.c_str()));
        rows.push_back(new PropertyClass(0, record, name));
    }
    // Each goes before the first whose name is greater: ascending, equal names in registry order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](PropertyClass* a, PropertyClass* b) { return a->getName() < b->getName(); });
    for (PropertyClass* row : rows)
        classes->addChild(row);
    inspectorHolder->showProperties(classes);
}

EditorOverlayContext* EditorContext::resourcePicker() const
{
    return picker.as<EditorOverlayContext>();
}

// The slot is the address of the owner's skin pointer, so it must stay valid while the picker can
// still write to it. The other opener takes a property instead; both end in showPicker.
void EditorContext::openPicker(EditorObject* owner, Skin** slot, const ClassRecord* resourceClass)
{
    if (!resourcePicker()) return;
    resourcePicker()->openPicker(owner, slot, resourceClass);
    showPicker();
}

void EditorContext::openResourcePicker(ZeqBase* owner, PropertyPointer* pointer)
{
    if (!resourcePicker()) return;
    resourcePicker()->openPicker(owner, pointer);
    showPicker();
}

void EditorContext::showPicker()
{
    EditorOverlayContext* p = resourcePicker();
    if (!p || !global || !global->contextManager) return;
    // An open picker still hangs under a parent. It is unlinked first so that it is never in two
    // child lists, and adding it again also covers reopening it while it is shown.
    if (p->parent) static_cast<BasicLink*>(p->parent)->removeChild(p);
    global->contextManager->addChildContext(p);
}

// Puts the object into its own home list, or into the level's miscellaneous list if it names none.
// On false the object has not been added anywhere, so it is still the caller's to deal with.
bool EditorContext::placeObject(ZeqBase* object)
{
    EditorLevel* level = editedLevel();
    auto* placed = dynamic_cast<EditorObject*>(object);
    if (!level || !placed) return false;
    ZeqBase* home = placed->homeList ? placed->homeList : level->miscList;
    if (!home) return false;
    home->addChild(placed);
    const float x = std::trunc(level->pointerPosition.x), y = std::trunc(level->pointerPosition.y);
    // moveBy takes an offset, so the current position is subtracted. An object at (12.5, 3, 7)
    // with the pointer at (100.7, -20.3) moves by (87.5, -23, -7) and ends at (100, -20, 0).
    // Truncation goes towards zero, and depth is always reset to 0.
    placed->moveBy(x - placed->position.x, y - placed->position.y, -placed->position.z);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Camera, keys and drawing

void EditorContext::setEditorCamera(const V3& position)
{
    editorCamera = position;
    if (EditorLevel* level = editedLevel()) level->setCameraPosition(position);
}

void EditorContext::netPostReplicate()
{
    Context::netPostReplicate();
    // The stored camera has just been read, and the level knows nothing of it until it is passed
    // on here.
    if (EditorLevel* level = editedLevel()) level->setCameraPosition(editorCamera);
    // With bRelease set, the helper drawings stay off outside the editing view, whatever the
    // record says.
    if (zeq && zeq->bRelease && !isEditingView()) {
        bShowHulls = false;
        bShowBezierPaths = false;
        bShowTriggerAreas = false;
    }
}

void EditorContext::tickContents(double time, double dt)
{
    Context::tickContents(time, dt);
    EditorLevel* level = editedLevel();
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (!level || !input) return;
    const V3 c = level->camera->eye;
    const float px = level->pointerPosition.x, py = level->pointerPosition.y;
    const V3& motion = input->pointerMotion;
    // Zero depth is skipped because the ratio below divides by it. Wheel motion one way halves the
    // distance, the other way doubles it.
    if (motion.z != 0.0f && c.z != 0.0f) {
        const float f = motion.z > 0.0f ? 0.5f : 2.0f;
        const float z = std::clamp(f * c.z, FARTHEST_ZOOM, NEAREST_ZOOM);
        // Taken from the clamped depth, so at a zoom limit the ratio is 1 and the camera does not
        // creep sideways.
        const float ratio = z / c.z;
        // Keeps the point under the pointer in place. With the camera at (0, 0, -640), the pointer
        // at (100, 50) and a ratio of 0.5, the camera goes to (50, 25, -320): half the offset at
        // half the distance.
        setEditorCamera(V3(px - (px - c.x) * ratio, py - (py - c.y) * ratio, z));
    }
    if (input->mouseButtons[MIDDLE_BUTTON]) {
        // Read again instead of reusing c, since the zoom above may have moved the camera in this
        // same tick.
        const V3 e = level->camera->eye;
        // Level units per unit of pointer motion. On a screen 1280 wide with the eye at z = -1280,
        // k is 2, so a motion of 10 shifts the camera by -20 and the level appears to follow the
        // pointer.
        const float k = -level->camera->renderEye.z / (screenWidth() * 0.5f);
        setEditorCamera(V3(e.x - k * motion.x, e.y - k * motion.y, e.z - k * motion.z));
    }
    if (input->wasKeyPressed(DIK_F1)) {
        // showClassConstructors does not place the inspector, so the key does it; the inspector's
        // button leaves the panel where it is.
        inspectorHolder->start = inspectorHome;
        showClassConstructors();
    }
    if (input->wasKeyPressed(DIK_F2)) setEditedObject(level);
    // Inspecting the context itself exposes its view switches and the showClassConstructors
    // button.
    if (input->wasKeyPressed(DIK_F3)) setEditedObject(this);
    if (input->wasKeyPressed(DIK_F4)) bAnimate = !bAnimate;
}

void EditorContext::renderContents()
{
    Context::renderContents();
    EditorLevel* level = editedLevel();
    if (!level) return;
    // Objects that cannot be drawn have no position to point at, so they get no line.
    if (auto* object = dynamic_cast<Renderable*>(editedObject())) {
        const V3 at = inspectorHolder->start;
        const Context* from = contextOf(object);
        // The object's position is in its own context's space, while the line is drawn in this
        // one's. It has to be drawn before the level's camera is applied below, which changes the
        // space for what follows.
        const V3 p = convertPositionFrom(from, object->position.x, object->position.y, object->position.z);
        drawLine(at.x - INSPECTOR_LINE_INSET, at.y, p.x, p.y, INSPECTOR_LINE_COLOUR, INSPECTOR_LINE_END_COLOUR);
    }
    // The grid lies in the level's space: ten screens each way around the origin.
    level->camera->render();
    const float w = screenWidth(), h = screenHeight();
    // Each outline supplies two neighbouring grid lines, hence the step of 2: i = 1 on a screen
    // 1280 wide draws a column from x = 1280 to 2560. The five passes cover the lines from -5 to 4
    // screens.
    for (int i = -5; i <= 3; i += 2) {
        const float a = float(i), b = float(i + 1);
        drawRectOutline(FloatRect{-5.0f * w, b * h, 5.0f * w, a * h}, GRID_COLOUR);
        drawRectOutline(FloatRect{a * w, 5.0f * h, b * w, -5.0f * h}, GRID_COLOUR);
    }
}
