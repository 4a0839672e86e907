// The graphics page.
#include "game/frontend/options/ContextGraphicsOptions.h"

#include "engine/language/LanguageStringId.h"
#include "game/frontend/gui/MenuChoice.h"
#include "game/frontend/options/ContextAdvancedOptions.h"
#include "game/shell/Global.h"

// Offers the detail level, bound to the configuration, and a button in the bottom corner that the
// tick turns into the advanced page.
ContextGraphicsOptions::ContextGraphicsOptions() : ContextOptionsPage(menuText(STR_GRAPHICS))
{
    // Stays null without a configuration, which is why the arrow move below is conditional.
    MenuChoice* detail = nullptr;
    if (global)
        detail = add(new MenuChoice(V3(0.0f, 0.0f, 0.0f), &global->configuration.detail, 0, 1, STR_ENUMDETAIL0,
                                    menuText(STR_DETAIL), menuText(STR_DETAILHINT)));
    // Takes half of ADVANCED_WIDTH, 128, off the right edge, so that a button of that width
    // centred there ends at the edge.
    advancedButton =
        add(new MenuButton(V3(float(layoutHalfWidth) - float(ADVANCED_WIDTH) / 2.0f, -float(layoutHalfHeight), 0.0f),
                           menuText(STR_ADVANCEDOPTIONS), UString()));
    MenuButton* back = addBackButton();
    // The wider ADVANCED OPTIONS stands nearer below DETAIL, but the line under it reads from BACK.
    if (detail) declareArrowMove(detail, NAV_DOWN, back);
}

void ContextGraphicsOptions::tickContents(double time, double dt)
{
    ContextMenu::tickContents(time, dt);
    if (takeClick(advancedButton)) open(new ContextAdvancedOptions());
}
