// The standard options page.
#include "game/frontend/options/ContextOptionsPage.h"

#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/TextLabel.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"

// Gives the options pages their common frame and the helpers they navigate with. A page's
// constructor adds its items and ends with addBackButton; its tick then asks takeClick about each
// button and passes a new page to open.
ContextOptionsPage::ContextOptionsPage(const UString& titleText)
{
    bDeleteWhenDone = true;
    if (global) {
        background = global->background;
        postHook = global->foreground;
    }
    auto* title = new TextLabel(V3(0.0f, float(layoutHalfHeight), 0.0f), titleText,
                                global ? global->fontLarge : nullptr, 0xFFFFFFFFu);
    title->flags |= TEXT_CENTER_Y;
    addChild(title);
}

MenuButton* ContextOptionsPage::addBackButton()
{
    // BACK_INSET is half of BACK_WIDTH, so the centred button's left edge meets the layout's left
    // edge.
    auto* back = new MenuBackButton(V3(BACK_INSET - float(layoutHalfWidth), -float(layoutHalfHeight), 0.0f),
                                    menuText(STR_BACK), UString());
    back->setWidth(BACK_WIDTH);
    addItem(back);
    return back;
}

// Takes over the page: without a context manager to receive it, it is deleted, so callers must not
// use it afterwards.
void ContextOptionsPage::open(ContextMenu* page)
{
    if (global && global->contextManager)
        global->contextManager->addChildContext(page);
    else
        delete page;
}

// Null counts as not clicked, so pages may ask about buttons they never made. Clearing the flag
// makes one press open one page instead of another on every tick.
bool ContextOptionsPage::takeClick(MenuItem* item)
{
    if (!item || !item->clicked) return false;
    item->clicked = false;
    return true;
}
