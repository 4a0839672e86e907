// The network settings page.
#include "game/frontend/info/ContextNetConfig.h"

#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "game/frontend/gui/MenuChoice.h"
#include "game/frontend/gui/MenuCountryList.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/info/ContextCountrySelect.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"

namespace
{
// Without the game's global object the items edit these.
int spareConnectionType = 2;
int spareMaxPlayers = 4;
// Separate from the country page's own spare, so without the global object a country chosen here
// does not carry over to that page.
int spareCountry = 0;
} // namespace

ContextNetConfig::ContextNetConfig()
{
    bDeleteWhenDone = true;
    background = global ? global->background : nullptr;
    const float w = float(layoutHalfWidth);
    const float h = float(layoutHalfHeight);
    const float r = float(itemSpacing);
    auto* title = new TextLabel(V3(0.0f, h, 0.0f), menuText(STR_NETCONFIGTITLE), global ? global->fontLarge : nullptr,
                                0xFFFFFFFFu);
    title->flags |= TEXT_CENTER_Y;
    addChild(title);

    GameConfiguration* configuration = global ? &global->configuration : nullptr;
    // The items keep pointers and edit the numbers in place, so whatever they point to has to
    // outlive the page. That is why the spares are file variables and not locals.
    int* connectionType = configuration ? &configuration->connectionType : &spareConnectionType;
    int* maxPlayers = configuration ? &configuration->maxPlayers : &spareMaxPlayers;
    int* country = configuration ? &configuration->countryIndex : &spareCountry;

    connectionChoice =
        new MenuChoice(V3(0.0f, 2.0f * r, 0.0f), connectionType, 0, CONNECTION_TYPES - 1, STR_ENUMNETCONNECTIONTYPE0,
                       menuText(STR_NETCONFIGCONNECTION), menuText(STR_NETCONFIGCONNECTIONHINT));
    addItem(connectionChoice);
    // MAX_PLAYERS is only the starting cap; updateMaxPlayers replaces it with the connection's
    // own.
    maxPlayersSpinner = new MenuSpinner(V3(0.0f, r, 0.0f), maxPlayers, MIN_PLAYERS, MAX_PLAYERS, 1,
                                        menuText(STR_NETCONFIGMAXPLAYERS), menuText(STR_NETCONFIGMAXPLAYERSHINT));
    addItem(maxPlayersSpinner);
    // Must follow the creation of both items, because it reads one and writes the other. It also
    // overwrites the stored number of players, so a lower number chosen earlier does not survive
    // reopening the page.
    updateMaxPlayers();
    addItem(new MenuCountryList(V3(COUNTRY_X, -r, 0.0f), country, menuText(STR_SELECTYOURCOUNTRY),
                                menuText(STR_SELECTYOURCOUNTRYHINT)));

    auto* cancel = new MenuBackButton(V3(80.0f - w, -h, 0.0f), menuText(STR_CANCEL), UString());
    cancel->setWidth(BUTTON_WIDTH);
    addItem(cancel);
    nextButton = new MenuButton(V3(w - 80.0f, -h, 0.0f), menuText(STR_NEXT), UString());
    nextButton->setWidth(BUTTON_WIDTH);
    addItem(nextButton);
}

// Type 1 gives 3 players and a spinner from 2 to 3; type 0 gives 2, where the minimum and maximum
// meet and nothing is left to choose. A type of -1 or 8 is read as index 3 and gives 4. Only the
// index is corrected; the stored type keeps its value.
void ContextNetConfig::updateMaxPlayers()
{
    int& type = *connectionChoice->value;
    // A stale setting outside the table counts as the fastest connection.
    const int index = type >= 0 && type < 8 ? type : CONNECTION_TYPES - 1;
    *maxPlayersSpinner->value = connectionTypeMaxPlayers[index];
    // The cap is taken from the value just written, so the value has to be set first.
    maxPlayersSpinner->maximum = *maxPlayersSpinner->value;
}

void ContextNetConfig::tickContents(double time, double dt)
{
    ContextMenu::tickContents(time, dt);
    // The choice item's click flag serves as the sign that the type has changed. A number the
    // player had lowered goes back up to the connection's most.
    if (connectionChoice->clicked) {
        connectionChoice->clicked = false;
        updateMaxPlayers();
    }
    if (nextButton->clicked) {
        nextButton->clicked = false;
        // The values are already in the configuration through the items' pointers, so NEXT has
        // nothing to save before it moves on.
        bDone = true;
        if (global && global->contextManager) global->contextManager->addChildContext(new ContextCountrySelect());
    }
}
