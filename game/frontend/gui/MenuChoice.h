// A spinner that shows one text out of a list for its value: a language text (firstTextId plus the
// value) or an entry of an array the owner keeps. The arrows, stepping and clamping on a press are
// the spinner's.
#pragma once

#include "game/frontend/gui/MenuSpinner.h"

class MenuChoice : public MenuSpinner
{
public:
    MenuChoice(const V3& position, int* value, int minimum, int maximum, int firstTextId, const UString& caption,
               const UString& hint);
    // `choices` holds an entry for every value from minimum to maximum and outlives the item.
    MenuChoice(const V3& position, int* value, int minimum, int maximum, const UString* choices, const UString& caption,
               const UString& hint);

    void renderOverlay(const V3& position) override;
    // The text shown for the bound value. A value outside minimum..maximum (a stale setting, an
    // owner's slip) shows the nearest end's text; the value itself is left as it is.
    UString shownText() const;

    int firstTextId = 0;
    const UString* choices = nullptr;
};
