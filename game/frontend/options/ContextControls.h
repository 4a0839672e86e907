// The controls page: buttons to the touch-screen page, the keyboard page and the key bindings of
// player 1 and of player 2.
#pragma once

#include "game/frontend/options/ContextOptionsPage.h"

class ContextControls : public ContextOptionsPage
{
public:
    ContextControls();

    // The pages in the order touch, player 1, player 2, keyboard.
    void tickContents(double time, double dt) override;

    MenuButton* playerControlsButton = nullptr;
    MenuButton* player2ControlsButton = nullptr;
    MenuButton* touchButton = nullptr;
    MenuButton* keyboardButton = nullptr;
};
