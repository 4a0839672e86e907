// A player's keys: the seven ship controls of player 1 or player 2, and for player 1 the mouse
// button of each of the three fire controls. Binding a key takes it away from every other control
// of both players and from the chat key.
#pragma once

#include "game/frontend/options/ContextOptionsPage.h"

class ContextKeyBindings : public ContextOptionsPage
{
public:
    static constexpr int ITEM_WIDTH = 192;
    static constexpr float MOUSE_BUTTON_X = 192.0f;

    // player: 1 or 2.
    explicit ContextKeyBindings(int player);
    ~ContextKeyBindings() override = default;
};
