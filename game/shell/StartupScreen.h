// The first screen: a progress bar over the start-up steps that prepare what the menus need (the
// language, the splash images of the "branding" folder beside the program, the five fonts, the
// configuration pushed into the engine), one step per frame; the
// last step opens the first screens above it and closes it. It stays below them, closed, until
// they have all gone.
#pragma once

#include "engine/media/graphics/Context.h"

class ProgressBar;

class StartupScreen : public Context
{
public:
    StartupScreen();

    // Performs the next step; the number of steps done.
    int performStep();
    void tickContents(double time, double dt) override;

    // Registers "branding/splash1.jpg", 2, ... (read from disk only, up to the first missing one)
    // as "splashLogo1", 2, ...
    static void loadBranding();

    static constexpr int STEP_COUNT = 9;
    int step = 0;
    ProgressBar* bar = nullptr; // a child; null while its texture is missing
};
