// Where the keys collected in games are spent: a row of 27 unlockable panels, three on screen,
// scrolled with two arrows or by dragging and flicking, the key balance and the count of features
// bought. A bought feature can be switched off and on again; the three rare paint jobs exclude each
// other. The game copies the switches when a game starts.
#pragma once

#include "engine/media/animation/InterpolatedValue.h"
#include "game/frontend/gui/ContextMenu.h"

class MenuButton;

class ContextCareerUnlockables : public ContextMenu
{
public:
    struct Unlockable {
        int cost;
        // Place in the panel row; -1: no panel.
        int slot;
    };
    // By unlockable index. "Satellites Rush" (12) has texts and a switch but no panel.
    static const Unlockable UNLOCKABLES[28];
    static constexpr int PANEL_COUNT = 27;
    // The rare paint jobs, of which at most one is on.
    static constexpr int FIRST_PAINT_JOB = 16;
    static constexpr int LAST_PAINT_JOB = 18;

    static constexpr float PANEL_SPACING = 250.0f;
    static constexpr float PANEL_Y = 20.0f;
    static constexpr float ARROW_X = 128.0f;
    static constexpr int ARROW_WIDTH = 50;
    static constexpr float KEY_ICON_X = -20.0f;
    static constexpr float BACK_INSET = 80.0f;
    static constexpr int BACK_WIDTH = 160;
    static constexpr uint32_t COUNT_COLOUR = 0xff00a8f0u;
    // The slots the arrows and drags can bring to the centre of the screen.
    static constexpr int FIRST_CENTRE = 1;
    static constexpr int LAST_CENTRE = 26;

    // The text ids of an unlockable's name and hint (12 and 13 have theirs swapped).
    static int nameTextId(int index);
    static int hintTextId(int index);

    ContextCareerUnlockables();

    void tickContents(double time, double dt) override;
    void renderContents() override;

    ContextMenu* panelList = nullptr;
    int centerIndex = FIRST_CENTRE;
    // The x in the panel row shown in the centre of the screen; a move takes a quarter of a second.
    InterpolatedValue scroll{4.0f, 3, false};
    MenuButton* previousButton = nullptr;
    MenuButton* nextButton = nullptr;
    // The speed of the last released drag, kept from one opening to the next.
    static float flickVelocity;

private:
    void moveToCentre(int index);
};
