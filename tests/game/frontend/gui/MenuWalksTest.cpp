// The menu screens by the keys alone, on the real engine and game: the item each screen opens on,
// the walks of the arrow keys through it in the order it reads, the way back and the main action
// within reach of the arrows from every item, Return on the lit item only, Left and Right on a
// slider, and the medals' pages.
#include "tests/game/frontend/gui/MenuWalksFixture.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/object/ObjectRefNode.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/animation/ContextBlender.h"
#include "game/frontend/career/ContextCareerMedals.h"
#include "game/frontend/career/ContextCareerStatistics.h"
#include "game/frontend/career/ContextCareerUnlockables.h"
#include "game/frontend/career/ContextCustomization.h"
#include "game/frontend/career/ContextFlyMission.h"
#include "game/frontend/career/ContextStartGame.h"
#include "game/frontend/career/MedalItem.h"
#include "game/frontend/gui/ContextLanguageSelect.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/MenuSpinner.h"
#include "game/frontend/info/ContextCountrySelect.h"
#include "game/frontend/info/ContextFrameRateTest.h"
#include "game/frontend/info/ContextHelp.h"
#include "game/frontend/info/ContextHighScoreOptions.h"
#include "game/frontend/info/ContextHighScores.h"
#include "game/frontend/info/ContextNetConfig.h"
#include "game/frontend/options/ContextAdvancedOptions.h"
#include "game/frontend/options/ContextControls.h"
#include "game/frontend/options/ContextGameplayOptions.h"
#include "game/frontend/options/ContextGraphicsOptions.h"
#include "game/frontend/options/ContextKeyBindings.h"
#include "game/frontend/options/ContextKeyboardOptions.h"
#include "game/frontend/options/ContextOptions.h"
#include "game/frontend/options/ContextSoundOptions.h"
#include "game/frontend/options/ContextTouchControls.h"
#include "game/frontend/startup/ContextPlayers.h"
#include "game/online/ContextNetManager.h"
#include "game/online/ContextNetworkWizard1.h"
#include "game/session/ProfileData.h"
#include "platform/AudioLibrary.h"
#include "support/GameFixture.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace menu_walks_test
{

// Where each screen opens, and where the arrows take it from there: down its items as they read,
// across the bottom row between the way back and the main action, and back up.
using MenuWalksTest = MenuWalks;

TEST_F(MenuWalksTest, EachScreenOpensOnASensibleItemAndTheArrowsWalkItAsItReads)
{
    struct Step {
        SDL_Scancode key;
        int textId;
    };
    struct Row {
        const char* name;
        std::function<void(ProfileData&)> prepare;
        std::function<ContextMenu*()> make;
        int first;
        std::vector<Step> steps;
    } rows[] = {
        // Without a saved mission "Continue mission" is disabled, and so is "Superstar Hero" while
        // it is locked: the arrows pass over both. NEXT starts a new mission and loses nothing.
        // Right from BACK keeps to the bottom row.
        {"fly mission, nothing saved",
         [](ProfileData& p) {
             p.bSavedWave = p.bSavedPlanet = false;
             p.unlockableOn[0] = 0;
         },
         [] { return new ContextFlyMission(); },
         STR_NEXT,
         {{LEFT, STR_BACK},
          {RIGHT, STR_NEXT},
          {UP, STR_ENUMDIFFICULTY1},
          {UP, STR_ENUMDIFFICULTY0},
          {UP, STR_SOLONEWGAME},
          {UP, STR_SOLONEWGAME},
          {DOWN, STR_ENUMDIFFICULTY0},
          {DOWN, STR_ENUMDIFFICULTY1},
          {DOWN, STR_BACK},
          {RIGHT, STR_NEXT}}},
        {"fly mission, Superstar Hero unlocked",
         [](ProfileData& p) { p.unlockableOn[0] = 1; },
         [] { return new ContextFlyMission(); },
         STR_NEXT,
         {{UP, STR_ENUMDIFFICULTY2}, {UP, STR_ENUMDIFFICULTY1}, {DOWN, STR_ENUMDIFFICULTY2}, {DOWN, STR_BACK}}},
        // Continuing, no difficulty can be chosen: Up from NEXT passes over the whole column.
        {"fly mission, a wave saved",
         [](ProfileData& p) {
             p.bSavedWave = true;
             p.unlockableOn[0] = 0;
         },
         [] { return new ContextFlyMission(); },
         STR_NEXT,
         {{LEFT, STR_BACK},
          {RIGHT, STR_NEXT},
          {UP, STR_SOLONEWGAME},
          {UP, STR_SOLOCONTINUEGAME},
          {DOWN, STR_SOLONEWGAME},
          {DOWN, STR_BACK}}},
        // Down from Sound reaches the row of the network wizard and Help, which Up and Down used to
        // skip for the nearer-looking items straight below and above it; the column goes on
        // through Help, the wizard one Left away.
        {"options",
         {},
         [] { return new ContextOptions(); },
         STR_GAMEPLAY,
         {{DOWN, STR_CONTROLS},
          {DOWN, STR_GRAPHICS},
          {DOWN, STR_SOUND},
          {DOWN, STR_HELP},
          {LEFT, STR_NETWORKWIZARDDOTS},
          {UP, STR_SOUND},
          {DOWN, STR_HELP},
          {DOWN, STR_CHANGELANGUAGE},
          {DOWN, STR_BACK},
          {UP, STR_CHANGELANGUAGE},
          {UP, STR_HELP},
          {LEFT, STR_NETWORKWIZARDDOTS},
          {DOWN, STR_CHANGELANGUAGE}}},
        // With one player Delete is greyed: Left from Done passes over it.
        {"players, one", {}, [] { return new ContextPlayers(); }, STR_DONE, {{LEFT, STR_ADDPLAYER}, {RIGHT, STR_DONE}}},
        // Up from BACK reaches the item nearest above it, not the top of the column.
        {"start-game hub",
         {},
         [] { return new ContextStartGame(); },
         STR_FLYMISSION,
         {{DOWN, STR_CUSTOMIZE},
          {DOWN, STR_UNLOCKABLES},
          {DOWN, STR_MEDALS},
          {DOWN, STR_STATISTICS},
          {DOWN, STR_BACK},
          {UP, STR_STATISTICS}}},
        // DETAIL is one stop; the line below it reads from BACK.
        {"graphics",
         {},
         [] { return new ContextGraphicsOptions(); },
         STR_DETAIL,
         {{DOWN, STR_BACK}, {RIGHT, STR_ADVANCEDOPTIONS}, {LEFT, STR_BACK}, {UP, STR_DETAIL}}},
        {"sound",
         {},
         [] { return new ContextSoundOptions(); },
         STR_SOUNDQUALITY,
         {{DOWN, STR_SOUNDVOLUME},
          {DOWN, STR_MUSICVOLUME},
          {DOWN, STR_INGAMEMUSIC},
          {DOWN, STR_MUTEAUDIO},
          {DOWN, STR_BACK},
          {UP, STR_MUTEAUDIO}}},
        // Both links close the game: it opens on BACK, and Up from there meets the nearer link first;
        // without its document the documentation's link is disabled and Up stays.
        {"help", {}, [] { return withDocument(true); }, STR_BACK, {{UP, STR_ONLINEHELP}, {UP, STR_DOCUMENTATION}}},
        {"help, no document",
         {},
         [] { return withDocument(false); },
         STR_BACK,
         {{UP, STR_ONLINEHELP}, {UP, STR_ONLINEHELP}, {DOWN, STR_BACK}}},
        // The overview's medals are too small to read: the keys stop at the tabs and BACK.
        {"medals",
         {},
         [] { return new ContextCareerMedals(); },
         STR_ENUMDIFFICULTY0,
         {{UP, STR_ENUMDIFFICULTY0},
          {RIGHT, STR_ENUMDIFFICULTY1},
          {RIGHT, STR_ENUMDIFFICULTY2},
          {DOWN, STR_BACK},
          {UP, STR_ENUMDIFFICULTY0}}},
        // A panel's action would spend keys.
        {"unlockables", {}, [] { return new ContextCareerUnlockables(); }, STR_BACK, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.prepare) row.prepare(profile());
        ContextMenu* screen = open(row.make());
        ASSERT_EQ(top(), screen);
        NavigationTarget* first = selected(screen);
        EXPECT_TRUE(captioned(first, row.first)) << "opens on " << nameOf(first);
        int n = 0;
        for (const Step& step : row.steps) {
            press(step.key);
            NavigationTarget* at = selected(screen);
            EXPECT_TRUE(captioned(at, step.textId)) << "step " << ++n << " lands on " << nameOf(at);
        }
        close(screen);
    }
}

// From every item the arrows reach the screen's way back and its main action, unless that action is
// disabled, when they never reach it; and no screen opens on a disabled item.
TEST_F(MenuWalksTest, FromEveryItemTheArrowsReachTheWayBackAndTheMainAction)
{
    struct Row {
        const char* name;
        std::function<ContextMenu*()> make;
        int back;
        int main; // 0: the screen has none
    } rows[] = {
        {"hub", [] { return new ContextStartGame(); }, STR_BACK, 0},
        {"fly mission", [] { return new ContextFlyMission(); }, STR_BACK, STR_NEXT},
        {"customization", [] { return new ContextCustomization(); }, STR_BACK, 0},
        {"unlockables", [] { return new ContextCareerUnlockables(); }, STR_BACK, 0},
        {"medals", [] { return new ContextCareerMedals(); }, STR_BACK, 0},
        {"statistics", [] { return new ContextCareerStatistics(); }, STR_BACK, 0},
        {"options", [] { return new ContextOptions(); }, STR_BACK, 0},
        {"gameplay", [] { return new ContextGameplayOptions(); }, STR_BACK, 0},
        {"controls", [] { return new ContextControls(); }, STR_BACK, 0},
        {"graphics", [] { return new ContextGraphicsOptions(); }, STR_BACK, 0},
        {"advanced", [] { return new ContextAdvancedOptions(); }, STR_BACK, 0},
        {"sound", [] { return new ContextSoundOptions(); }, STR_BACK, 0},
        {"player controls", [] { return new ContextKeyBindings(1); }, STR_BACK, 0},
        {"keyboard", [] { return new ContextKeyboardOptions(); }, STR_BACK, 0},
        {"touch", [] { return new ContextTouchControls(); }, STR_BACK, 0},
        {"help", [] { return new ContextHelp(); }, STR_BACK, 0},
        {"hall of fame", [] { return new ContextHighScores(); }, STR_OK, 0},
        {"high-score options", [] { return new ContextHighScoreOptions(); }, STR_OK, 0},
        {"players", [] { return new ContextPlayers(); }, STR_DONE, 0},
        {"country, none chosen",
         [] {
             global->configuration.location = V3(0.0f, 0.0f, -1.0f);
             return new ContextCountrySelect();
         },
         STR_CANCEL, STR_FINISH},
        {"country, a place chosen",
         [] {
             global->configuration.location = V3(1.0f, 0.0f, 0.0f);
             return new ContextCountrySelect();
         },
         STR_CANCEL, STR_FINISH},
        {"network settings", [] { return new ContextNetConfig(); }, STR_CANCEL, STR_NEXT},
        {"frame-rate test", [] { return new ContextFrameRateTest(); }, STR_CANCEL, STR_NEXT},
        {"network wizard", [] { return new ContextNetworkWizard1(); }, STR_CANCEL, STR_NEXT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ContextMenu* screen = open(row.make());
        ASSERT_EQ(top(), screen);
        NavigationTarget* first = selected(screen);
        ASSERT_NE(first, nullptr) << "opens on an item";
        EXPECT_FALSE(first->isDisabled()) << "opens on " << nameOf(first);
        const std::vector<V3> stops = keyStops(*screen);
        for (const V3& start : stops) {
            // Every stop the arrows reach from here.
            std::vector<V3> reached{start};
            for (size_t i = 0; i < reached.size(); ++i)
                for (int direction :
                     {ContextMenu::NAV_UP, ContextMenu::NAV_DOWN, ContextMenu::NAV_LEFT, ContextMenu::NAV_RIGHT}) {
                    const V3 next = screen->arrowDestination(reached[i], direction);
                    if (std::find(reached.begin(), reached.end(), next) == reached.end()) reached.push_back(next);
                }
            for (int wanted : {row.back, row.main}) {
                if (wanted == 0) continue;
                const bool bEnabled = !isDisabled(*screen, wanted);
                // A disabled item that the pointer was left on is not one that the arrows reached.
                const bool bFound = std::any_of(reached.begin(), reached.end(), [&](const V3& p) {
                    return captioned(screen->selectedTarget(p), wanted) && (bEnabled || !(p == start));
                });
                EXPECT_EQ(bFound, bEnabled) << wideToUtf8(menuText(wanted)) << (bEnabled ? "" : ", disabled,")
                                            << " from " << nameOf(screen->selectedTarget(start));
            }
        }
        close(screen);
    }
}

// The player means ADVANCED OPTIONS and presses Return: only the lit item answers. The page used to
// open on DETAIL's left arrow, and Right from BACK led there, so that Return turned High into Low.
TEST_F(MenuWalksTest, ReturnOnAdvancedOptionsLeavesDetailAsItWas)
{
    struct Row {
        const char* name;
        std::vector<SDL_Scancode> keys;
        bool bAdvancedOpens;
    } rows[] = {
        {"return at once", {}, false},
        {"down, right, return", {DOWN, RIGHT}, true},
        {"right, down, right, return", {RIGHT, DOWN, RIGHT}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        game->configuration.detail = 1;
        ContextMenu* page = open(new ContextGraphicsOptions());
        for (SDL_Scancode key : row.keys)
            press(key);
        confirm();
        EXPECT_EQ(game->configuration.detail, 1) << "still High";
        EXPECT_EQ(dynamic_cast<ContextAdvancedOptions*>(top()) != nullptr, row.bAdvancedOpens);
        if (top() != page) close(static_cast<ContextMenu*>(top()));
        close(page);
    }
}

// Left and Right on a selected slider move its value, hold the selection on it at either end, and
// are heard at once; Up and Down still leave it, and Return does not change it.
TEST_F(MenuWalksTest, LeftAndRightMoveASelectedSlider)
{
    GameConfiguration& c = game->configuration;
    c.soundVolume = 2;
    auto* page = open(new ContextSoundOptions());
    press(DOWN);
    ASSERT_TRUE(captioned(selected(page), STR_SOUNDVOLUME));
    struct Step {
        SDL_Scancode key;
        int volume;
    } steps[] = {
        {LEFT, 1}, {LEFT, 0}, {LEFT, 0}, {SDL_SCANCODE_RETURN, 0}, {RIGHT, 1}, {RIGHT, 2}, {RIGHT, 3},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(++n);
        press(step.key);
        EXPECT_EQ(c.soundVolume, step.volume);
        EXPECT_EQ(top(), page) << "the page stays";
        EXPECT_TRUE(captioned(selected(page), STR_SOUNDVOLUME)) << "lands on " << nameOf(selected(page));
    }
    c.soundVolume = ContextSoundOptions::VOLUME_MAX - 1;
    press(RIGHT);
    press(RIGHT);
    EXPECT_EQ(c.soundVolume, ContextSoundOptions::VOLUME_MAX);
    EXPECT_TRUE(captioned(selected(page), STR_SOUNDVOLUME));
    // The volume the mixer plays at follows the bar.
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), 10000u);
    press(DOWN);
    EXPECT_TRUE(captioned(selected(page), STR_MUSICVOLUME));
    press(UP);
    press(UP);
    EXPECT_TRUE(captioned(selected(page), STR_SOUNDQUALITY));
    close(page);
}

// A disabled slider is passed over like any other item: the arrows move the selection on.
TEST_F(MenuWalksTest, ADisabledSliderLetsLeftAndRightMoveOn)
{
    // Outlives the screen, whenever the screen manager deletes it.
    static int value;
    value = 3;
    auto* screen = new ContextMenu();
    screen->bDeleteWhenDone = true;
    auto* slider = new MenuSpinner(V3(0, 0, 0), &value, 0, 9, 1, u"Slider", u"");
    auto* beside = new MenuButton(V3(300, 0, 0), u"Beside", u"");
    screen->addItem(slider);
    screen->addItem(beside);
    screen->setSafeItem(slider);
    open(screen);
    ASSERT_EQ(selected(screen), slider);
    press(RIGHT);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(selected(screen), slider);
    slider->disabled = true;
    press(RIGHT);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(selected(screen), beside);
    close(screen);
}

// Fly Mission without a saved game, by the keys: Return starts the new mission at once.
TEST_F(MenuWalksTest, ReturnOnFlyMissionStartsANewMissionAtOnce)
{
    profile().bSavedWave = profile().bSavedPlanet = false;
    auto* fly = open(new ContextFlyMission());
    confirm();
    auto* net = dynamic_cast<ContextNetManager*>(top());
    ASSERT_NE(net, nullptr);
    EXPECT_TRUE(fly->bDone);
    EXPECT_EQ(fly->selection, ContextFlyMission::NEW_MISSION);
    net->bDone = true;
    frames(2);
}

// The medals' pages by the keys: a tab opens its page, whose first medal is then selected with its
// name and description shown; the arrows walk that page's medals and BACK, and BACK glides out.
TEST_F(MenuWalksTest, TheMedalsPagesOpenByTheKeys)
{
    auto* screen = open(new ContextCareerMedals());
    frames(80); // the overview's glide
    ASSERT_TRUE(captioned(selected(screen), STR_ENUMDIFFICULTY0));
    press(RIGHT);
    confirm();
    EXPECT_EQ(screen->shownPage, 1);
    // The glide in; then the selected medal grows to full size.
    for (int i = 0; i < 300 && !dynamic_cast<MedalItem*>(selected(screen)); ++i)
        frame();
    frames(30);
    auto* medal = dynamic_cast<MedalItem*>(selected(screen));
    ASSERT_NE(medal, nullptr) << nameOf(selected(screen));
    EXPECT_EQ(medal->difficulty, 1);
    Context* saved = zeq->currentContext;
    zeq->currentContext = screen->medalView;
    EXPECT_TRUE(medal->showsTexts());
    zeq->currentContext = saved;
    // The first as a reader meets them: nothing of the page stands above it or before it in its row.
    for (ChildIterator it(screen->medalView); !it.bDone; it.next())
        if (auto* other = dynamic_cast<MedalItem*>(it.get<ZeqBase>()); other && other->difficulty == 1) {
            EXPECT_LE(other->position.y, medal->position.y + 0.5f);
            if (other->position.y > medal->position.y - 0.5f) {
                EXPECT_GE(other->position.x, medal->position.x);
            }
        }
    std::set<MedalItem*> walked{medal};
    for (SDL_Scancode key : {RIGHT, RIGHT, DOWN, LEFT, DOWN}) {
        press(key);
        auto* at = dynamic_cast<MedalItem*>(selected(screen));
        ASSERT_NE(at, nullptr) << nameOf(selected(screen)) << " after " << walked.size();
        EXPECT_EQ(at->difficulty, 1);
        walked.insert(at);
    }
    EXPECT_EQ(walked.size(), 6u);
    for (int i = 0; i < 6 && !captioned(selected(screen), STR_BACK); ++i)
        press(DOWN);
    ASSERT_TRUE(captioned(selected(screen), STR_BACK));
    confirm();
    EXPECT_EQ(screen->shownPage, -1);
    EXPECT_FALSE(screen->bDone) << "BACK glides out first";
    frames(100);
    press(UP);
    EXPECT_TRUE(captioned(selected(screen), STR_ENUMDIFFICULTY0)) << nameOf(selected(screen));
    close(screen);
}

} // namespace menu_walks_test
