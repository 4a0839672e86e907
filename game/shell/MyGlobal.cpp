// The game's concrete global object.
#include "game/shell/MyGlobal.h"

#include "engine/core/system/Log.h"
#include "engine/language/LanguageStringId.h"
#include "engine/net/NetRole.h"
#include "game/frontend/gui/ContextMenu.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/online/ContextNetManager.h"
#include "game/player/PlayerInfo.h"
#include "game/session/Autopilot.h"
#include "game/shell/ContextManager.h"

#include <cstdlib>
#include <cstring>

namespace
{

void openGame(int32_t gameType)
{
    if (global && global->contextManager)
        global->contextManager->addChildContext(new ContextNetManager(gameType, false, false));
}

// Starts a solo game: the matchmaking screen runs it.
class SoloGameButton : public MenuButton
{
public:
    using MenuButton::MenuButton;
    void onClick() override
    {
        MenuButton::onClick();
        openGame(NetRole::GAME_LOCAL);
    }
};

// KZ5_START_GAME=solo or lan opens that game as soon as the menu first shows: how scripts and tests
// start a game without a pointer.
int32_t gameToStart()
{
    const char* text = std::getenv("KZ5_START_GAME");
    if (!text) return -1;
    if (std::strcmp(text, "solo") == 0) return NetRole::GAME_LOCAL;
    if (std::strcmp(text, "lan") == 0) return NetRole::GAME_LAN;
    return -1;
}

class MenuRoot : public ContextMenu
{
public:
    void onActivate(bool bFirstTime) override
    {
        ContextMenu::onActivate(bFirstTime);
        if (!bFirstTime) return;
        if (const int32_t type = gameToStart(); type >= 0) openGame(type);
    }
};

} // namespace

MyGlobal::MyGlobal()
{
    testSwitches = TestSwitches::fromEnvironment();
    if (testSwitches.autoplaying()) {
        ZEQ_LOG(u"Autoplay %d: the local ship flies by itself.", testSwitches.autoplay);
        PlayerInfo::keyFeed = Autopilot::feed;
    }
}

MyGlobal::~MyGlobal()
{
    if (testSwitches.autoplaying()) PlayerInfo::keyFeed = nullptr;
}

void MyGlobal::createFirstScreens()
{
    // The menu root: the shared starfield behind it and the foreground over it; Escape asks
    // whether to quit, and leaving it ends the program.
    auto* menu = new MenuRoot();
    menu->bConfirmEscape = true;
    menu->background = background;
    menu->postHook = foreground;
    menu->bDeleteWhenDone = true; // nothing else holds it
    auto* solo = new SoloGameButton(V3(0.0f, 0.0f, 0.0f), menuText(STR_SOLONEWGAME), UString());
    solo->setWidth(320);
    menu->addItem(solo);
    contextManager->addChildContext(menu);
}
