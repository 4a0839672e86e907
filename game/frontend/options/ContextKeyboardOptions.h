// The keyboard page: the steering sensitivity, and the two fixed keys (the in-game menu and the
// emergency stop) shown for information only.
#pragma once

#include "game/frontend/options/ContextOptionsPage.h"

class ContextKeyboardOptions : public ContextOptionsPage
{
public:
    static constexpr int ITEM_WIDTH = 192;
    static constexpr uint32_t KEY_COLOUR = 0xFF005980u;

    ContextKeyboardOptions();
    ~ContextKeyboardOptions() override = default;
};
