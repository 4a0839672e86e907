// The credits: the credits block of the text table rolling up the screen in the story scroller
// over the starfield, with the program's version line in the bottom right corner. Any pointer
// press, either player's fire key or Escape ends it; otherwise it closes itself after the roll.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class ContextStoryScroller;

class ContextCredits : public ContextMenu
{
public:
    // Seconds until the screen closes by itself, and the version line's distance from the
    // bottom-right corner in screen units.
    static constexpr double LIFETIME = 291.0;
    static constexpr float VERSION_INSET_X = 4.0f;
    static constexpr float VERSION_INSET_Y = 2.0f;

    ContextCredits();

    ContextStoryScroller* scroller = nullptr;
};
