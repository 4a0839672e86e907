// A button that ends the program and leaves a web address or a document to be opened by the
// system once the program's window has closed. When the system has no way to show it (no opener,
// no browser), the program stays and a message says so, with the address.
#pragma once

#include "game/frontend/gui/MenuItem.h"

class MenuLinkButton : public MenuButton
{
public:
    static constexpr const UChar* NO_BROWSER_TEXT = u"No web browser was found to show this page. It is at:";

    using MenuButton::MenuButton;

    void onClick() override;
    // Whether the system can show the target once the program has closed (true without the game's
    // global object to ask).
    bool canShowTarget() const;

    // What is opened after the program has closed; set by the owner.
    UString target;
};
