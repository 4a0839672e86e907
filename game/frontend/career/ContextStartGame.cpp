// The start-game hub.
#include "game/frontend/career/ContextStartGame.h"

#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/TextLabel.h"
#include "game/frontend/career/ContextCareerMedals.h"
#include "game/frontend/career/ContextCareerStatistics.h"
#include "game/frontend/career/ContextCareerUnlockables.h"
#include "game/frontend/career/ContextCustomization.h"
#include "game/frontend/career/ContextFlyMission.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/session/ProfileData.h"
#include "game/session/ProfileManager.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"

// Gives the career screens the profile they read and write, and holds the helpers they share
// beside the hub that opens them. On each tick the hub limits the stored difficulty, ticks its
// menu and then turns a taken button click into a new child screen. The profile is asked for again
// at each use, not kept, and every caller must be ready for null.
ProfileData* currentCareerProfile()
{
    return global ? &global->profiles.getCurrentProfile() : nullptr;
}

void limitDifficultyToUnlocked(ProfileData& profile)
{
    // Turns 2 into 1 and leaves 0 and 1 alone. The stored value itself is overwritten, so
    // switching the unlockable on later does not bring the old choice back.
    if (profile.unlockableOn[0] == 0 && profile.difficulty > 1) profile.difficulty = 1;
}

TextLabel* makeScreenTitle(const V3& position, const UString& text)
{
    auto* title = new TextLabel(position, text, global ? global->fontMedium : nullptr, 0xffffffffu);
    title->flags = 0x15;
    return title;
}

void fitLabelToWidth(TextLabel& label, float limit)
{
    // The width is measured without the label's scale. A label without a font counts as 0 wide,
    // which keeps it out of the division below.
    const float width = label.pFont ? label.pFont->measureText(false, nullptr, 0, label.text).width : 0.0f;
    // The new scale replaces the old one: a width of 400 at scale 1.3 with a limit of 260 covers
    // 520 and gets 0.65. A label that already fits is never enlarged.
    if (width * label.scale.x > limit) label.setScale(V3(limit / width, limit / width, 1.0f));
}

// Clearing makes each click count once; otherwise the button's action would repeat on every tick.
// A null button counts as not clicked.
bool takeButtonClick(MenuButton* button)
{
    if (!button || !button->clicked) return false;
    button->clicked = false;
    return true;
}

ContextStartGame::ContextStartGame()
{
    bDeleteWhenDone = true;
    if (global) {
        background = global->background;
        postHook = global->foreground;
    }
    addChild(makeScreenTitle(V3(0.0f, float(layoutHalfHeight), 0.0f), menuText(STR_STARTGAME)));
    const float step = float(itemSpacing);
    flyMissionButton = new MenuButton(V3(0.0f, 2.0f * step, 0.0f), menuText(STR_FLYMISSION), UString());
    addItem(flyMissionButton);
    // The row between fly mission and customize stays empty.
    customizeButton = new MenuButton(V3(0.0f, 0.0f, 0.0f), menuText(STR_CUSTOMIZE), UString());
    addItem(customizeButton);
    unlockablesButton = new MenuButton(V3(0.0f, -step, 0.0f), menuText(STR_UNLOCKABLES), UString());
    addItem(unlockablesButton);
    medalsButton = new MenuButton(V3(0.0f, -2.0f * step, 0.0f), menuText(STR_MEDALS), UString());
    addItem(medalsButton);
    statisticsButton = new MenuButton(V3(0.0f, -3.0f * step, 0.0f), menuText(STR_STATISTICS), UString());
    addItem(statisticsButton);
    // Held only in a local, since tickContents has no part in handling BACK.
    auto* back = new MenuBackButton(V3(BACK_INSET - float(layoutHalfWidth), -float(layoutHalfHeight), 0.0f),
                                    menuText(STR_BACK), UString());
    back->setWidth(BACK_WIDTH);
    addItem(back);
}

void ContextStartGame::tickContents(double time, double dt)
{
    // Repeated every tick, so a switch changed on the unlockables screen takes effect without
    // reopening the hub.
    if (ProfileData* profile = currentCareerProfile()) limitDifficultyToUnlocked(*profile);
    ContextMenu::tickContents(time, dt);
    ContextManager* manager = global ? global->contextManager : nullptr;
    // Each click is read and cleared even without a screen manager to open its screen on.
    auto open = [manager](MenuButton* button, auto make) {
        if (takeButtonClick(button) && manager) manager->addChildContext(make());
    };
    // Each screen is passed as a function that creates it, so nothing is built before its button
    // is clicked, and the new screen reads the profile as it is then.
    open(medalsButton, [] { return new ContextCareerMedals(); });
    open(statisticsButton, [] { return new ContextCareerStatistics(); });
    open(unlockablesButton, [] { return new ContextCareerUnlockables(); });
    open(flyMissionButton, [] { return new ContextFlyMission(); });
    open(customizeButton, [] { return new ContextCustomization(); });
}
