// The base of every object a level file holds: a placed object with its identity in the level
// (editorObjectUID), two flags that protect it in the level editor, and the editor's icon. Objects
// that travel over the network name an editor object by its UID, never by pointer, because every
// peer reads the level file itself.
#pragma once

#include "engine/core/properties/Property.h"
#include "engine/core/text/UString.h"
#include "engine/media/graphics/Renderable.h"

#include <vector>

class Skin;
class ClassRecord;
class EditorLevel;

class EditorObject : public Renderable
{
    ZEQ_DECLARE_CLASS();

public:
    EditorObject();

    // In play exactly the placed object's drawing: an editor object without a skin of its own
    // draws only its children. In the editing view a skinless object shows its icon and its
    // "class UID" label, and the edited object its measuring arrow and selection.
    void render() override;
    // Editor objects take no pointer events in play; in the editing view they are picked by their
    // skin, or by their icon when they have none.
    bool isMouseInside() override;
    // A changed reference or an edit announces the edit on; a refresh brings derived state up to
    // date. In the editing view: focus, drag, the editing keys and the selection chain. Every
    // event not taken then goes to the delegate.
    bool onEvent(ObjectEvent* event) override;
    // In the editing view: files the object in its class's home list of the edited level.
    void netPostReplicate() override;
    // After Renderable's: editorObjectUID (read-only), bUndeletable, bUnduplicatable and the
    // construct call, which carries no arguments.
    void addPropertiesTo(PropertyContainer* container) override;

    // Tells the parent, the object and every holder of a reference to it that it was edited. Runs
    // once per object per edit: a cycle of references ends at the object that started it.
    virtual void announceEdit();
    virtual void refresh();
    // A copy of the object and of everything it owns, through an in-process clone: references to
    // other objects keep their targets, and every editor object the copy made gets a fresh UID.
    // None when the copy failed.
    virtual EditorObject* duplicate();
    virtual void moveBy(float dx, float dy, float dz);
    virtual void setRotation(float rx, float ry, float rz);
    virtual void setScale(float sx, float sy, float sz);
    // The skin slot the resource picker fills and the class of resource it takes; none when the
    // object owns its skin.
    virtual Skin** getSkin(const ClassRecord*& resourceClass);

    // Reordering among siblings (drawing order): after or before `target` when it shares this
    // object's parent; without a target to the end (front) of the parent, and from there on to the
    // next layer towards the front (rear).
    void moveProxyAfter(EditorObject* target);
    // Keeps the inverse transform from now on, so that world2local works.
    void makeInvertible();
    void moveProxyBefore(EditorObject* target);
    // The editing view's rule for the home list; subclasses with their own list overwrite it.
    virtual void setHomeList(EditorLevel* level);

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

    // Editor reference properties: a pointer that an in-process copy keeps as it is.
    static constexpr int32_t PROP_EDITOR_REFERENCE = PROP_RAW_POINTER;

protected:
    // Sends the object-changed event to the object the way the pointer dispatcher delivers.
    void sendChanged();
    // The editing keys of the base, for subclasses that take their own first. True when taken.
    bool onEditingKey(ObjectEvent* event);

private:
    bool onEditingEvent(ObjectEvent* event, bool& accepted);
    void drag();
    void duplicateSelection();
    void renderEditing();

    // While a copy is read back, its editor objects take their UIDs afterwards, in the order they
    // were made, instead of in their constructors.
    static int copiesBeingRead;

    bool bAnnouncing = false;
    bool bMadePickable = false;
};
