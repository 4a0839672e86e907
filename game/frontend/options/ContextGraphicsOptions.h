// The graphics page: the detail level (handed to the graphics device the next time the
// configuration is applied) and a button to the advanced video settings.
#pragma once

#include "game/frontend/options/ContextOptionsPage.h"

class ContextGraphicsOptions : public ContextOptionsPage
{
public:
    static constexpr int ADVANCED_WIDTH = 256;

    ContextGraphicsOptions();

    void tickContents(double time, double dt) override;

    MenuButton* advancedButton = nullptr;
};
