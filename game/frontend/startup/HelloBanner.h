// The main menu's greeting: "Hello, <name>!" with a hint under it to click (or tap) there to
// change players. Hovering lights the greeting; a press on it opens the players screen. While the
// current profile has no name the banner opens the name entry, which cannot be left without one.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class TextLabel;

class HelloBanner : public NavigationTarget
{
public:
    // Where the greeting and the hint stand in the menu, in screen units, and the box under the
    // greeting's line that a press opens the players screen in.
    static constexpr float GREETING_Y = 35.0f;
    static constexpr float HINT_Y = 5.0f;
    static constexpr float BOX_HALF_WIDTH = 100.0f;
    static constexpr float BOX_HEIGHT = 36.0f;
    static constexpr uint32_t GREETING_COLOUR = 0xff00a8f0u;
    static constexpr uint32_t HOVERED_COLOUR = 0xffffffffu;
    // A teal quieter than the greeting that still reads on the menu's dark backdrop.
    static constexpr uint32_t HINT_COLOUR = 0xff50b8dcu;

    HelloBanner();

    void tick(double time, double dt) override;
    // The banner has no picture of its own: it draws its two labels.
    void render() override;
    void onInputModeChange() override;
    // Index 0: the greeting, half a line below its position.
    V3 getNavigationPoint(int index) override;

    // The hint for the input mode: tap in touch mode, click otherwise.
    void updateHint();
    // Whether a point of the menu lies in the greeting's box.
    static bool isInBox(const V3& world);

    TextLabel* greetingLabel;
    TextLabel* hintLabel;
};
