// The main menu, the screen the player returns to between everything else: the game's logo at the
// top, the greeting (a press on it opens the players screen), four buttons stacked in the middle
// (start the game, hall of fame, options, credits) and QUIT in the bottom-left corner. Escape asks
// before it closes the menu, and with it the program. Every time it becomes the top screen the
// profiles, the configuration and the engine's settings are saved.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class MenuButton;

class ContextMainMenu : public ContextMenu
{
public:
    // Layout in screen units: the logo's distance below the top edge and its scale, and the
    // quit button's distance from the left edge of the layout.
    static constexpr float LOGO_BELOW_TOP = 110.0f;
    static constexpr float LOGO_SCALE = 0.75f;
    static constexpr float QUIT_INSET = 80.0f;
    static constexpr int NARROW_BUTTON_WIDTH = 160;

    ContextMainMenu();

    void onActivate(bool bFirstTime) override;
    void onDeactivate(bool bClosing) override;
    // Each button's click acts on its own, in the order start, options, hall of fame, credits.
    void tickContents(double time, double dt) override;
    // What the start button opens; nothing here.
    virtual void startGame() {}

    MenuButton* startButton = nullptr;
    MenuButton* highScoresButton = nullptr;
    MenuButton* optionsButton = nullptr;
    MenuButton* creditsButton = nullptr;
};

// The game's main menu: its start button opens the start-game hub.
class MyMainMenu : public ContextMainMenu
{
public:
    // The first time it shows, a test switch may open a game at once.
    void onActivate(bool bFirstTime) override;
    void startGame() override;
};
