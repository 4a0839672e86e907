// The controls page.
#include "game/frontend/options/ContextControls.h"

#include "engine/language/LanguageStringId.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/options/ContextKeyBindings.h"
#include "game/frontend/options/ContextKeyboardOptions.h"
#include "game/frontend/options/ContextTouchControls.h"

// Builds a column of four buttons and, on each tick, turns a pressed one into a new page above
// this one. The button fields link the two halves: takeClick reads and clears the press, and open
// hands the new page to the context manager.
ContextControls::ContextControls() : ContextOptionsPage(menuText(STR_CONTROLS))
{
    touchButton = add(new MenuButton(V3(0.0f, row(2), 0.0f), menuText(STR_DEVICE_TOUCHSCREEN), UString()));
    keyboardButton = add(new MenuButton(V3(0.0f, row(1), 0.0f), menuText(STR_DEVICE_KEYBOARD), UString()));
    playerControlsButton = add(new MenuButton(V3(0.0f, row(0), 0.0f), menuText(STR_CONTROLS0), UString()));
    player2ControlsButton = add(new MenuButton(V3(0.0f, row(-1), 0.0f), menuText(STR_CONTROLS2), UString()));
    addBackButton();
}

void ContextControls::tickContents(double time, double dt)
{
    ContextMenu::tickContents(time, dt);
    if (takeClick(touchButton)) open(new ContextTouchControls());
    // The number selects the title and the key slot; only player 1's page also gets the mouse
    // buttons.
    if (takeClick(playerControlsButton)) open(new ContextKeyBindings(1));
    if (takeClick(player2ControlsButton)) open(new ContextKeyBindings(2));
    if (takeClick(keyboardButton)) open(new ContextKeyboardOptions());
}
