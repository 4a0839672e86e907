// The key-binding page.
#include "game/frontend/options/ContextKeyBindings.h"

#include "engine/language/LanguageStringId.h"
#include "game/frontend/gui/MenuChoice.h"
#include "game/frontend/gui/MenuKeyBinding.h"
#include "game/shell/Global.h"

namespace
{
// The controls from the top of the page down.
struct BindingRow {
    // First index into the configuration's key table; the second is the player's slot.
    int action;
    int caption;
    // Height in item rows from the middle of the page, positive upwards.
    float rows;
};
// The three fire controls must keep rows -1, -2 and -3, because the constructor puts the mouse
// button choices at those heights by calculation, not from this table.
constexpr BindingRow BINDING_ROWS[] = {
    {KEYACTION_UP, STR_CONTROLSUP, 3},
    {KEYACTION_DOWN, STR_CONTROLSDOWN, 2},
    {KEYACTION_LEFT, STR_CONTROLSLEFT, 1},
    {KEYACTION_RIGHT, STR_CONTROLSRIGHT, 0},
    {KEYACTION_FIRE, STR_CONTROLSFIRE, -1},
    {KEYACTION_ALTFIRE, STR_CONTROLSALTFIRE, -2},
    {KEYACTION_MISSILE, STR_CONTROLSMISSILE, -3},
};
} // namespace

ContextKeyBindings::ContextKeyBindings(int player)
    : ContextOptionsPage(menuText(player == 2 ? STR_CONTROLS2 : STR_CONTROLS0))
{
    // Any number other than 2 is treated as player 1, here, in the title and for the mouse
    // buttons.
    const int slot = player == 2 ? 1 : 0;
    if (global) {
        GameConfiguration& c = global->configuration;
        for (const BindingRow& r : BINDING_ROWS) {
            auto* item = add(new MenuKeyBinding(V3(0.0f, row(r.rows), 0.0f), &c.keys[r.action][slot],
                                                menuText(r.caption), UString()));
            item->setWidth(ITEM_WIDTH);
        }
        if (player != 2) {
            // The order must match the fire rows above: i = 0 lands on row -1 beside fire, i = 2
            // on row -3 beside missile.
            int32_t* buttons[] = {&c.mouseButtonFire, &c.mouseButtonAltFire, &c.mouseButtonMissile};
            for (int i = 0; i < 3; ++i) {
                // The caption is empty because the key binding on the same row already names the
                // control.
                auto* choice = add(new MenuChoice(V3(MOUSE_BUTTON_X, row(-1.0f - float(i)), 0.0f), buttons[i], 0, 2,
                                                  STR_ENUMCONTROLSMOUSEBUTTON0, UString(),
                                                  menuText(STR_CONTROLSMOUSEBUTTONSHINT)));
                choice->setWidth(ITEM_WIDTH);
            }
        }
    }
    addBackButton();
}
