// The medals screen.
#include "game/frontend/career/ContextCareerMedals.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/animation/ContextBlender.h"
#include "engine/media/fonts/TextLabel.h"
#include "game/frontend/career/ContextStartGame.h"
#include "game/frontend/career/MedalItem.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/session/ProfileData.h"
#include "game/shell/Global.h"

#include <cmath>

// Three rows, each medal with room for its name under it: the mission's medals and the campaign
// trophy at the top, the star system's in the middle, the single wave's at the bottom.
const ContextCareerMedals::MedalPlace ContextCareerMedals::MEDAL_PLACES[13] = {
    {-240, -100}, {-80, -100}, {80, -100}, {240, -100}, {-320, 50}, {-160, 50}, {0, 50},
    {160, 50},    {320, 50},   {240, 200}, {80, 200},   {-80, 200}, {-240, 200}};

// Each index from 0 to 12 must appear exactly once: the constructor makes one medal per entry, so
// a repeated index would show one medal twice and leave another out. The order sets both the child
// order in `medalView` and the order of the navigation targets; places on the page come from
// MEDAL_PLACES instead.
const int ContextCareerMedals::MEDAL_ORDER[13] = {12, 0, 1, 2, 3, 4, 5, 7, 8, 6, 10, 9, 11};

ContextCareerMedals::ContextCareerMedals()
{
    bDeleteWhenDone = true;
    if (global) {
        background = global->background;
        postHook = global->foreground;
    }
    const float w = screenWidth();
    medalView = new ContextBlender();
    addChildContext(medalView);
    // Needs `medalView`, so the view has to exist before the first glide.
    glideTo(0.0f, OVERVIEW_DISTANCE);

    // Without a current profile the medals take their levels from a default-made record.
    static const ProfileData none;
    const ProfileData* current = currentCareerProfile();
    const ProfileData& profile = current ? *current : none;
    for (int d = 0; d < DIFFICULTY_COUNT; ++d) {
        // Pages lie one screen width apart: difficulty 0 at -w, 1 at 0 and 2 at +w. `glideTo` and
        // `firstMedalPoint` use the same `(d - 1) * w`, so a change here must be made there too.
        const V3 pageOffset(float(d - 1) * w, 0.0f, 0.0f);
        for (int m : MEDAL_ORDER) {
            // Counters are stored difficulty by difficulty: medal 3 of difficulty 1 is entry
            // MEDAL_COUNT + 3.
            const int level = profile.medals[d * MEDAL_COUNT + m].counter.get();
            auto* medal = new MedalItem(m, d, pageOffset, V3(MEDAL_PLACES[m].x, MEDAL_PLACES[m].y, 0.0f), level);
            medalView->addChild(medal);
            addNavigationTarget(medal);
        }
    }

    title = makeScreenTitle(V3(0.0f, float(layoutHalfHeight), 0.0f), menuText(STR_CAREERMEDALS));
    fitLabelToWidth(*title, float(int(TITLE_WIDTH_SHARE * w)));
    addChild(title);

    backButton = new MenuButton(V3(BACK_INSET - float(layoutHalfWidth), -float(layoutHalfHeight), 0.0f),
                                menuText(STR_BACK), UString());
    backButton->setWidth(BACK_WIDTH);
    addItem(backButton);
    const int captions[3] = {STR_ENUMDIFFICULTY0, STR_ENUMDIFFICULTY1, STR_ENUMDIFFICULTY2};
    // From the overview distance, three times the page distance, pages a screen width apart appear
    // about a third of it apart. The tabs at -0.33 w, 0 and 0.33 w therefore line up with their
    // pages.
    const float tabX = TAB_SPREAD * w * 0.5f;
    for (int d = 0; d < 3; ++d) {
        difficultyTabs[d] = new MenuButton(V3(float(d - 1) * tabX, float(2 * itemSpacing - layoutHalfHeight), 0.0f),
                                           menuText(captions[d]), UString());
        addItem(difficultyTabs[d]);
    }
    gotoState(OVERVIEW, 0.0);
    setSafeItem(difficultyTabs[0]);
}

// Takes x in view units but the distance in screen widths: with a width of 1000, page 2 gives the
// camera point (1000, 0, -500).
void ContextCareerMedals::glideTo(float x, float distance)
{
    medalView->getBlenderCamera()->addChild(new GameCamera(V3(x, 0.0f, -distance * screenWidth())));
}

V3 ContextCareerMedals::firstMedalPoint()
{
    const Camera* view = medalView->camera;
    const float w = screenWidth();
    const V3 at(float(shownPage - 1) * w, 0.0f, -PAGE_DISTANCE * w);
    // The glide counts as finished once the eye is within half a unit of the page's camera point
    // in x and z.
    if (!view || std::abs(view->eye.x - at.x) > 0.5f || std::abs(view->eye.z - at.z) > 0.5f) return NO_NAVIGATION_POINT;
    V3 first = NO_NAVIGATION_POINT;
    for (ChildIterator it(medalView); !it.bDone; it.next()) {
        auto* medal = dynamic_cast<MedalItem*>(it.get<ZeqBase>());
        if (!medal || medal->difficulty != shownPage) continue;
        const V3 pt = medal->getNavigationPoint(0);
        // A higher medal wins; heights within half a unit count as one row, where the sign makes
        // the leftmost win, or the rightmost in a mirrored layout.
        if (first == NO_NAVIGATION_POINT || pt.y > first.y + 0.5f ||
            (std::abs(pt.y - first.y) <= 0.5f && pt.x * menuLayout.mirrorSignF < first.x * menuLayout.mirrorSignF))
            first = pt;
    }
    return first;
}

void ContextCareerMedals::tickContents(double time, double dt)
{
    for (MenuButton* tab : difficultyTabs)
        tab->bHidden = state != OVERVIEW;
    // In the overview `shownPage` is -1, which matches no difficulty, so no medal can be reached
    // by the keys.
    for (ChildIterator it(medalView); !it.bDone; it.next())
        if (auto* medal = dynamic_cast<MedalItem*>(it.get<ZeqBase>()))
            medal->navigable = medal->difficulty == shownPage;
    ContextMenu::tickContents(time, dt);
    for (int d = 0; d < 3; ++d) {
        if (!takeButtonClick(difficultyTabs[d])) continue;
        glideTo(float(d - 1) * screenWidth(), PAGE_DISTANCE);
        if (state != PAGE_VIEW) gotoState(PAGE_VIEW, 0.0);
        shownPage = d;
        ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
        bFocusPage = menuNavigationMode == 2 && input;
        if (input) focusFrom = input->pointerPosition;
    }
    if (takeButtonClick(backButton)) {
        // Cleared at once, while `state` stays PAGE_VIEW until the delayed change, so the medals
        // stop being navigable before the tabs return.
        shownPage = -1;
        bFocusPage = false;
        if (state == PAGE_VIEW) {
            glideTo(0.0f, OVERVIEW_DISTANCE);
            // A second BACK during the wait must not start the delay again, or repeated presses
            // would keep the tabs away.
            if (!(stateGoto == OVERVIEW && stateLeft > 0.0)) gotoState(OVERVIEW, TABS_RETURN_SECONDS);
        } else {
            bDone = true;
        }
    }
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (!bFocusPage || !input) return;
    if (menuNavigationMode != 2 || !(input->pointerPosition == focusFrom)) {
        bFocusPage = false;
        return;
    }
    const V3 first = firstMedalPoint();
    // The view is still moving: `bFocusPage` stays set and the next tick tries again.
    if (first == NO_NAVIGATION_POINT) return;
    input->setPointerPosition(first);
    bFocusPage = false;
}
