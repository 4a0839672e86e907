// The typed rows of the property inspector: numbers, strings and colours are edited in a themed
// edit box that opens under the row when the row gains the focus; the committed text is set
// through the property (text that does not parse leaves the value alone; an emptied box changes
// nothing; the box's Delete key clears the value). Pointer rows add shortcuts while being edited
// (Ctrl+G assigns the object under the pointer, Ctrl+F edits the pointee, Ctrl+B opens the
// resource picker for a skin) and draw a line and a circle to the object they point at.
#pragma once

#include "game/frontend/editorgui/PropertyWidget.h"

class GUIeditBox;
class PropertyPointer;

class PropertyTextWidget : public PropertyWidget
{
public:
    explicit PropertyTextWidget(Property* property);
    bool onEvent(ObjectEvent* event) override;
    // The box committed: the text goes into the property.
    bool onBubbledEvent(ObjectEvent* event) override;
    // The row's line, then the box under it.
    void layout(V3* cursor, float width) override;
    virtual void beginEdit();
    virtual void applyEdit();

    GUIeditBox* editBox = nullptr; // its only child
    bool editing = false;
};

class PropertyPointerWidget : public PropertyTextWidget
{
public:
    static constexpr UColor CAN_ASSIGN_COLOR = 0xFF00FF00u;
    static constexpr UColor CANNOT_ASSIGN_COLOR = 0xFFFF0000u;
    static constexpr UColor LINE_NEAR_COLOR = 0xFF808080u;
    static constexpr UColor LINE_FAR_COLOR = 0xFFFFFFFFu;
    static constexpr int32_t CIRCLE_POINTS = 64;

    using PropertyTextWidget::PropertyTextWidget;
    void render() override;
    // Shortcut keys aimed at the edit box while the row is edited.
    bool onPreviewEvent(ObjectEvent* event) override;

    PropertyPointer* pointer() const;
    bool isSkinPointer() const;
    // What Ctrl+G would store for `object`: the object itself, or for a skin pointer the skin of a
    // drawable that does not own it; none when the pointer cannot take it.
    ZeqBase* assignable(ZeqBase* object) const;

private:
    void drawLinkTo(ZeqBase* object);
};
