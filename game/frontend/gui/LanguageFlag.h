// One language on the language screen: its flag, and over it a highlight that shows at full
// strength while the pointer is on the flag and at half otherwise. A press on the flag chooses
// the language and closes the screen.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class LanguageFlag : public NavigationTarget
{
public:
    // skinIndex: the flag's place in the "languageFlags" set, whose frames alternate flag and
    // highlight.
    LanguageFlag(int languageIndex, int skinIndex);

    // Moves the flag and its highlight together.
    void placeAt(const V3& p);
    // Hover and choice only; the highlight is not ticked.
    void tick(double time, double dt) override;
    // The flag, then the highlight over it.
    void render() override;
    V3 getNavigationPoint(int index) override;

    int languageIndex;
    bool hovered = false;
    Renderable* flagOverlay = nullptr;
    bool navigable = true;
};
