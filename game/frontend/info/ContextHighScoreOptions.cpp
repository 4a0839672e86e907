// The high-score options page.
#include "game/frontend/info/ContextHighScoreOptions.h"

#include "engine/language/LanguageStringId.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/shell/Global.h"

// Builds a page with OK and a confirmed reset button, and clears the high-score table in the
// configuration when the reset click arrives.
ContextHighScoreOptions::ContextHighScoreOptions() : ContextOptionsPage(menuText(STR_HIGHSCOREOPTIONS))
{
    auto* ok = add(new MenuBackButton(V3(0.0f, -float(layoutHalfHeight), 0.0f), menuText(STR_OK), UString()));
    ok->setWidth(OK_WIDTH);
    setSafeItem(ok);
    resetButton = add(new MenuButton(V3(), menuText(STR_RESETSCORES), menuText(STR_RESETSCORESHINT)));
    // The click reaches this page only after YES.
    resetButton->confirmText = menuText(STR_CONFIRM);
}

void ContextHighScoreOptions::tickContents(double time, double dt)
{
    ContextMenu::tickContents(time, dt);
    // takeClick stands first so that it runs even without the global object.
    if (!takeClick(resetButton) || !global) return;
    global->configuration.resetHighScores();
    // Rows count from 0, so -1 matches none and no row of the reset table pulses.
    global->newHighScoreIndex = -1;
}
