// The gameplay page.
#include "game/frontend/options/ContextGameplayOptions.h"

#include "engine/language/LanguageStringId.h"
#include "game/frontend/gui/MenuCheckbox.h"
#include "game/shell/Global.h"

// Lays out three check boxes that are each handed the address of a flag in the global
// configuration, so the page needs no tick or closing step of its own.
ContextGameplayOptions::ContextGameplayOptions() : ContextOptionsPage(menuText(STR_GAMEPLAY))
{
    // Without a configuration there is nothing to bind, but BACK is still added below.
    if (global) {
        GameConfiguration& c = global->configuration;
        add(new MenuCheckbox(V3(0.0f, row(1.5f), 0.0f), &c.bTutorial, menuText(STR_TUTORIAL),
                             menuText(STR_TUTORIALHINT)));
        add(new MenuCheckbox(V3(0.0f, row(0.5f), 0.0f), &c.bAllowWingman, menuText(STR_ALLOWWINGMAN),
                             menuText(STR_ALLOWWINGMANHINT)));
        add(new MenuCheckbox(V3(0.0f, row(-0.5f), 0.0f), &c.bSatelliteAutoFire, menuText(STR_SATELLITEAUTOFIRE),
                             menuText(STR_SATELLITEAUTOFIREHINT)));
    }
    addBackButton();
}
