// The help screen: the game's documentation (readme.htm beside the program) or the online help
// page of our web server. Either choice leaves its address to be opened once the program has
// closed, and ends the program, when the system has a browser to show it; otherwise the program
// stays and says where the page is, and the buttons' hints say so beforehand. Without the
// documentation file its button is shown disabled and says why.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class MenuLinkButton;

class ContextHelp : public ContextMenu
{
public:
    static constexpr int BACK_WIDTH = 160;
    static constexpr const UChar* DOCUMENT_NAME = u"readme.htm";
    static constexpr const UChar* ONLINE_HELP_PATH = u"/kz4/onlinehelp.php";
    static constexpr const UChar* NO_DOCUMENT_HINT = u"The documentation (readme.htm) is not installed.";
    // The hints where no browser can show the pages: the language's own say the game will close.
    static constexpr const UChar* DOCUMENT_STAYS_HINT =
        u"Shows where the game documentation is (no web browser was found; the game stays)";
    static constexpr const UChar* ONLINE_HELP_STAYS_HINT =
        u"Shows the address of the on-line help pages (no web browser was found; the game stays)";

    ContextHelp();

    // The absolute path of the documentation beside the program, and the online help address
    // (our web server from the settings and the page's path).
    static UString documentPath();
    static UString onlineHelpAddress();

    MenuLinkButton* documentationButton = nullptr;
    MenuLinkButton* onlineHelpButton = nullptr;
};
