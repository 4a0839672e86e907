// The advanced video page.
#include "game/frontend/options/ContextAdvancedOptions.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/graphics/DisplayMode.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/frontend/gui/MenuCheckbox.h"
#include "game/frontend/gui/MenuChoice.h"
#include "game/frontend/gui/MenuSpinner.h"
#include "game/shell/Global.h"

namespace
{
// Binds menu items straight to the configuration, except for the video mode, which stays an index
// into the device's mode list until the page closes. The constructor walks the list to collect
// names and find the starting index; closing walks it again through modeAt to turn the index back
// into a width and height. Both walks must count the same children from 0 in the same order, or
// the chosen name and the applied mode would differ.
ZeqGraphics* graphics()
{
    return zeq ? zeq->pZeqGraphics : nullptr;
}

// The device's mode at the index of its list, or null.
const DisplayMode* modeAt(int index)
{
    // The list has no random access here, so the index is found by counting children; an index
    // past the end falls out of the loop and gives null.
    ZeqGraphics* g = graphics();
    if (!g || index < 0) return nullptr;
    int i = 0;
    for (ChildIterator it(&g->modeList); !it.bDone; it.next(), ++i)
        if (i == index) return it.get<DisplayMode>();
    return nullptr;
}
} // namespace

ContextAdvancedOptions::ContextAdvancedOptions() : ContextOptionsPage(menuText(STR_ADVANCEDOPTIONS))
{
    if (ZeqGraphics* g = graphics()) {
        int i = 0;
        for (ChildIterator it(&g->modeList); !it.bDone; it.next(), ++i) {
            // Each listed mode adds a name, even when its size repeats, so that a position in
            // modeNames is also a position in the device's list.
            const DisplayMode* mode = it.get<DisplayMode>();
            modeNames.push_back(mode->toString());
            // The last match wins.
            if (mode->width == g->videoModeWidth && mode->height == g->videoModeHeight) selectedMode = i;
        }
        bListedModes = !modeNames.empty();
        if (!bListedModes) {
            // Each dimension falls back to the back buffer's by itself when no video mode size is
            // set.
            const int w = g->videoModeWidth > 0 ? g->videoModeWidth : g->backBufferWidth;
            const int h = g->videoModeHeight > 0 ? g->videoModeHeight : g->backBufferHeight;
            modeNames.push_back(formatString(u"%dx%d", w, h));
        }
    }
    // With no graphics device there is still one blank entry, so the choice's range below is 0 to
    // 0 and not 0 to -1.
    if (modeNames.empty()) modeNames.push_back(UString());
    if (!global) {
        addBackButton();
        return;
    }
    GameConfiguration& c = global->configuration;
    // Multiplies the x of the boxes: full screen stands at -103 when the sign is 1 and at 103 when
    // it is -1, with letterbox on the other side.
    const float m = menuLayout.mirrorSignF;
    auto place = [&](MenuItem* item) {
        item->captionLocation = menuLayout.captionStart;
        addItem(item);
    };
    // modeNames must be complete by now: the choice is handed a raw pointer to its elements, which
    // a later push_back could move.
    place(new MenuChoice(V3(0.0f, row(2.5f), 0.0f), &selectedMode, 0, int(modeNames.size()) - 1, modeNames.data(),
                         menuText(STR_VIDEOMODE), menuText(STR_VIDEOMODEHINT)));
    place(new MenuSpinner(V3(0.0f, row(1.5f), 0.0f), &c.maximumFps, FPS_MIN, FPS_MAX, FPS_STEP,
                          menuText(STR_MAXIMUMFPS), menuText(STR_MAXIMUMFPSHINT)));
    fullScreenBox = new MenuCheckbox(V3(-BOX_X * m, row(0.5f), 0.0f), &c.bFullScreen, menuText(STR_FULLSCREEN),
                                     menuText(STR_FULLSCREENHINT));
    place(fullScreenBox);
    letterboxBox = new MenuCheckbox(V3(BOX_X * m, row(0.5f), 0.0f), &c.bLetterbox, menuText(STR_LETTERBOX),
                                    menuText(STR_LETTERBOXHINT));
    place(letterboxBox);
    place(new MenuCheckbox(V3(-BOX_X * m, row(-0.5f), 0.0f), &c.bVSync, menuText(STR_VSYNC), menuText(STR_VSYNCHINT)));
    place(new MenuCheckbox(V3(-BOX_X * m, row(-1.5f), 0.0f), &c.bBilinearFilter, menuText(STR_BILINEARFILTER),
                           menuText(STR_BILINEARFILTERHINT)));
    place(new MenuCheckbox(V3(-BOX_X * m, row(-2.5f), 0.0f), &c.bShowFps, menuText(STR_SHOWFPS),
                           menuText(STR_SHOWFPSHINT)));
    addBackButton();
}

void ContextAdvancedOptions::tickContents(double time, double dt)
{
    ContextMenu::tickContents(time, dt);
    if (letterboxBox && global) letterboxBox->disabled = !global->configuration.bFullScreen;
}

void ContextAdvancedOptions::onDeactivate(bool bClosing)
{
    ContextMenu::onDeactivate(bClosing);
    // A deactivation that doesn't close the page applies nothing.
    if (!bClosing || !global) return;
    const DisplayMode* mode = bListedModes ? modeAt(selectedMode) : nullptr;
    if (mode)
        global->applyConfiguration(mode->width, mode->height);
    else
        global->applyConfiguration(-1, -1);
}
