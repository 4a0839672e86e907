// The video settings: the display mode, the frame-rate cap, full screen, letterbox, vertical sync,
// bilinear filtering and the frame-rate counter. Nothing is applied while the page is open;
// closing it applies everything, and the graphics device resets itself when the mode or a
// presentation switch changed.
//
// A device that lists no display modes (headless, some virtual displays) still gets one entry, the
// mode it is configured with; closing the page then keeps the mode as it is.
#pragma once

#include "game/frontend/options/ContextOptionsPage.h"

#include <vector>

class MenuCheckbox;

class ContextAdvancedOptions : public ContextOptionsPage
{
public:
    static constexpr float BOX_X = 103.0f;
    static constexpr int FPS_MIN = 25;
    static constexpr int FPS_MAX = 125;
    static constexpr int FPS_STEP = 5;

    ContextAdvancedOptions();

    // The letterbox box can be changed only while full screen is on.
    void tickContents(double time, double dt) override;
    void onDeactivate(bool bClosing) override;

    std::vector<UString> modeNames;
    int selectedMode = 0;
    MenuCheckbox* fullScreenBox = nullptr;
    MenuCheckbox* letterboxBox = nullptr;

private:
    // Whether modeNames came from the device's list rather than standing in for an empty one.
    bool bListedModes = false;
};
