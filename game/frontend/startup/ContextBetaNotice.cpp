// The beta notice.
#include "game/frontend/startup/ContextBetaNotice.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/MessageViewer.h"
#include "game/shell/Global.h"

namespace
{
// Fixed texts, not language texts.
constexpr const char16_t* NOTICE_LINES[] = {u"This is an evaluation BETA build of KZ5!", u"",
                                            u"This is not a finished product.", u"- DO NOT DISTRIBUTE - "};
} // namespace

ContextBetaNotice::ContextBetaNotice()
{
    bDeleteWhenDone = true;
    if (global) background = global->background;
    auto* title = new TextLabel(V3(0.0f, float(layoutHalfHeight), 0.0f), u"BETA", global ? global->fontLarge : nullptr,
                                0xffffffffu);
    title->flags = 5 + TEXT_CENTER_Y;
    addChild(title);
    messages = new MessageViewer();
    addChild(messages);
    // The block of maxLines lines is centred vertically (lineSpacing is negative).
    messages->position = V3(0.0f, -0.5f * float(messages->maxLines) * messages->lineSpacing, 0.0f);
    okButton = new MenuButton(V3(0.0f, -float(layoutHalfHeight), 0.0f), u"I understand", UString());
    okButton->setWidth(BUTTON_WIDTH);
    addItem(okButton);
}

void ContextBetaNotice::onActivate(bool bFirstTime)
{
    ContextMenu::onActivate(bFirstTime);
    if (!bFirstTime) return;
    for (const char16_t* line : NOTICE_LINES)
        messages->addMessage(line);
}

void ContextBetaNotice::tickContents(double time, double dt)
{
    // The button is the notice's only item: Enter presses it wherever the pointer rests.
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (input && readsKeys() && confirmArmed && readNavigationKeys(*input).confirmReleased &&
        !okButton->containsPoint(pointerPosition))
        input->setPointerPosition(okButton->getNavigationPoint(0));
    ContextMenu::tickContents(time, dt);
    if (okButton->clicked) {
        okButton->clicked = false;
        bDone = true;
    }
}
