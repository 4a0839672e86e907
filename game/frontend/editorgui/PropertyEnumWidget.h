// The drop-down rows of the property inspector: an enumeration opens a column of cells (one per
// value) when it gains the focus and closes when one is chosen; a bit-flag row opens the same way
// and each cell toggles its bit, marked by the tiny font's cleared and set flag glyphs. Read-only
// properties never open.
#pragma once

#include "game/frontend/editorgui/PropertyWidget.h"

class PropertyEnumWidget : public PropertyWidget
{
public:
    static constexpr int32_t CELL_WIDTH = 100;

    explicit PropertyEnumWidget(Property* property);
    // Gaining the focus opens the row.
    bool onEvent(ObjectEvent* event) override;
    // A pressed cell chooses its value and closes the row.
    bool onBubbledEvent(ObjectEvent* event) override;
    // The row's line, then the cells in a right-aligned column under it.
    void layout(V3* cursor, float width) override;
    virtual void expand();
    virtual void collapse();

    int32_t cellCount() const;
    // The cell's index when `object` is one of this row's cells, else -1.
    int32_t cellIndex(const ZeqBase* object) const;

    bool expanded = false;

protected:
    // A cell in the row's theme, closed until the row opens.
    void addCell(const UString& caption);
};

class PropertyBitflagWidget : public PropertyEnumWidget
{
public:
    static constexpr char16_t MARK_CLEAR = 0x0D;
    static constexpr char16_t MARK_SET = 0x0E;
    static constexpr int32_t MAX_FLAGS = 32;

    explicit PropertyBitflagWidget(Property* property);
    // A pressed cell toggles its bit; the row stays open.
    bool onBubbledEvent(ObjectEvent* event) override;
};
