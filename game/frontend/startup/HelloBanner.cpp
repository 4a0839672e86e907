// The greeting banner.
#include "game/frontend/startup/HelloBanner.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "game/frontend/startup/ContextPlayerName.h"
#include "game/frontend/startup/ContextPlayers.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"

namespace
{

UString currentName()
{
    return global ? global->profiles.getProfileName(global->profiles.current) : UString();
}

// The greeting text with the name in place of its "%s": the name is the player's, never a format.
UString greeting(const UString& name)
{
    UString text = menuText(STR_HELLO);
    const size_t at = text.find(u"%s");
    if (at != UString::npos) text.replace(at, 2, name);
    return text;
}

} // namespace

HelloBanner::HelloBanner()
{
    FontQuad* medium = global ? global->fontMedium : nullptr;
    FontQuad* small = global ? global->fontSmall : nullptr;
    greetingLabel = new TextLabel(V3(0.0f, GREETING_Y, 0.0f), UString(), medium, 0x00000000u);
    greetingLabel->bShadow = false;
    // Through the system font where the bitmap font lacks a letter, so that any name shows.
    greetingLabel->flags = 0x205;
    addChild(greetingLabel);
    hintLabel = new TextLabel(V3(0.0f, HINT_Y, 0.0f), UString(), small, HINT_COLOUR);
    hintLabel->bShadow = false;
    addChild(hintLabel);
    updateHint();
}

void HelloBanner::updateHint()
{
    const bool bTouch = zeq && zeq->pZeqInput && zeq->pZeqInput->inputMode == INPUT_MODE_TOUCH;
    hintLabel->text = menuText(bTouch ? STR_IOS_CLICKTOCHANGEPLAYERS : STR_CLICKTOCHANGEPLAYERS);
}

void HelloBanner::onInputModeChange()
{
    updateHint();
}

bool HelloBanner::isInBox(const V3& p)
{
    return p.x >= -BOX_HALF_WIDTH && p.x < BOX_HALF_WIDTH && p.y <= GREETING_Y && p.y > GREETING_Y - BOX_HEIGHT;
}

void HelloBanner::tick(double time, double dt)
{
    greetingLabel->text = greeting(currentName());
    ZeqBase::tick(time, dt);
    Context* menu = zeq ? zeq->currentContext : nullptr;
    const bool bHover = menu && isInBox(menu->pointerPosition);
    greetingLabel->color = bHover ? HOVERED_COLOUR : GREETING_COLOUR;

    ContextManager* manager = global ? global->contextManager : nullptr;
    if (!manager) return;
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (bHover && input && input->isAnyPointerDown()) manager->addChildContext(new ContextPlayers());
    // Only while the menu is still the top screen: a screen it opened in this tick (the players
    // screen, a game started by a test switch) asks in its own time.
    const bool bMenuOnTop = menu && static_cast<ZeqBase*>(manager->lastChild) == menu;
    if (bMenuOnTop && currentName().empty()) manager->addChildContext(new ContextPlayerName(false));
}

void HelloBanner::render()
{
    if (bHidden) return;
    ZeqBase::render();
}

V3 HelloBanner::getNavigationPoint(int index)
{
    if (index != 0) return NO_NAVIGATION_POINT;
    const int lineHeight = greetingLabel->pFont ? greetingLabel->pFont->fontHeight : 0;
    const V3 point(greetingLabel->position.x, greetingLabel->position.y - float(lineHeight / 2),
                   greetingLabel->position.z);
    auto* menu = dynamic_cast<ContextMenu*>(parent);
    return menu ? menu->worldToPointer(point) : point;
}
