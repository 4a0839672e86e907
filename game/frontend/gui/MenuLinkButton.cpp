// The link button.
#include "game/frontend/gui/MenuLinkButton.h"

#include "engine/core/system/Log.h"
#include "game/frontend/gui/ContextPopup.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"

void MenuLinkButton::onClick()
{
    MenuButton::onClick();
    if (!global) return;
    // Ending the program for a page that will never show would leave the player with nothing.
    if (!canShowTarget()) {
        ZEQ_LOG(u"Cannot open %s: no web browser was found; the game goes on.", target.c_str());
        if (global->contextManager) {
            auto* popup = new ContextPopup();
            popup->text = UString(NO_BROWSER_TEXT) + u"|" + target;
            popup->buildLayout();
            global->contextManager->addChildContext(popup);
        }
        return;
    }
    global->exitUrl = target;
    if (global->contextManager) global->contextManager->bQuit = true;
}

bool MenuLinkButton::canShowTarget() const
{
    return !global || !global->canOpenExitAddress || global->canOpenExitAddress(target);
}
