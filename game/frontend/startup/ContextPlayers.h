// The players screen, opened from the main menu's greeting: the profiles' names in rows with the
// current one marked; a press on a row makes that profile current; ADD opens the name entry for a
// new profile (at most eight are made here), DELETE removes the current one after a question that
// names it (the last one stays), DONE or Escape closes the screen. It is drawn as a panel over the
// menu.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class MenuButton;

// Lets the menu keys reach the profile rows: one navigation point per profile.
class ProfileListTarget : public NavigationTarget
{
public:
    V3 getNavigationPoint(int index) override;
};

class ContextPlayers : public ContextMenu
{
public:
    // Layout in screen units: the panel, the buttons' row and columns, and the profile rows (row i
    // spans y from FIRST_ROW_TOP - ROW_STEP * (i + 1), excluded, to FIRST_ROW_TOP - ROW_STEP * i,
    // included, and x from -ROW_HALF_WIDTH, included, to ROW_HALF_WIDTH, excluded).
    static constexpr float PANEL_WIDTH = 640.0f;
    static constexpr float PANEL_HEIGHT = 384.0f;
    static constexpr float BUTTON_Y = -128.0f;
    static constexpr float BUTTON_SIDE_X = 170.0f;
    static constexpr int BUTTON_WIDTH = 160;
    static constexpr float FIRST_ROW_TOP = 150.0f;
    static constexpr float ROW_STEP = 30.0f;
    static constexpr float ROW_HALF_WIDTH = 150.0f;
    static constexpr float MARK_X_LEFT_TO_RIGHT = -160.0f;
    static constexpr float MARK_X_RIGHT_TO_LEFT = 165.0f;
    static constexpr uint32_t CURRENT_COLOUR = 0xffffffffu;
    static constexpr uint32_t OTHER_COLOUR = 0xff00a8f0u;
    // Profiles made on this screen at most.
    static constexpr int MAX_PROFILES = 8;

    ContextPlayers();

    void tickContents(double time, double dt) override;
    void renderContents() override;

    // The row of a point of the screen (0 to 9, whether or not a profile fills it), or -1.
    static int rowAt(const V3& world);
    // The middle of row i's text line.
    static float rowTextY(int row) { return FIRST_ROW_TOP - ROW_STEP * float(row) - ROW_STEP / 2.0f; }
    // Draws the screen below this one in the screen manager, with its backdrop.
    static void renderScreenBelow(const Context& screen);

    MenuButton* addButton;
    MenuButton* deleteButton;
};
