// The in-game HUD's drawing.
#include "game/session/ContextHud.h"

#include "game/effects/MessageText.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRole.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/session/GameHelpers.h"
#include "game/session/MyRootObject.h"
#include "game/shell/Global.h"

#include <algorithm>

ZEQ_REGISTER_CLASS(ContextHud, Context);

namespace
{

UColor withAlpha(UColor colour, float alpha)
{
    const uint32_t a =
        static_cast<uint32_t>(static_cast<float>((colour >> 24) & 0xFFu) * std::clamp(alpha, 0.0f, 1.0f));
    return (colour & 0x00FFFFFFu) | (a << 24);
}

} // namespace

ContextHud::ContextHud()
{
    // The world is drawn below; the HUD keeps what is there.
    clearColour = 0;
}

GameController* ContextHud::controller() const
{
    return dynamic_cast<GameController*>(getParent());
}

FontQuad* ContextHud::font(int32_t size)
{
    if (!global) return nullptr;
    switch (size) {
    case 0:
        return global->fontSmall;
    case 1:
        return global->fontMedium;
    default:
        return global->fontLarge;
    }
}

void ContextHud::tickContents(double time, double dt)
{
    if (GameController* gc = controller(); gc && !gc->showBonusPopup) {
        // Routed through the controller, so that a popup after this HUD is gone goes nowhere.
        gc->showBonusPopup = [gc](uint32_t colour, const UString& title, const UString& line) {
            if (auto* hud = dynamic_cast<ContextHud*>(gc->hudContext)) hud->addBonusPopup(colour, title, line);
        };
    }
    for (Popup& popup : popups)
        popup.age += dt;
    while (!popups.empty() && popups.front().age >= POPUP_SECONDS)
        popups.pop_front();
    Context::tickContents(time, dt);
}

void ContextHud::addBonusPopup(UColor colour, const UString& title, const UString& line)
{
    popups.push_back({colour, title, line, 0.0});
    while (popups.size() > MAX_POPUPS)
        popups.pop_front();
}

void ContextHud::renderContents()
{
    Context::renderContents();
    GameController* gc = controller();
    if (!gc || !zeq || !zeq->pZeqGraphics) return;
    const float w2 = static_cast<float>(zeq->pZeqGraphics->screenWidth / 2);
    const float h2 = static_cast<float>(zeq->pZeqGraphics->screenHeight / 2);
    drawScoreboard(w2, h2);
    drawPopups(w2);
}

MessageText* ContextHud::messageLine(int32_t line)
{
    if (line < 0 || line >= 4) return nullptr;
    if (messageLines[line]) return messageLines[line];
    // Font, position, letter mode, alignment and wrap width of the three title lines and the tips.
    struct Plan {
        int32_t size;
        float y;
        bool bPerLetter;
        int32_t align;
        float narrower;
    };
    const int32_t w = zeq && zeq->pZeqGraphics ? zeq->pZeqGraphics->screenWidth : Context::SCREEN_WIDTH;
    const int32_t h = zeq && zeq->pZeqGraphics ? zeq->pZeqGraphics->screenHeight : 480;
    const Plan plans[4] = {
        {1, 105.0f, true, MessageText::CENTRE_X | MessageText::CENTRE_Y, 0.0f},
        {2, 50.0f, true, MessageText::CENTRE_X | MessageText::CENTRE_Y, 0.0f},
        {1, 10.0f, true, MessageText::CENTRE_X | MessageText::CENTRE_Y, 0.0f},
        {0, static_cast<float>(-(h / 2)), false, MessageText::CENTRE_X | MessageText::BOTTOM_Y, 400.0f}};
    const Plan& plan = plans[line];
    FontQuad* f = font(plan.size);
    if (!f) return nullptr;
    auto* text = new MessageText(f, 0.0f, plan.y, 0.0f, plan.bPerLetter, plan.align);
    text->maxWidth = static_cast<float>(w) - plan.narrower;
    text->removeWhenEmpty = false;
    addChild(text);
    messageLines[line] = text;
    return text;
}

void ContextHud::showMessage(int32_t line, const UString& text, double duration)
{
    if (MessageText* message = messageLine(line)) message->setText(text, duration);
}

void ContextHud::drawScoreboard(float w2, float h2)
{
    NetRole* role = THEROLE;
    auto* root = MyRootObject::current();
    FontQuad* f = font(0);
    if (!role || !role->isClient() || !root || !f) return;
    PlayerInfo* local = root->findLocalPlayerInfo();
    if (!local) return;
    const float top = h2 - 4.0f;
    f->drawText(V3(-w2 + 8.0f, top, 0.0f), 0xFFFFFFFFu, 0, formatThousands(local->score.get()));
    f->drawText(V3(w2 - 8.0f, top, 0.0f), 0xFFFFFFFFu, TEXT_RIGHT,
                formatString(u"%d  %d", local->lives.get(), local->missiles.get()));
}

void ContextHud::drawPopups(float w2)
{
    FontQuad* title = font(1);
    FontQuad* line = font(0);
    if (!title || !line) return;
    // Newest at the bottom; each rises a little as it ages and fades in its last second.
    float y = -40.0f;
    for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
        const float alpha = static_cast<float>(std::clamp(POPUP_SECONDS - it->age, 0.0, 1.0));
        const float rise = static_cast<float>(it->age * 20.0);
        const V3 at(w2 - 16.0f, y + rise, 0.0f);
        title->drawText(at, withAlpha(it->colour, alpha), TEXT_RIGHT | TEXT_CENTER_Y, it->title);
        if (!it->line.empty())
            line->drawText(V3(at.x, at.y - static_cast<float>(title->fontHeight), 0.0f), withAlpha(0xFFFFFFFFu, alpha),
                           TEXT_RIGHT | TEXT_CENTER_Y, it->line);
        y += 2.0f * static_cast<float>(title->fontHeight);
    }
}
