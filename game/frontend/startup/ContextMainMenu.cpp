// The main menu.
#include "game/frontend/startup/ContextMainMenu.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRole.h"
#include "game/frontend/career/ContextStartGame.h"
#include "game/frontend/gui/GameLogo.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/info/ContextCredits.h"
#include "game/frontend/info/ContextHighScores.h"
#include "game/frontend/options/ContextOptions.h"
#include "game/frontend/startup/HelloBanner.h"
#include "game/online/ContextNetManager.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"

namespace
{

// Reads and clears a button's click.
bool takeClick(MenuButton* button)
{
    if (!button || !button->clicked) return false;
    button->clicked = false;
    return true;
}

void openGame(int32_t gameType)
{
    if (global && global->contextManager)
        global->contextManager->addChildContext(new ContextNetManager(gameType, false, false));
}

} // namespace

ContextMainMenu::ContextMainMenu()
{
    bDeleteWhenDone = true;
    bConfirmEscape = true;
    if (global) {
        background = global->background;
        postHook = global->foreground;
    }
    auto* logo = new GameLogo();
    logo->setScaleXY(LOGO_SCALE);
    logo->setPosition(V3(0.0f, screenHeight() / 2.0f - LOGO_BELOW_TOP, 0.0f));
    addChild(logo);
    addItem(new HelloBanner());
    const float step = float(itemSpacing);
    startButton = new MenuButton(V3(0.0f, -step, 0.0f), menuText(STR_STARTGAME), UString());
    addItem(startButton);
    highScoresButton = new MenuButton(V3(0.0f, -2.0f * step, 0.0f), menuText(STR_HIGHSCORES), UString());
    addItem(highScoresButton);
    optionsButton = new MenuButton(V3(0.0f, -3.0f * step, 0.0f), menuText(STR_OPTIONSDOTS), UString());
    addItem(optionsButton);
    creditsButton = new MenuButton(V3(0.0f, -4.0f * step, 0.0f), menuText(STR_CREDITS), UString());
    addItem(creditsButton);
    creditsButton->setWidth(NARROW_BUTTON_WIDTH);
    auto* quit = new MenuBackButton(V3(QUIT_INSET - float(layoutHalfWidth), -float(layoutHalfHeight), 0.0f),
                                    menuText(STR_QUIT), UString());
    quit->setWidth(NARROW_BUTTON_WIDTH);
    addItem(quit);
}

void ContextMainMenu::onActivate(bool bFirstTime)
{
    ContextMenu::onActivate(bFirstTime);
    if (global) global->saveUserData();
}

void ContextMainMenu::onDeactivate(bool bClosing)
{
    ContextMenu::onDeactivate(bClosing);
}

void ContextMainMenu::tickContents(double time, double dt)
{
    ContextMenu::tickContents(time, dt);
    if (takeClick(startButton)) startGame();
    if (takeClick(optionsButton) && global && global->contextManager)
        global->contextManager->addChildContext(new ContextOptions());
    if (takeClick(highScoresButton) && global && global->contextManager)
        global->contextManager->addChildContext(new ContextHighScores());
    if (takeClick(creditsButton) && global && global->contextManager)
        global->contextManager->addChildContext(new ContextCredits());
}

void MyMainMenu::onActivate(bool bFirstTime)
{
    ContextMainMenu::onActivate(bFirstTime);
    if (bFirstTime && global && global->testSwitches.startGame >= 0) openGame(global->testSwitches.startGame);
}

void MyMainMenu::startGame()
{
    if (global && global->contextManager) global->contextManager->addChildContext(new ContextStartGame());
}
