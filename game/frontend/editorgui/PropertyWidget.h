// The rows of the level editor's property inspector: each row is a themed item bound to one
// property, drawing the property's name and value on its first line. This file holds the plain
// row (name and value only) and the rows of containers, remote calls, class constructors,
// booleans and sub-objects. A row that changed its value or its height reports it (event 8) up
// the tree; the inspector then lays the rows out again and tells the edited object.
#pragma once

#include "game/frontend/editorgui/GUIitem.h"

class EditorHost;
class Property;
class PropertyBool;
class PropertyClass;
class PropertyContainer;
class PropertyRPCBase;
class PropertySubObject;

// Editor symbols of the tiny font drawn before a row's name.
inline constexpr char16_t PREFIX_GROUP = 0x80;
inline constexpr char16_t PREFIX_SUBOBJECT = 0x81;
inline constexpr char16_t PREFIX_CALL = 0x82;
inline constexpr char16_t PREFIX_BITFLAGS = 0x83;

class PropertyWidget : public GUIitem
{
public:
    static constexpr int32_t LINE_HEIGHT = 10;
    // Left and right margin of the name and the value inside the row.
    static constexpr float TEXT_MARGIN = 2.0f;
    // Child rows are this much narrower and shifted right by half of it.
    static constexpr int32_t INDENT = 10;

    explicit PropertyWidget(Property* property);
    ~PropertyWidget() override;

    void render() override;
    // Places the row's top edge at the cursor's y and its centre at the cursor's x, then moves the
    // cursor down past everything the row takes.
    virtual void layout(V3* cursor, float width);

    // The row tells its owners it changed (event 8, from and to itself).
    void reportChange();
    // The level editor holding the row, if any.
    EditorHost* findHost() const;
    bool isReadOnly() const;
    // The shortcut key went down this frame with Ctrl alone held.
    static bool ctrlKey(int32_t key);

    Property* property; // not owned
    UString prefix;
    int32_t blockHeight = LINE_HEIGHT;

protected:
    // Steps shared by every layout: size, place, advance the cursor.
    void placeLine(V3* cursor, float width);
};

class PropertyContainerWidget : public PropertyWidget
{
public:
    static constexpr UColor GROUP_COLOR = 0xFFC0FFFFu;

    explicit PropertyContainerWidget(Property* property);
    // A click opens or closes the group.
    bool onEvent(ObjectEvent* event) override;
    void layout(V3* cursor, float width) override;

    bool expanded = true;
};

// Ctrl+X runs the call on this peer.
class PropertyRPCWidget : public PropertyContainerWidget
{
public:
    static constexpr UColor CALL_COLOR = 0xFFFFC0C0u;

    explicit PropertyRPCWidget(Property* property);
    bool onEvent(ObjectEvent* event) override;
};

// Ctrl+X on one of its inner rows places the constructed object into the edited level.
class PropertyClassWidget : public PropertyContainerWidget
{
public:
    explicit PropertyClassWidget(Property* property);
    bool onBubbledEvent(ObjectEvent* event) override;
};

// A click flips the bool.
class PropertyBoolWidget : public PropertyWidget
{
public:
    using PropertyWidget::PropertyWidget;
    bool onEvent(ObjectEvent* event) override;
};

// Ctrl+F edits the sub-object.
class PropertySubObjectWidget : public PropertyWidget
{
public:
    explicit PropertySubObjectWidget(Property* property);
    bool onEvent(ObjectEvent* event) override;
};
