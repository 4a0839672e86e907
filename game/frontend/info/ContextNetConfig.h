// The online set-up's network settings: the kind of internet connection, which sets the most
// players a hosted network game may have (the player may lower it), and the player's country.
// Opening the page resets the number of players to the connection's most. NEXT goes on to the
// country page; the values are written into the configuration as they change.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class MenuButton;
class MenuChoice;
class MenuSpinner;

class ContextNetConfig : public ContextMenu
{
public:
    static constexpr int BUTTON_WIDTH = 160;
    // The x of the country list, in screen units.
    static constexpr float COUNTRY_X = 128.0f;
    static constexpr int MIN_PLAYERS = 2;
    static constexpr int MAX_PLAYERS = 4;
    static constexpr int CONNECTION_TYPES = 4;
    // The most players of each connection type (dial-up, ISDN, cable, LAN; the rest unused).
    static constexpr int connectionTypeMaxPlayers[8] = {2, 3, 4, 4, 4, 4, 4, 4};

    ContextNetConfig();

    void tickContents(double time, double dt) override;
    // The players to the connection's most, which also caps the spinner.
    void updateMaxPlayers();

    MenuButton* nextButton = nullptr;
    MenuChoice* connectionChoice = nullptr;
    MenuSpinner* maxPlayersSpinner = nullptr;
};
