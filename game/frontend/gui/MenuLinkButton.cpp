// The link button.
#include "game/frontend/gui/MenuLinkButton.h"

#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"

void MenuLinkButton::onClick()
{
    MenuButton::onClick();
    if (!global) return;
    global->exitUrl = target;
    if (global->contextManager) global->contextManager->bQuit = true;
}
