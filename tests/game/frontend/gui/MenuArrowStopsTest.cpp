// Every menu screen walked by the arrow keys, on the real engine and game, from each of its items in
// all four directions: the items that the arrows light, the rows that Up and Down go to, and the
// items that the arrows reach from the one the screen opens on.
#include "tests/game/frontend/gui/MenuWalksFixture.h"

#include "engine/language/LanguageStringId.h"
#include "game/frontend/career/ContextCareerMedals.h"
#include "game/frontend/career/ContextCareerStatistics.h"
#include "game/frontend/career/ContextCareerUnlockables.h"
#include "game/frontend/career/ContextCustomization.h"
#include "game/frontend/career/ContextFlyMission.h"
#include "game/frontend/career/ContextStartGame.h"
#include "game/frontend/gui/ContextLanguageSelect.h"
#include "game/frontend/gui/ContextPopup.h"
#include "game/frontend/info/ContextCountrySelect.h"
#include "game/frontend/info/ContextCredits.h"
#include "game/frontend/info/ContextFrameRateTest.h"
#include "game/frontend/info/ContextHighScoreOptions.h"
#include "game/frontend/info/ContextHighScores.h"
#include "game/frontend/info/ContextNetConfig.h"
#include "game/frontend/ingame/ContextPauseMenu.h"
#include "game/frontend/options/ContextAdvancedOptions.h"
#include "game/frontend/options/ContextControls.h"
#include "game/frontend/options/ContextGameplayOptions.h"
#include "game/frontend/options/ContextGraphicsOptions.h"
#include "game/frontend/options/ContextKeyBindings.h"
#include "game/frontend/options/ContextKeyboardOptions.h"
#include "game/frontend/options/ContextOptions.h"
#include "game/frontend/options/ContextSoundOptions.h"
#include "game/frontend/options/ContextTouchControls.h"
#include "game/frontend/startup/ContextBetaNotice.h"
#include "game/frontend/startup/ContextFileNotice.h"
#include "game/frontend/startup/ContextPlayerName.h"
#include "game/frontend/startup/ContextPlayers.h"
#include "game/online/ContextNetworkWizard1.h"

#include <functional>

namespace menu_walks_test
{

// Every screen walked by the arrows from each of its items and from where the pointer stands when
// it opens: no arrow lights a disabled, hidden or unstoppable item; from the item a screen opens on
// the arrows reach every item; and from every item Up and Down go to the next row, so that they
// alone reach every row.
using MenuArrowStopsTest = MenuWalks;

TEST_F(MenuArrowStopsTest, NoArrowLightsADisabledOrHiddenItemAndUpAndDownReachEveryRow)
{
    // Items of one line point a few pixels apart (items of different heights); rows stand 30 or
    // more apart.
    constexpr float ROW_TOLERANCE = 15.0f;
    static int popupResult;
    struct Row {
        const char* name;
        std::function<void()> prepare;
        // Null: the main menu, already on top.
        std::function<ContextMenu*()> make;
        // What brings the open screen to the state that is walked.
        std::function<void(ContextMenu*)> then = {};
    } rows[] = {
        {"main menu", {}, {}},
        {"start-game hub", {}, [] { return new ContextStartGame(); }},
        {"fly mission, nothing saved, nothing unlocked",
         [this] {
             profile().bSavedWave = profile().bSavedPlanet = false;
             profile().unlockableOn[0] = 0;
         },
         [] { return new ContextFlyMission(); }},
        {"fly mission, Superstar Hero unlocked", [this] { profile().unlockableOn[0] = 1; },
         [] { return new ContextFlyMission(); }},
        {"fly mission, a wave saved",
         [this] {
             profile().bSavedWave = true;
             profile().unlockableOn[0] = 0;
         },
         [] { return new ContextFlyMission(); }},
        {"customization", {}, [] { return new ContextCustomization(); }},
        {"unlockables", {}, [] { return new ContextCareerUnlockables(); }},
        {"medals' overview", {}, [] { return new ContextCareerMedals(); }},
        {"a medals' page",
         {},
         [] { return new ContextCareerMedals(); },
         [this](ContextMenu* screen) {
             frames(80);
             press(RIGHT);
             confirm();
             for (int i = 0; i < 300 && !dynamic_cast<MedalItem*>(selected(screen)); ++i)
                 frame();
             frames(30);
         }},
        {"statistics", {}, [] { return new ContextCareerStatistics(); }},
        {"options", {}, [] { return new ContextOptions(); }},
        {"gameplay", {}, [] { return new ContextGameplayOptions(); }},
        {"controls", {}, [] { return new ContextControls(); }},
        {"graphics", {}, [] { return new ContextGraphicsOptions(); }},
        {"advanced, in a window", [this] { game->configuration.bFullScreen = false; },
         [] { return new ContextAdvancedOptions(); }},
        {"sound", {}, [] { return new ContextSoundOptions(); }},
        {"player controls", {}, [] { return new ContextKeyBindings(1); }},
        {"player 2 controls", {}, [] { return new ContextKeyBindings(2); }},
        {"keyboard", {}, [] { return new ContextKeyboardOptions(); }},
        {"touch", {}, [] { return new ContextTouchControls(); }},
        {"help", {}, [] { return withDocument(true); }},
        {"help, no document", {}, [] { return withDocument(false); }},
        {"hall of fame", {}, [] { return new ContextHighScores(); }},
        {"high-score options", {}, [] { return new ContextHighScoreOptions(); }},
        {"credits", {}, [] { return new ContextCredits(); }},
        {"players, one", {}, [] { return new ContextPlayers(); }},
        {"name entry, nothing typed", {}, [] { return new ContextPlayerName(true); }},
        {"country, none chosen", [this] { game->configuration.location = V3(0.0f, 0.0f, -1.0f); },
         [] { return new ContextCountrySelect(); }},
        {"network settings", {}, [] { return new ContextNetConfig(); }},
        {"frame-rate test", {}, [] { return new ContextFrameRateTest(); }},
        {"network wizard", {}, [] { return new ContextNetworkWizard1(); }},
        {"language", {}, [] { return new ContextLanguageSelect(0); }},
        {"beta notice", {}, [] { return new ContextBetaNotice(); }},
        {"file notice", {}, [] { return new ContextFileNotice({u"A saved game could not be read."}); }},
        {"question",
         {},
         [] {
             auto* popup = new ContextPopup();
             popup->text = u"Delete everything?";
             popup->okCaption = menuText(STR_YES);
             popup->cancelCaption = menuText(STR_NO);
             popup->result = &popupResult;
             popup->buildLayout();
             return popup;
         }},
        {"pause menu", {}, [] { return new ContextPauseMenu(); }},
        // Last, as the players stay: several rows of players, 30 apart, above the buttons.
        {"players, three",
         [this] {
             game->profiles.addProfile(u"Ann");
             game->profiles.addProfile(u"Bob");
         },
         [] { return new ContextPlayers(); }},
    };
    const int directions[] = {ContextMenu::NAV_UP, ContextMenu::NAV_DOWN, ContextMenu::NAV_LEFT,
                              ContextMenu::NAV_RIGHT};
    const char* const directionNames[] = {"Up", "Down", "Left", "Right"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.prepare) row.prepare();
        ContextMenu* screen = row.make ? open(row.make()) : static_cast<ContextMenu*>(top());
        ASSERT_EQ(top(), screen);
        if (row.then) row.then(screen);
        const std::vector<V3> stops = keyStops(*screen, true);
        auto isStop = [&](const V3& p) { return std::find(stops.begin(), stops.end(), p) != stops.end(); };
        // Every move from every item, and from where the pointer stands.
        std::vector<V3> starts = stops;
        const V3 pointer = input()->pointerPosition;
        if (!isStop(pointer)) starts.push_back(pointer);
        for (const V3& from : starts)
            for (int d = 0; d < 4; ++d) {
                const V3 to = screen->arrowDestination(from, directions[d]);
                EXPECT_TRUE(to == from || isStop(to)) << directionNames[d] << " from " << describeAt(*screen, from)
                                                      << " lights " << describeAt(*screen, to);
            }
        if (stops.empty()) {
            closeScreen(screen);
            continue;
        }
        // Every item from the one the screen stands on, by all four arrows.
        const V3 first = isStop(pointer) ? pointer : screen->firstSelection(true);
        ASSERT_TRUE(isStop(first)) << "opens on " << describeAt(*screen, first);
        const std::vector<V3> reached =
            walk(*screen, first,
                 {ContextMenu::NAV_UP, ContextMenu::NAV_DOWN, ContextMenu::NAV_LEFT, ContextMenu::NAV_RIGHT});
        for (const V3& stop : stops)
            EXPECT_TRUE(std::find(reached.begin(), reached.end(), stop) != reached.end())
                << describeAt(*screen, stop) << " from " << describeAt(*screen, first);
        // The rows, top down: a row's first point and the points less than ROW_TOLERANCE below it.
        std::vector<float> heights;
        for (const V3& stop : stops)
            heights.push_back(stop.y);
        std::sort(heights.begin(), heights.end(), std::greater<float>());
        std::vector<float> rowTops;
        for (float y : heights)
            if (rowTops.empty() || rowTops.back() - y >= ROW_TOLERANCE) rowTops.push_back(y);
        auto rowOf = [&](const V3& p) {
            int r = 0;
            while (r + 1 < int(rowTops.size()) && rowTops[r + 1] >= p.y)
                ++r;
            return r;
        };
        // Up and Down go to the next row, and stay in the first and the last.
        for (const V3& from : stops) {
            const int here = rowOf(from);
            const V3 up = screen->arrowDestination(from, ContextMenu::NAV_UP);
            const V3 down = screen->arrowDestination(from, ContextMenu::NAV_DOWN);
            if (here > 0)
                EXPECT_EQ(rowOf(up), here - 1)
                    << "Up from " << describeAt(*screen, from) << " lights " << describeAt(*screen, up);
            else
                EXPECT_EQ(up, from) << "Up from " << describeAt(*screen, from);
            if (here + 1 < int(rowTops.size()))
                EXPECT_EQ(rowOf(down), here + 1)
                    << "Down from " << describeAt(*screen, from) << " lights " << describeAt(*screen, down);
            else
                EXPECT_EQ(down, from) << "Down from " << describeAt(*screen, from);
        }
        closeScreen(screen);
    }
}

} // namespace menu_walks_test
