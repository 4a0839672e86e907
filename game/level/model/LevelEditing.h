// What the level's objects ask of the level editor while a level is being edited: the edited
// level and object, the editor's cursor and grid, the next editor UID, the resource picker and the
// display switches. The editor's context implements it and makes itself the active one while the
// game-wide edited level is set and holds it; in play none is active, and every editing behaviour
// of the level's objects stays idle. Kept free of the editor's own classes so that the level model
// compiles without them.
#pragma once

#include "engine/core/text/V3.h"

#include <cstdint>

class ClassRecord;
class EditorLevel;
class EditorObject;
class FontQuad;
class Skin;
class ZeqBase;

class LevelEditing
{
public:
    virtual ~LevelEditing() = default;

    // The editing view, or none in play.
    static LevelEditing* active();
    // The editor context calls these when the edited level is set or cleared.
    static void setActive(LevelEditing* editing);

    virtual EditorLevel* editedLevel() = 0;
    // The object whose properties the inspector shows, or none.
    virtual ZeqBase* editedObject() = 0;
    virtual void setEditedObject(ZeqBase* object) = 0;
    virtual V3 cursor() const = 0;
    virtual void setCursor(const V3& position) = 0;
    virtual int32_t gridSize() const = 0;
    // The UID for a new editor object; advances the counter.
    virtual int32_t takeEditorUID() = 0;
    // Opens the resource picker as the top screen on a skin variable, listing the resources of
    // `resourceClass` and its descendants; picking stores into the variable and sends `owner` the
    // object-changed event.
    virtual void openPicker(EditorObject* owner, Skin** slot, const ClassRecord* resourceClass) = 0;

    // Display switches of the edited level.
    virtual bool showHulls() const = 0;
    virtual bool showBezierPaths() const = 0;
    virtual bool showTriggerAreas() const = 0;
    // Animated scenery moves in the editing view only while this is set.
    virtual bool animate() const = 0;
    // The font of the editing view's labels (the game's tiny label font), or none.
    virtual FontQuad* labelFont() = 0;
};
