// The help screen.
#include "game/frontend/info/ContextHelp.h"

#include "engine/core/system/AppIdentity.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/MenuLinkButton.h"
#include "game/online/ContextNetworkWizard1.h"
#include "game/shell/Global.h"
#include "platform/FileSystem.h"

// Offers two links, one to the documentation file beside the program and one to the online help
// page. The constructor does all the work: it gives each button its target, disables the
// documentation button when the file is absent, and then picks hints according to whether the
// targets can be shown. What happens on a click is left to MenuLinkButton.
ContextHelp::ContextHelp()
{
    bDeleteWhenDone = true;
    if (global) {
        background = global->background;
        postHook = global->foreground;
    }
    auto* title = new TextLabel(V3(0.0f, float(layoutHalfHeight), 0.0f), menuText(STR_HELPTITLE),
                                global ? global->fontLarge : nullptr, 0xFFFFFFFFu);
    title->flags |= TEXT_CENTER_Y;
    addChild(title);

    documentationButton = new MenuLinkButton(V3(0.0f, float(itemSpacing), 0.0f), menuText(STR_DOCUMENTATION),
                                             menuText(STR_DOCUMENTATIONHINT));
    const UString document = documentPath();
    // A folder of the same name does not count. The target stays unset when the file is absent,
    // which is why the hint check below skips a disabled button.
    if (platform::isRegularFile(wideToUtf8(document))) {
        documentationButton->target = document;
    } else {
        documentationButton->disabled = true;
        documentationButton->disabledHint = NO_DOCUMENT_HINT;
    }
    addItem(documentationButton);

    onlineHelpButton = new MenuLinkButton(V3(), menuText(STR_ONLINEHELP), menuText(STR_ONLINEHELPHINT));
    onlineHelpButton->target = onlineHelpAddress();
    addItem(onlineHelpButton);
    // Without a browser the game does not close for a page: it stays and shows the address.
    if (!documentationButton->disabled && !documentationButton->canShowTarget())
        documentationButton->hint = DOCUMENT_STAYS_HINT;
    // This button is never disabled here, so only the browser matters. The target has to be set
    // before the question is asked.
    if (!onlineHelpButton->canShowTarget()) onlineHelpButton->hint = ONLINE_HELP_STAYS_HINT;

    auto* back = new MenuBackButton(V3(80.0f - float(layoutHalfWidth), -float(layoutHalfHeight), 0.0f),
                                    menuText(STR_BACK), UString());
    back->setWidth(BACK_WIDTH);
    addItem(back);
    // Both links close the game to show their page.
    setSafeItem(back);
}

UString ContextHelp::documentPath()
{
    // The name is appended without a separator, so the program folder has to end in one.
    return getProgramFolder() + DOCUMENT_NAME;
}

UString ContextHelp::onlineHelpAddress()
{
    // ONLINE_HELP_PATH brings its own leading slash, so the server address is joined to it as it
    // is.
    return ContextNetworkWizard1::testServer() + ONLINE_HELP_PATH;
}
