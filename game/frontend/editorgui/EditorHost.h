// What the property rows ask of the level editor that shows them: edit another object, open the
// resource picker for a pointer, and place a newly made object into the edited level at the
// pointer. The editor's context implements it; a row finds it among its ancestors.
#pragma once

class PropertyPointer;
class ZeqBase;

class EditorHost
{
public:
    virtual ~EditorHost() = default;

    // Makes the object the one whose properties the rows show (none: closes them). The old
    // rows may still be running the event that asked; they must outlive it.
    virtual void editObject(ZeqBase* object) = 0;
    // The object whose properties are shown, or none.
    virtual ZeqBase* editedObject() = 0;
    // Opens the resource picker on the pointer's variable, limited to its pointee class; picking
    // stores into the variable and notifies `owner`.
    virtual void openResourcePicker(ZeqBase* owner, PropertyPointer* pointer) = 0;
    // Puts a freshly made object into the edited level: into its home list, moved to the level's
    // pointer (truncated to whole units). False when no level is being edited.
    virtual bool placeObject(ZeqBase* object) = 0;
    // The edited object was told of an edit (after its refresh event).
    virtual void onPropertiesChanged() {}
};
