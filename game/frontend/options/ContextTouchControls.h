// The touch-screen page: how a finger steers and fires the ship and how sensitive dragging is,
// with a description of the chosen method under each of the first two choices.
#pragma once

#include "game/frontend/options/ContextOptionsPage.h"

class MenuChoice;

class ContextTouchControls : public ContextOptionsPage
{
public:
    static constexpr float CONTROL_DESCRIPTION_Y = 95.0f;
    static constexpr float FIRING_DESCRIPTION_Y = -30.0f;

    ContextTouchControls();

    void tickContents(double time, double dt) override;
    // Replaces the two description texts by those of the stored methods.
    void updateDescriptions();

    MenuChoice* controlMethodChoice = nullptr;
    MenuChoice* firingMethodChoice = nullptr;
    // Parent of the description texts.
    ZeqBase* descriptions = nullptr;
};
