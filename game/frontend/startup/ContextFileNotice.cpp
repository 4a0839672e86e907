// The start-up notice about files that were not used.
#include "game/frontend/startup/ContextFileNotice.h"

#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/MessageViewer.h"
#include "game/shell/Global.h"

ContextFileNotice::ContextFileNotice(std::vector<UString> notices) : notices(std::move(notices))
{
    bDeleteWhenDone = true;
    if (global) background = global->background;
    // Fixed text, not a language text, like the messages below it.
    auto* title = new TextLabel(V3(0.0f, float(layoutHalfHeight), 0.0f), u"FILES NOT USED",
                                global ? global->fontLarge : nullptr, 0xffffffffu);
    title->flags = 5 + TEXT_CENTER_Y;
    addChild(title);
    messages = new MessageViewer();
    messages->maxLines = MAX_LINES;
    addChild(messages);
    // The block of maxLines lines is centred vertically (lineSpacing is negative).
    messages->position = V3(0.0f, -0.5f * float(messages->maxLines) * messages->lineSpacing, 0.0f);
    okButton = new MenuButton(V3(0.0f, -float(layoutHalfHeight), 0.0f), u"OK", UString());
    okButton->setWidth(BUTTON_WIDTH);
    addItem(okButton);
}

void ContextFileNotice::onActivate(bool bFirstTime)
{
    ContextMenu::onActivate(bFirstTime);
    if (!bFirstTime) return;
    for (size_t i = 0; i < notices.size(); ++i) {
        if (i > 0) messages->addMessage(UString());
        messages->addMessage(notices[i]);
    }
}

void ContextFileNotice::tickContents(double time, double dt)
{
    ContextMenu::tickContents(time, dt);
    if (okButton->clicked) {
        okButton->clicked = false;
        bDone = true;
    }
}
