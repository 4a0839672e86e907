// The country page.
#include "game/frontend/info/ContextCountrySelect.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "game/frontend/gui/MenuCountryList.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/MessageViewer.h"
#include "game/frontend/info/WorldMapItem.h"
#include "game/session/GameHelpers.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>
#include <initializer_list>

namespace
{
// Lets the player set the location kept in the configuration, either by picking a country in the
// list or by pressing on the world map, and keeps the pushpin in step with it. The constructor
// builds the items, and from then on each tick runs the base menu, works out what lies under the
// pointer and handles the click flags the items have raised. Choices go straight into the global
// configuration through location() and the pointer given to the list. Without the global object
// the two spare variables take their place, so the page still runs but nothing reaches the
// configuration.
int spareCountry = 0;
V3 spareLocation{0.0f, 0.0f, -1.0f};

// Returns a reference, not a copy, because tickContents assigns through it. The spare starts at
// (0, 0, -1), the default that keeps FINISH disabled.
V3& location()
{
    return global ? global->configuration.location : spareLocation;
}
} // namespace

ContextCountrySelect::ContextCountrySelect()
{
    bDeleteWhenDone = true;
    background = global ? global->background : nullptr;
    const float w = float(layoutHalfWidth);
    const float h = float(layoutHalfHeight);

    countryList = new MenuCountryList(V3(0.0f, h, 0.0f), global ? &global->configuration.countryIndex : &spareCountry,
                                      menuText(STR_SELECTYOURCOUNTRY), menuText(STR_SELECTYOURCOUNTRYHINT));
    addItem(countryList);
    worldMap = new WorldMapItem(V3(), 0, MAP_SCALE);
    // The pin has no meaningful place until this first call, so it must come before the page is
    // drawn.
    worldMap->placePushpin(location());
    addChild(worldMap);
    crosshair = new Renderable();
    if (Skin* skin = findOptionalSkin(u"crosshair:0")) crosshair->setSkin(skin);
    crosshair->bHidden = true;
    // The crosshair sits exactly under the pointer on every tick, so it must not take input from
    // the map and items beneath it.
    crosshair->bInputDisabled = true;
    addChild(crosshair);

    auto* hints = new MessageViewer();
    if (global && global->fontSmall) {
        hints->font = global->fontSmall;
        const float lineHeight = float(global->fontSmall->fontHeight);
        hints->lineSpacing = -lineHeight;
        hints->position = V3(0.0f, 2.0f * lineHeight - h, 0.0f);
    }
    hints->addMessage(menuText(STR_WORLDMAPHINT1));
    hints->addMessage(menuText(STR_WORLDMAPHINT2));
    addChild(hints);

    cancelButton = new MenuBackButton(V3(80.0f - w, -h, 0.0f), menuText(STR_CANCEL), UString());
    cancelButton->setWidth(BUTTON_WIDTH);
    addItem(cancelButton);
    finishButton = new MenuButton(V3(w - 80.0f, -h, 0.0f), menuText(STR_FINISH), UString());
    finishButton->setWidth(BUTTON_WIDTH);
    addItem(finishButton);
}

// The reverse of WorldMapItem::placePushpin. With a map 800 units wide, x = 200 gives 200 / 400 *
// pi, a quarter turn; the top edge gives latitude pi / 2. The scale does not appear because the
// point is already in the map's own coordinates. Both sizes are 0 without the picture, so callers
// must check pSkin first.
V3 ContextCountrySelect::directionAt(const V3& local) const
{
    const float longitude = local.x / (worldMap->mapWidth() * 0.5f) * float(M_PI);
    const float latitude = local.y / (worldMap->mapHeight() * 0.5f) * (float(M_PI) / 2.0f);
    return yawPitchToDirection(longitude, latitude);
}

void ContextCountrySelect::tickContents(double time, double dt)
{
    const V3 here = location();
    // The dot product with (0, 0, -1), which comes down to -z. The default gives 1 and disables
    // the button; for a unit vector, turning about 0.8 degrees away brings it below 0.9999. A
    // press handled later in this tick therefore enables FINISH on the next one.
    finishButton->disabled = 0.0f * here.x + 0.0f * here.y - 1.0f * here.z > DEFAULT_LOCATION_DOT;
    ContextMenu::tickContents(time, dt);

    // The map reaches under the list and the buttons: a press on one of them is theirs alone.
    bool bOverItem = false;
    for (MenuItem* item : std::initializer_list<MenuItem*>{countryList, cancelButton, finishButton})
        bOverItem = bOverItem || item->containsPoint(pointerPosition);
    // The pSkin test also keeps directionAt from dividing by a zero map size.
    const bool bOver = worldMap->pSkin && !bOverItem && worldMap->isPointInside(pointerPosition);
    bShowPointer = !bOver;
    crosshair->setPosition(pointerPosition);
    crosshair->bHidden = !bOver;
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    // This is tested on every tick rather than taken from a click flag, so the pin follows the
    // pointer for as long as the test holds.
    if (bOver && input && input->isAnyPointerDown()) {
        location() = directionAt(worldMap->world2local(pointerPosition));
        worldMap->placePushpin(location());
    }
    // Only the pin is moved here; the page relies on the list having already stored the new
    // location.
    if (countryList->clicked) {
        countryList->clicked = false;
        worldMap->placePushpin(location());
    }
    if (finishButton->clicked) {
        finishButton->clicked = false;
        bDone = true;
        // The location was stored as it changed, so finishing only has to set this flag.
        if (global) global->configuration.bCountrySelected = true;
    }
}
