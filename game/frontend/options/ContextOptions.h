// The options hub: a button each for the gameplay, control, graphics and sound pages, the network
// wizard, the help screen, and (when the program offers several languages) the language screen,
// which restarts the program only when another language is chosen. Each page opens above the hub,
// which shows again when the page closes.
#pragma once

#include "game/frontend/options/ContextOptionsPage.h"

class ContextOptions : public ContextOptionsPage
{
public:
    static constexpr float WIZARD_X = -85.0f;
    static constexpr int WIZARD_WIDTH = 160;
    static constexpr float HELP_X = 85.0f;
    static constexpr int HELP_WIDTH = 160;

    ContextOptions();

    // The pages in the order gameplay, controls, graphics, sound, then the wizard, help and the language.
    void tickContents(double time, double dt) override;

    MenuButton* gameplayButton = nullptr;
    MenuButton* controlsButton = nullptr;
    MenuButton* graphicsButton = nullptr;
    MenuButton* soundButton = nullptr;
    // Null in single-language mode.
    MenuButton* languageButton = nullptr;
    MenuButton* networkWizardButton = nullptr;
    MenuButton* helpButton = nullptr;
};
