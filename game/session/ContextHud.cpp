// The in-game HUD's drawing.
#include "game/session/ContextHud.h"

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

// A line fades in over its first quarter second and out over its last half second.
float lineAlpha(double timeLeft, double duration)
{
    const double in = std::clamp((duration - timeLeft) / 0.25, 0.0, 1.0);
    const double out = std::clamp(timeLeft / 0.5, 0.0, 1.0);
    return static_cast<float>(std::min(in, out));
}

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
    drawMessages(*gc, w2, h2);
    drawScoreboard(w2, h2);
    drawPopups(w2);
}

void ContextHud::drawMessages(GameController& gc, float, float h2)
{
    // Titles stand in the upper third, one under the other; tips just above the bottom edge.
    struct Line {
        int32_t messenger;
        int32_t size;
        float y;
    };
    const Line lines[] = {{1, 1, h2 * 0.5f},
                          {2, 2, h2 * 0.5f - 36.0f},
                          {3, 1, h2 * 0.5f - 80.0f},
                          {GameController::MESSENGER_TIPS, 0, -h2 + 60.0f}};
    for (const Line& line : lines) {
        const GameController::HudMessage* message = gc.hudMessage(line.messenger);
        FontQuad* f = font(line.size);
        if (!message || message->text.empty() || message->timeLeft <= 0.0 || !f) continue;
        const float alpha = lineAlpha(message->timeLeft, message->duration);
        f->drawText(V3(0.0f, line.y, 0.0f), withAlpha(0xFFFFFFFFu, alpha), TEXT_CENTER_X | TEXT_CENTER_Y,
                    message->text);
    }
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
