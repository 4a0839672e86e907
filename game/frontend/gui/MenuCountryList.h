// The player's country: a spinner over the built-in country table in the order of the codes.
// Typing a letter while the pointer is on it jumps to the next country whose code starts with that
// letter; any change (an arrow, a letter, or a press that changes nothing) stores the country's
// code and its direction on the globe in the configuration.
#pragma once

#include "game/frontend/gui/MenuSpinner.h"

class MenuCountryList : public MenuSpinner
{
public:
    static constexpr int WIDTH = 512;

    // `value` is a position in countrySortOrder().
    MenuCountryList(const V3& position, int* value, const UString& caption, const UString& hint);

    void tick(double time, double dt) override;
    void renderOverlay(const V3& position) override;

    // The index into the country table of the country shown.
    int shownCountry() const;
};
