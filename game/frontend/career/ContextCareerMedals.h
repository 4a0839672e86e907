// The medals the current profile has earned: three pages of 13 medals, one page per difficulty, side
// by side in a view of their own. The overview shows all three from afar with a tab per difficulty;
// a tab glides the view in to its page, and BACK glides out again (the tabs return a second later)
// or, in the overview, closes the screen. The keys stop at the tabs and BACK in the overview, and
// at the medals of the page in view and BACK there; a page opened by the keys selects its first
// medal once the view has arrived.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class ContextBlender;
class MenuButton;
class TextLabel;

class ContextCareerMedals : public ContextMenu
{
public:
    enum State { OVERVIEW = 1, PAGE_VIEW = 2 };

    struct MedalPlace {
        float x, y;
    };
    // By medal, on its page before the page's squeeze in y.
    static const MedalPlace MEDAL_PLACES[13];
    // The order the medals are made in on each page.
    static const int MEDAL_ORDER[13];

    // Camera distances in screen widths: all three pages, and one page.
    static constexpr float OVERVIEW_DISTANCE = 1.5f;
    static constexpr float PAGE_DISTANCE = 0.5f;
    static constexpr double TABS_RETURN_SECONDS = 1.0;
    // The title fits within this share of the screen width.
    static constexpr float TITLE_WIDTH_SHARE = 0.35f;
    static constexpr float TAB_SPREAD = 0.66f;
    static constexpr float BACK_INSET = 80.0f;
    static constexpr int BACK_WIDTH = 160;

    ContextCareerMedals();

    void tickContents(double time, double dt) override;

    ContextBlender* medalView = nullptr;
    MenuButton* difficultyTabs[3] = {};
    MenuButton* backButton = nullptr;
    TextLabel* title = nullptr;
    // The difficulty whose page is in view or gliding in; -1 in the overview or on the way there.
    int shownPage = -1;
    // A page opened by the keys: its first medal is selected once the view stands still, unless
    // the selection has left `focusFrom` meanwhile.
    bool bFocusPage = false;
    V3 focusFrom;

private:
    void glideTo(float x, float distance);
    // Where the page in view wants the keys to start: its first medal as a reader meets them, or
    // NO_NAVIGATION_POINT while the view still moves.
    V3 firstMedalPoint();
};
