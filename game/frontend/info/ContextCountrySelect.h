// The online set-up's last page: the world map with a pin at the player's location. The country
// list at the top moves the pin to the chosen country; a click on the map moves the pin (and the
// location the master server is told) without changing the country. Over the map a crosshair
// stands in for the pointer (not over the list and the buttons, which the map reaches under).
// FINISH, enabled once the location has left its default, marks the network set-up as done.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class MenuButton;
class MenuCountryList;
class Renderable;
class WorldMapItem;

class ContextCountrySelect : public ContextMenu
{
public:
    static constexpr int BUTTON_WIDTH = 160;
    static constexpr float MAP_SCALE = 0.8f;
    // FINISH stays disabled while the location points this close to the default (0, 0, -1).
    static constexpr float DEFAULT_LOCATION_DOT = 0.9999f;

    ContextCountrySelect();

    void tickContents(double time, double dt) override;
    // The direction on the globe under a point of the map in the map's own coordinates.
    V3 directionAt(const V3& local) const;

    WorldMapItem* worldMap = nullptr;
    Renderable* crosshair = nullptr;
    MenuCountryList* countryList = nullptr;
    MenuButton* finishButton = nullptr;
    MenuButton* cancelButton = nullptr;
};
