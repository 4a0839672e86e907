// The touch-screen page.
#include "game/frontend/options/ContextTouchControls.h"

#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "game/frontend/gui/MenuChoice.h"
#include "game/shell/Global.h"

#include <algorithm>
#include <cmath>

ContextTouchControls::ContextTouchControls() : ContextOptionsPage(menuText(STR_DEVICE_TOUCHSCREEN))
{
    descriptions = new ZeqBase();
    addChild(descriptions);
    if (global) {
        GameConfiguration& c = global->configuration;
        controlMethodChoice = add(new MenuChoice(V3(0.0f, 125.0f, 0.0f), &c.controlMethod, 0, 1, STR_ENUMCONTROLMETHOD0,
                                                 menuText(STR_CONTROLMETHOD), UString()));
        firingMethodChoice = add(new MenuChoice(V3(0.0f, 0.0f, 0.0f), &c.firingMethod, 0, 3, STR_ENUMFIRINGMETHOD0,
                                                menuText(STR_FIRINGMETHOD), UString()));
        auto* sensitivityChoice =
            add(new MenuChoice(V3(0.0f, -125.0f, 0.0f), &c.touchSensitivity, 0, 4, STR_IOS_ENUMSENSITIVITY0,
                               menuText(STR_IOS_SENSITIVITY), UString()));
        keepCaptionsInside({controlMethodChoice, firingMethodChoice, sensitivityChoice});
    }
    addBackButton();
    updateDescriptions();
}

void ContextTouchControls::keepCaptionsInside(std::initializer_list<MenuItem*> items)
{
    // The choices are wide and "Dragging sensitivity" long: beside its choice it would run to the
    // screen's edge. Each caption gets the room between its choice and the page's side margin,
    // where BACK stands, and all take the size of the one that needs the most shrinking, so that
    // none reads smaller than the others.
    float shared = 1.0f;
    for (const MenuItem* item : items) {
        if (!item->font || item->caption.empty()) continue;
        const float room =
            float(layoutHalfWidth) - std::abs(item->position.x) - item->frameWidth() / 2.0f - MenuItem::CAPTION_GAP;
        const float width = item->font->measureText(false, nullptr, 0, item->caption).width;
        if (width > room && width > 0.0f) shared = std::min(shared, std::max(room, 0.0f) / width);
    }
    for (MenuItem* item : items)
        item->captionScaleCap = shared;
}

namespace
{
// A description wrapped to the screen's width at "|" and where it runs too long.
void addDescription(ZeqBase* parent, float y, const UString& text, float width)
{
    FontQuad* font = global ? global->fontSmall : nullptr;
    if (!font) return;
    TextLabel label(V3(0.0f, y, 0.0f), text, font, 0xFFFFFFFFu);
    label.flags = 5;
    label.bShadow = false;
    parent->addChild(new TextBlock(label, int(width)));
}
} // namespace

void ContextTouchControls::updateDescriptions()
{
    descriptions->deleteChildren();
    if (!global) return;
    const GameConfiguration& c = global->configuration;
    // A stale setting shows the nearest method's text rather than another text's.
    addDescription(descriptions, CONTROL_DESCRIPTION_Y,
                   menuText(STR_ENUMCONTROLMETHOD0DESC + std::clamp(c.controlMethod, 0, 1)), screenWidth());
    addDescription(descriptions, FIRING_DESCRIPTION_Y,
                   menuText(STR_ENUMFIRINGMETHOD0DESC + std::clamp(c.firingMethod, 0, 3)), screenWidth());
}

void ContextTouchControls::tickContents(double time, double dt)
{
    ContextMenu::tickContents(time, dt);
    if (takeClick(controlMethodChoice) || takeClick(firingMethodChoice)) updateDescriptions();
}
