// Enumeration and bit-flag rows: cells opened and closed by the row, choices written through the
// property.
#include "game/frontend/editorgui/PropertyEnumWidget.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/properties/PropertyBitflag.h"
#include "engine/core/properties/PropertyEnum.h"
#include "game/frontend/editorgui/GUItheme.h"

// Makes one button cell per choice when the row is built, keeps the cells disabled while the row
// is closed, and turns a press into a write to the property. Focus leads to expand, which enables
// the cells and enlarges blockHeight; a press bubbles up, cellIndex turns it into a number by
// child order, and collapse shrinks the row again. Both steps use the same factor, cellCount() +
// 1, so cells must not be added or removed while the row is open. The bit-flag row reuses this
// cycle but flips bits in place.
PropertyEnumWidget::PropertyEnumWidget(Property* property_) : PropertyWidget(property_)
{
    // Only a true enumeration makes its cells here; the bit-flag row makes its own.
    auto* enumeration = dynamic_cast<PropertyEnumBase*>(property);
    if (!enumeration) return;
    // Each value gets a cell even without a name, so that a cell's index equals its value: the
    // names A, null, C give the captions A, 1, C.
    for (int32_t i = 0; i < enumeration->enumCount; ++i)
        addCell(enumeration->enumNames && enumeration->enumNames[i] ? UString(enumeration->enumNames[i])
                                                                    : formatString(u"%d", i));
}

void PropertyEnumWidget::addCell(const UString& caption_)
{
    auto* cell = new GUIbutton(theme, GUI_STYLE_BUTTON);
    cell->setSize(CELL_WIDTH, theme->rowHeight);
    cell->captionLocation = CAPTION_INSIDE_LEFT;
    cell->caption = caption_;
    addChild(cell);
    cell->bDisabled = true;
}

int32_t PropertyEnumWidget::cellCount() const
{
    int32_t n = 0;
    // Disabled cells must count: collapse disables them before it calls this, and a count of 0
    // would leave the row at its open height.
    for (ChildIterator it(const_cast<PropertyEnumWidget*>(this), ITERATE_INCLUDE_DISABLED); !it.bDone; it.next())
        n += dynamic_cast<GUIbutton*>(it.get<ZeqBase>()) != nullptr;
    return n;
}

int32_t PropertyEnumWidget::cellIndex(const ZeqBase* object) const
{
    int32_t i = 0;
    for (ChildIterator it(const_cast<PropertyEnumWidget*>(this), ITERATE_INCLUDE_DISABLED); !it.bDone; it.next()) {
        ZeqBase* child = it.get<ZeqBase>();
        if (!dynamic_cast<GUIbutton*>(child)) continue;
        if (child == object) return i;
        // Counts buttons only, so another kind of child would not shift the indices.
        ++i;
    }
    return -1;
}

bool PropertyEnumWidget::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_FOCUS_GAINED) {
        expand();
        return true;
    }
    return ZeqBase::onEvent(event);
}

void PropertyEnumWidget::expand()
{
    // The second test matters when focus comes back to an open row: the height would be multiplied
    // again.
    if (isReadOnly() || expanded) return;
    expanded = true;
    setChildrenDisabled(false);
    // One line for the row and one per cell: a row 10 high with 3 cells becomes 40, and collapse
    // divides 40 by 4 to get exactly 10 back.
    blockHeight *= cellCount() + 1;
    reportChange();
}

void PropertyEnumWidget::collapse()
{
    if (isReadOnly() || !expanded) return;
    expanded = false;
    setChildrenDisabled(true);
    blockHeight /= cellCount() + 1;
    reportChange();
}

bool PropertyEnumWidget::onBubbledEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_GUI_PRESSED) {
        if (const int32_t i = cellIndex(event->sender); i >= 0) {
            // The value goes in as its decimal index, so the third cell writes "2". It is written
            // before collapse, whose change report must find the new value in place.
            property->setValueString(formatString(u"%d", i));
            collapse();
        }
    }
    return ZeqBase::onBubbledEvent(event);
}

void PropertyEnumWidget::layout(V3* cursor, float width_)
{
    placeLine(cursor, width_);
    const int32_t t = theme->rowHeight;
    int32_t e = 1;
    for (ChildIterator it(this, ITERATE_INCLUDE_DISABLED); !it.bDone; it.next()) {
        auto* cell = dynamic_cast<GUIbutton*>(it.get<ZeqBase>());
        if (!cell) continue;
        // Offsets are from the block's centre. With blockHeight 40 and t 10, the cells sit at 5,
        // -5 and -15, under the row's own line at 15. In a row 200 wide, a cell of 100 is centred
        // at 50, so the right edges meet.
        cell->position = V3(float((int32_t(width_) - cell->width) / 2), float(blockHeight / 2 - t / 2 - e * t), 0.0f);
        cell->updateXform();
        ++e;
    }
}

PropertyBitflagWidget::PropertyBitflagWidget(Property* property_) : PropertyEnumWidget(property_)
{
    prefix = UString(1, PREFIX_BITFLAGS);
    auto* bits = dynamic_cast<PropertyBitflag*>(property);
    if (!bits) return;
    const int32_t value = *bits->value;
    // Named flags up to the list's null entry; without names, every bit up to the mask's highest.
    int32_t count = 0;
    if (bits->flagNames) {
        while (count < MAX_FLAGS && bits->flagNames[count])
            ++count;
    } else {
        // The bound is tested first, so the shift never reaches 32. A mask of 0x14 gives 5 cells,
        // bits 0 to 4, including the bits below the highest that the mask leaves out.
        while (count < MAX_FLAGS && (bits->bitMask >> count) != 0)
            ++count;
    }
    for (int32_t i = 0; i < count; ++i) {
        const UString name = bits->flagNames ? UString(bits->flagNames[i]) : formatString(u"%d", i);
        // The mark is the caption's first character, which a later toggle overwrites in place.
        addCell(UString(1, (uint32_t(value) >> i) & 1u ? MARK_SET : MARK_CLEAR) + name);
    }
}

bool PropertyBitflagWidget::onBubbledEvent(ObjectEvent* event)
{
    auto* bits = dynamic_cast<PropertyBitflag*>(property);
    if (event && event->type == EVENT_GUI_PRESSED && bits && !isReadOnly()) {
        if (const int32_t i = cellIndex(event->sender); i >= 0) {
            // An index of 0 or more proves that the sender is one of this row's buttons, so the
            // cast needs no test.
            auto* cell = static_cast<GUIitem*>(event->sender);
            // The cell's index is its bit number, so the fourth cell toggles 8.
            const int32_t bit = int32_t(1u << i);
            *bits->value ^= bit;
            if (!cell->caption.empty()) cell->caption[0] = (*bits->value & bit) ? MARK_SET : MARK_CLEAR;
            reportChange();
        }
    }
    return ZeqBase::onBubbledEvent(event);
}
