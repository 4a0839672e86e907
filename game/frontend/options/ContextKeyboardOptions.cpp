// The keyboard page.
#include "game/frontend/options/ContextKeyboardOptions.h"

#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/TextLabel.h"
#include "game/frontend/gui/MenuChoice.h"
#include "game/frontend/gui/MenuKeyBinding.h"
#include "game/shell/Global.h"
#include "platform/KeyCodes.h"

// Shows one setting that can be changed and, below it, the fixed keys as rows driven by a small
// local table. Each fixed row is two objects at the same position: a disabled menu item with the
// caption and hint, and a text label with the key's name.
ContextKeyboardOptions::ContextKeyboardOptions() : ContextOptionsPage(menuText(STR_DEVICE_KEYBOARD))
{
    if (global) {
        auto* sensitivity =
            add(new MenuChoice(V3(0.0f, row(1), 0.0f), &global->configuration.sensitivity, 0, 4, STR_ENUMSENSITIVITY0,
                               menuText(STR_SENSITIVITY), menuText(STR_SENSITIVITYHINT)));
        sensitivity->captionLocation = menuLayout.captionStart;
        sensitivity->setWidth(ITEM_WIDTH);
    }
    // The fixed keys: a row that cannot be pressed, with the key's name over it.
    const struct {
        int caption;
        int hint;
        // Held as finished text, not a string id, because one name comes from a key code and the
        // other from the language table.
        UString key;
        float rows;
    } fixed[] = {
        {STR_CONTROLSINGAMEMENU, STR_CONTROLSINGAMEMENUHINT, inputCodeName(DIK_ESCAPE), -1},
        {STR_CONTROLSEMERGENCY, STR_CONTROLSEMERGENCYHINT, menuText(STR_CONTROLSEMERGENCYCOMBO), -2},
    };
    for (const auto& f : fixed) {
        auto* item = add(new MenuItem(V3(0.0f, row(f.rows), 0.0f), menuText(f.caption), UString()));
        item->captionLocation = menuLayout.captionStart;
        item->setWidth(ITEM_WIDTH);
        // Keeps the row from being pressed; its explanation therefore goes into disabledHint, and
        // the ordinary hint stays empty.
        item->disabled = true;
        item->disabledHint = menuText(f.hint);
        // Added after its item and at the same height, so both must use the same f.rows.
        auto* label =
            new TextLabel(V3(0.0f, row(f.rows), 0.0f), f.key, global ? global->fontMedium : nullptr, KEY_COLOUR);
        label->flags = 0x14;
        label->bShadow = false;
        addChild(label);
    }
    addBackButton();
}
