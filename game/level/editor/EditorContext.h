// The level editor's state that travels with a level (the UID counter, three display switches,
// the editor camera, the level's name) and, while its level is the game-wide edited level, the
// editor itself: zoom and pan with the mouse, the background grid, the property inspector on one
// object, the list of editor classes and the resource picker it owns. In play it only keeps its
// saved values. It is the level's `editor` and one of its children.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/core/text/UString.h"
#include "engine/core/text/V3.h"
#include "engine/media/graphics/Context.h"
#include "game/frontend/editorgui/EditorHost.h"
#include "game/level/model/LevelEditing.h"

#include <cstdint>

class EditorOverlayContext;
class PropertyInspector;
class PropertyPointer;
class PropertyWidget;
class Property;

class EditorContext : public Context, public LevelEditing, public EditorHost
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr uint32_t CLASS_ID = 0xa84115c7u;
    // The editor camera's depth stays within these (nearest, farthest).
    static constexpr float NEAREST_ZOOM = -25.0f;
    static constexpr float FARTHEST_ZOOM = -6400.0f;
    static constexpr float INSPECTOR_WIDTH = 200.0f;
    static constexpr uint32_t GRID_COLOUR = 0x20ffffffu;
    static constexpr uint32_t INSPECTOR_LINE_COLOUR = 0xff408080u;
    static constexpr uint32_t INSPECTOR_LINE_END_COLOUR = 0xff80ffffu;

    EditorContext();
    ~EditorContext() override;

    // After ZeqBase's: nextEditorObjectUID, the three switches, editorCamera (x, y, z), levelName
    // and the showClassConstructors call.
    void addPropertiesTo(PropertyContainer* container) override;
    // In the editing view: the level's cameras go to the editor camera. In release outside it:
    // the display switches go off.
    void netPostReplicate() override;
    void tickContents(double time, double dt) override;
    void renderContents() override;

    // Makes the game-wide edited level `level` (none: no level is edited): its editor context
    // becomes the active editing view. A level without an editor context is not taken.
    static void setEditedLevel(EditorLevel* level);
    // The game-wide edited level, or none.
    static EditorLevel* gameEditedLevel();
    // Whether this context is the editor of the game-wide edited level.
    bool isEditingView() const;

    // Opens the inspector on an object, or closes it. The same object again rebuilds nothing.
    void setEditedObject(ZeqBase* object) override;
    // The list of editor classes (EditorObject and its descendants, by name) in the inspector.
    void showClassConstructors();
    // Stores the editor camera and moves the edited level's cameras there.
    void setEditorCamera(const V3& position);
    // The inspector row of a property (the editor GUI's factory).
    static PropertyWidget* makeGUI(Property* property);

    // LevelEditing.
    EditorLevel* editedLevel() override;
    ZeqBase* editedObject() override;
    V3 cursor() const override { return cursorPosition; }
    void setCursor(const V3& position) override { cursorPosition = position; }
    int32_t gridSize() const override { return grid; }
    int32_t takeEditorUID() override { return nextEditorObjectUID++; }
    void openPicker(EditorObject* owner, Skin** slot, const ClassRecord* resourceClass) override;
    bool showHulls() const override { return bShowHulls; }
    bool showBezierPaths() const override { return bShowBezierPaths; }
    bool showTriggerAreas() const override { return bShowTriggerAreas; }
    bool animate() const override { return bAnimate; }
    FontQuad* labelFont() override;

    // EditorHost.
    void editObject(ZeqBase* object) override { setEditedObject(object); }
    void openResourcePicker(ZeqBase* owner, PropertyPointer* pointer) override;
    bool placeObject(ZeqBase* object) override;

    // The inspector's top-left point.
    V3 inspectorPosition() const;
    PropertyInspector* inspector() const { return inspectorHolder; }
    EditorOverlayContext* resourcePicker() const;

    int32_t nextEditorObjectUID = 0;
    bool bShowHulls = true;
    bool bShowBezierPaths = true;
    bool bShowTriggerAreas = true;
    // Animated scenery moves in the editing view only while this is set (F4).
    bool bAnimate = false;
    int32_t grid = 16;
    V3 cursorPosition;
    // Where the inspector opens.
    V3 inspectorHome;
    V3 editorCamera;
    UString levelName = u"none";

private:
    // Adds the picker to the game's root screen manager as the top screen.
    void showPicker();
    // The screen size in pixels.
    static float screenWidth();
    static float screenHeight();

    // Owned; closed, it waits among the root screen manager's closed screens, which may delete
    // it first when the program ends.
    ObjectRef picker{this};
    // A transient child: the rows and the property container they show. It closes itself when
    // the edited object dies, moves with a drag, and on a row's edit tells the edited object and
    // lays the rows out again.
    PropertyInspector* inspectorHolder = nullptr;
};
