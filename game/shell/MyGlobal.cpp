// The game's concrete global object.
#include "game/shell/MyGlobal.h"

#include "game/frontend/gui/ContextMenu.h"
#include "game/shell/ContextManager.h"

MyGlobal::MyGlobal() = default;

MyGlobal::~MyGlobal() = default;

void MyGlobal::createFirstScreens()
{
    // The menu root: the shared starfield behind it and the foreground over it; Escape asks
    // whether to quit, and leaving it ends the program.
    auto* menu = new ContextMenu();
    menu->bConfirmEscape = true;
    menu->background = background;
    menu->postHook = foreground;
    menu->bDeleteWhenDone = true; // nothing else holds it
    contextManager->addChildContext(menu);
}
