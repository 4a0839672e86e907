// The chat strip.
#include "game/frontend/ingame/ContextChatEntry.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRole.h"
#include "game/frontend/gui/MenuEditBox.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/player/PlayerInfo.h"
#include "game/session/MyRootObject.h"
#include "platform/KeyCodes.h"

#include <algorithm>

namespace
{
// Lays out a panel and a text box from the screen's size, then polls two keys in its tick. The box
// edits the strip's own text member through a pointer, so the tick reads the finished line from
// there. A key counts when it is let go: down in the previous state, up in the current one.
bool wentUp(int code)
{
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    return input && (input->previousKeyState[code] & 0x80) && !(input->keyState[code] & 0x80);
}
} // namespace

ContextChatEntry::ContextChatEntry(const UString& typedAhead)
{
    const ZeqGraphics* g = zeq ? zeq->pZeqGraphics : nullptr;
    const int w = g ? g->screenWidth : 800;
    const int h = g ? g->screenHeight : 480;
    // Half the height below the central origin: 480 gives -240, which puts the box at -210.
    const float bottom = -float(h / 2);
    panel = new MenuPanel(V3(0.0f, bottom, 0.0f), false, UString(), float(w) - PANEL_MARGIN, PANEL_HEIGHT);
    addChild(panel);
    editBox =
        new MenuEditBox(V3(BOX_X, BOX_RISE + bottom, 0.0f), &text, MAX_LINE, menuText(STR_SENDCHATMESSAGE), UString());
    editBox->setWidth(w / 2);
    editBox->alwaysHighlighted = true;
    // The caption stands left of the box: it shrinks to the panel rather than stick out of it.
    const float captionRight = BOX_X - editBox->frameWidth() / 2.0f - MenuItem::CAPTION_GAP;
    const float panelLeft = -(float(w) - PANEL_MARGIN) / 2.0f;
    // On an 800 wide screen the panel starts at -350, so the caption may reach left to -330; a
    // shortfall gives 0.
    editBox->captionRoom = std::max(captionRight - (panelLeft + CAPTION_INSET), 0.0f);
    addChild(editBox);
    for (char16_t c : typedAhead)
        editBox->typeCharacter(c);
    editBox->commitText();
}

void ContextChatEntry::tickContents(double time, double dt)
{
    Context::tickContents(time, dt);
    if (wentUp(DIK_RETURN)) {
        MyRootObject* root = MyRootObject::current();
        NetRole* role = THEROLE;
        // Stays null unless the role is a client with a local player; the line is then dropped,
        // yet the strip still closes.
        PlayerInfo* player = root && role && role->isClient() ? root->findLocalPlayerInfo() : nullptr;
        if (!text.empty() && player) player->sendChatMessage(text);
        bDone = true;
    }
    if (wentUp(DIK_ESCAPE)) bDone = true;
}
