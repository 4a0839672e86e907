// The intro between the logo splash and the main menu, over the menus' starfield: the maker's
// "presents" line, the game's logo with the copyright line, then the story scrolling up the
// screen, and a ring wipe that closes over it all before the next screen. It opens from behind
// closed rings, can be skipped (fire key, pointer press, Escape) and is deleted when it ends.
#pragma once

#include "engine/media/graphics/Context.h"

class ContextIntro : public Context
{
public:
    // Seconds of the intro at which its events happen.
    static constexpr double PRESENTS_AT = 2.0;
    static constexpr double LOGO_AT = 6.0;
    static constexpr double STORY_AT = 15.0;
    static constexpr double RINGS_CLOSE_AT = 75.0;
    static constexpr double ENDS_AFTER = 77.0;

    ContextIntro();

    // Covers the screen with the rings, which the screen manager then opens.
    void onActivate(bool bFirstTime) override;
    // The timeline, then the children.
    void tickContents(double time, double dt) override;
};
