// The mission start.
#include "game/frontend/career/ContextFlyMission.h"

#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/net/NetRole.h"
#include "game/frontend/career/ContextStartGame.h"
#include "game/frontend/gui/MenuRadioButton.h"
#include "game/frontend/startup/ContextFileNotice.h"
#include "game/online/ContextNetManager.h"
#include "game/session/ProfileData.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"

namespace
{
TextLabel* makeHint(const V3& position, const UString& text)
{
    auto* hint = new TextLabel(position, text, global ? global->fontSmall : nullptr, ContextFlyMission::HINT_COLOUR);
    hint->setScaleXY(ContextFlyMission::HINT_SCALE);
    hint->flags = TextAlignFlags(menuLayout.alignStart);
    hint->bShadow = false;
    return hint;
}

// Stands in for the profile where the game's global object is missing.
ProfileData& careerProfile()
{
    static ProfileData none;
    ProfileData* profile = currentCareerProfile();
    return profile ? *profile : none;
}
} // namespace

ContextFlyMission::ContextFlyMission()
{
    bDeleteWhenDone = true;
    if (global) {
        background = global->background;
        postHook = global->foreground;
    }
    ProfileData& profile = careerProfile();
    const float top = 2.0f * float(itemSpacing);
    const float hintX = HINT_X * menuLayout.mirrorSignF;

    addChild(makeScreenTitle(V3(0.0f, float(layoutHalfHeight), 0.0f), menuText(STR_FLYMISSIONTITLE)));

    continueButton = new MenuRadioButton(V3(RADIO_X, top, 0.0f), &selection, CONTINUE_MISSION,
                                         menuText(STR_SOLOCONTINUEGAME), UString());
    addItem(continueButton);
    // A wave save resumes before a planet save, so its hint wins.
    int continueText = 0;
    if (profile.bSavedWave)
        continueText = STR_SOLOCONTINUEGAMEHINT1;
    else if (profile.bSavedPlanet)
        continueText = STR_SOLOCONTINUEGAMEHINT2;
    if (continueText != 0) {
        continueHint = makeHint(V3(hintX, top - CONTINUE_HINT_DROP, 0.0f), menuText(continueText));
        addChild(continueHint);
    } else {
        continueButton->disabled = true;
        selection = NEW_MISSION;
        continueButton->disabledHint = menuText(STR_SOLOCONTINUEGAMEHINTDISABLED);
    }

    addItem(new MenuRadioButton(V3(RADIO_X, top - NEW_MISSION_DROP, 0.0f), &selection, NEW_MISSION,
                                menuText(STR_SOLONEWGAME), UString()));
    const bool bAnySave = profile.bSavedWave || profile.bSavedPlanet;
    newMissionHint = makeHint(V3(hintX, top - NEW_MISSION_HINT_DROP, 0.0f),
                              menuText(bAnySave ? STR_SOLONEWGAMEHINT1 : STR_SOLONEWGAMEHINT2));
    addChild(newMissionHint);

    const int captions[3] = {STR_ENUMDIFFICULTY0, STR_ENUMDIFFICULTY1, STR_ENUMDIFFICULTY2};
    const int hints[3] = {STR_DIFFICULTY0HINT, STR_DIFFICULTY1HINT, STR_DIFFICULTY2HINT};
    for (int i = 0; i < 3; ++i) {
        difficultyButtons[i] = new MenuRadioButton(V3(DIFFICULTY_X, top - DIFFICULTY_DROPS[i], 0.0f),
                                                   &profile.difficulty, i, menuText(captions[i]), menuText(hints[i]));
        addItem(difficultyButtons[i]);
        difficultyButtons[i]->zoom = DIFFICULTY_ZOOM;
    }
    difficultyButtons[2]->disabledHint = menuText(STR_FEATURELOCKED);

    auto* back = new MenuBackButton(V3(CORNER_INSET - float(layoutHalfWidth), -float(layoutHalfHeight), 0.0f),
                                    menuText(STR_BACK), UString());
    back->setWidth(CORNER_WIDTH);
    addItem(back);
    nextButton = new MenuButton(V3(float(layoutHalfWidth) - CORNER_INSET, -float(layoutHalfHeight), 0.0f),
                                menuText(STR_NEXT), UString());
    nextButton->setWidth(CORNER_WIDTH);
    addItem(nextButton);
    // NEXT starts what the choices stand on when the screen opens: the saved mission where there is
    // one, else a new one, which then loses nothing.
    setSafeItem(nextButton);
}

void ContextFlyMission::tickContents(double time, double dt)
{
    ProfileData& profile = careerProfile();
    const bool bUnlocked = profile.unlockableOn[0] != 0;
    difficultyButtons[0]->disabled = selection != NEW_MISSION;
    difficultyButtons[1]->disabled = selection != NEW_MISSION;
    difficultyButtons[2]->disabled = !(selection == NEW_MISSION && bUnlocked);
    limitDifficultyToUnlocked(profile);
    ContextMenu::tickContents(time, dt);
    if (!takeButtonClick(nextButton)) return;
    bDone = true;
    if (selection == NEW_MISSION) {
        // Forgotten at once: leaving the new game straight away still loses the old progress.
        profile.bSavedWave = false;
        profile.bSavedPlanet = false;
    }
    if (global && global->contextManager)
        global->contextManager->addChildContext(new ContextNetManager(NetRole::GAME_LOCAL, false, false));
    // A saved game that could not be continued was found as the game started: the player hears
    // of it before the new game begins.
    ContextFileNotice::openPending();
}
