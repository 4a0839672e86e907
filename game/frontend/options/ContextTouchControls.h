// The touch-screen page: how a finger steers and fires the ship and how sensitive dragging is,
// with a description of the chosen method under each of the first two choices. Its captions shrink
// alike to stand inside the page's side margin.
#pragma once

#include "game/frontend/options/ContextOptionsPage.h"

#include <initializer_list>

class MenuChoice;
class MenuItem;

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

private:
    // The items' captions, beside them, shrunk alike to stand inside the page's side margin.
    void keepCaptionsInside(std::initializer_list<MenuItem*> items);
};
