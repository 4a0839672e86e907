// A button that ends the program and leaves a web address or a document to be opened by the
// system once the program's window has closed.
#pragma once

#include "game/frontend/gui/MenuItem.h"

class MenuLinkButton : public MenuButton
{
public:
    using MenuButton::MenuButton;

    void onClick() override;

    // What is opened after the program has closed; set by the owner.
    UString target;
};
