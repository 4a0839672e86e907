// The base of every object a level file holds: a placed object with its identity in the level
// (editorObjectUID), two flags that protect it in the level editor, and the editor's icon. Objects
// that travel over the network name an editor object by its UID, never by pointer, because every
// peer reads the level file itself.
#pragma once

#include "engine/core/text/UString.h"
#include "engine/media/graphics/Renderable.h"

#include <vector>

class Skin;
class ClassRecord;

class EditorObject : public Renderable
{
    ZEQ_DECLARE_CLASS();

public:
    EditorObject();

    // Exactly the placed object's drawing: an editor object without a skin of its own draws only
    // its children in play.
    void render() override;
    // Editor objects take no pointer events in play.
    bool isMouseInside() override;
    // A changed reference or an edit announces the edit on; a refresh brings derived state up to
    // date; every event then goes to the delegate.
    bool onEvent(ObjectEvent* event) override;
    // After Renderable's: editorObjectUID (read-only), bUndeletable, bUnduplicatable and the
    // construct call, which carries no arguments.
    void addPropertiesTo(PropertyContainer* container) override;

    // Tells the parent, the object and every holder of a reference to it that it was edited. Runs
    // once per object per edit: a cycle of references ends at the object that started it.
    virtual void announceEdit();
    virtual void refresh();
    virtual void moveBy(float dx, float dy, float dz);
    virtual void setRotation(float rx, float ry, float rz);
    virtual void setScale(float sx, float sy, float sz);

    // The class's checks of a level's data beyond the ranges of its record, one line each without
    // the object's name (the level's check puts it first): errors refuse the level, warnings are
    // shown by the level tool. `objects` is everything the file holds.
    virtual void checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                                std::vector<UString>& warnings) const
    {
    }

    // The construct call's body: the level editor's alone; in play there is no edited level.
    virtual void local_construct();

    Skin* editorSkin = nullptr;
    ZeqBase* homeList = nullptr;
    EditorObject* nextSelected = nullptr;
    bool bUndeletable = false;
    bool bUnduplicatable = false;
    int32_t editorObjectUID = -1;

private:
    bool bAnnouncing = false;
};
