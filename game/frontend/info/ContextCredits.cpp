// The credits.
#include "game/frontend/info/ContextCredits.h"

#include "engine/core/system/PlatformUtils.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "game/frontend/startup/ContextStoryScroller.h"
#include "game/shell/Global.h"

// Builds the whole credits screen in its constructor and leaves the rolling to the story scroller
// and the closing to the base menu, through bCloseOnInput and lifetime.
ContextCredits::ContextCredits()
{
    bDeleteWhenDone = true;
    bCloseOnInput = true;
    lifetime = LIFETIME;
    if (global) {
        background = global->background;
        postHook = global->foreground;
    }
    const int halfW = int(screenWidth()) / 2;
    const int halfH = int(screenHeight()) / 2;
    // On a 640 by 480 screen this is (316, -238), just inside the bottom right corner.
    auto* version = new TextLabel(V3(float(halfW) - VERSION_INSET_X, VERSION_INSET_Y - float(halfH), 0.0f),
                                  getVersionString(), global ? global->fontSmall : nullptr, 0xFFFFFFFFu);
    // Assigned rather than added, so that the text ends at the corner point and grows left and up
    // from it.
    version->flags = TEXT_RIGHT | TEXT_BOTTOM;
    version->bShadow = false;
    addChild(version);
    scroller = new ContextStoryScroller();
    scroller->addCreditsText();
    addChild(scroller);
}
