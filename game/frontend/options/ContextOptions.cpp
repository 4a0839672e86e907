// The options hub.
#include "game/frontend/options/ContextOptions.h"

#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/language/Language.h"
#include "engine/language/LanguageStringId.h"
#include "engine/runtime/Zeq.h"
#include "game/frontend/gui/ContextLanguageSelect.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/info/ContextHelp.h"
#include "game/frontend/options/ContextControls.h"
#include "game/frontend/options/ContextGameplayOptions.h"
#include "game/frontend/options/ContextGraphicsOptions.h"
#include "game/frontend/options/ContextSoundOptions.h"
#include "game/online/ContextNetworkWizard1.h"

ContextOptions::ContextOptions() : ContextOptionsPage(menuText(STR_OPTIONS))
{
    gameplayButton = add(new MenuButton(V3(0.0f, row(2), 0.0f), menuText(STR_GAMEPLAY), UString()));
    controlsButton = add(new MenuButton(V3(0.0f, row(1), 0.0f), menuText(STR_CONTROLS), UString()));
    graphicsButton = add(new MenuButton(V3(0.0f, row(0), 0.0f), menuText(STR_GRAPHICS), UString()));
    soundButton = add(new MenuButton(V3(0.0f, row(-1), 0.0f), menuText(STR_SOUND), UString()));
    networkWizardButton = add(new MenuButton(V3(WIZARD_X, row(-2), 0.0f), menuText(STR_NETWORKWIZARDDOTS), UString()));
    networkWizardButton->setWidth(WIZARD_WIDTH);
    helpButton = add(new MenuButton(V3(HELP_X, row(-2), 0.0f), menuText(STR_HELP), UString()));
    helpButton->setWidth(HELP_WIDTH);
    if (zeq && zeq->singleLanguage < 0)
        languageButton = add(new MenuButton(V3(0.0f, row(-3), 0.0f), menuText(STR_CHANGELANGUAGE), UString()));
    addBackButton();
    // The wizard and Help stand as far to either side of the column: the column's line goes on
    // through Help, what a player looking down the list is after; the wizard is one Left away.
    declareArrowMove(soundButton, NAV_DOWN, helpButton);
    if (languageButton) declareArrowMove(languageButton, NAV_UP, helpButton);
}

void ContextOptions::tickContents(double time, double dt)
{
    ContextMenu::tickContents(time, dt);
    if (takeClick(gameplayButton)) open(new ContextGameplayOptions());
    if (takeClick(controlsButton)) open(new ContextControls());
    if (takeClick(graphicsButton)) open(new ContextGraphicsOptions());
    if (takeClick(soundButton)) open(new ContextSoundOptions());
    if (takeClick(networkWizardButton)) open(new ContextNetworkWizard1());
    if (takeClick(helpButton)) open(new ContextHelp());
    // The language screen restarts the program only when another language is picked.
    if (takeClick(languageButton) && zeq && zeq->pLanguage)
        open(new ContextLanguageSelect(zeq->pLanguage->currentLanguage));
}
