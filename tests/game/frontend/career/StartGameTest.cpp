// The start-game hub and the mission start on the real engine and game: which buttons can be
// pressed, the continue choice and its hints by the profile's saved games (legible on the screen,
// large enough to read at a glance at 1024 x 768 pixels), the difficulties
// that a choice and the unlockable allow, and what NEXT does to the saved games before the solo game starts.
#include "game/frontend/career/ContextCareerMedals.h"
#include "game/frontend/career/ContextCareerStatistics.h"
#include "game/frontend/career/ContextCareerUnlockables.h"
#include "game/frontend/career/ContextCustomization.h"
#include "game/frontend/career/ContextFlyMission.h"
#include "game/frontend/career/ContextStartGame.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRole.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/MenuRadioButton.h"
#include "game/frontend/startup/ContextFileNotice.h"
#include "game/online/ContextNetManager.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/session/GameController.h"
#include "game/session/ProfileData.h"
#include "support/GameFixture.h"
#include "support/TestSupport.h"
#include "support/TextContrast.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace start_game_test
{

// The tests click and key their way through the menus, from the main menu to the hub to the
// mission screen, and read the public fields of whatever screen is then on top. Profile flags or
// saved games are set before the mission screen is built, since its choices are settled at
// construction. The helpers hand back null when an unexpected screen is on top, so the tests
// assert the pointer before using it. Presses act on the top screen, so each one needs its own
// screen there first.
class StartGameTest : public testsupport::GameFixture
{
protected:
    // The base class has to start the game before there is a main menu to reach. A failed
    // assertion here keeps the test body from running, so the tests use menu without checking it.
    void SetUp() override
    {
        GameFixture::SetUp();
        toMainMenu();
        menu = mainMenu();
        ASSERT_NE(menu, nullptr);
    }
    ContextMainMenu* mainMenu() const { return dynamic_cast<ContextMainMenu*>(top()); }
    ProfileData& profile() { return game->profiles.getCurrentProfile(); }
    // A press on an item of the top screen.
    void press(MenuItem* item)
    {
        // The cast only proves that a menu is on top. When it fails, the assertion leaves this
        // helper without a click, but the calling test goes on and meets the unchanged top screen.
        auto* screen = dynamic_cast<ContextMenu*>(top());
        ASSERT_NE(screen, nullptr);
        pointAt(item->getNavigationPoint(0));
        // The pointer's move gets a frame of its own, so the click comes with the pointer already
        // over the item.
        frame();
        click();
    }
    ContextStartGame* openHub()
    {
        // Works only with the main menu on top, because the start button belongs to it.
        press(menu->startButton);
        return dynamic_cast<ContextStartGame*>(top());
    }
    ContextFlyMission* openFlyMission()
    {
        ContextStartGame* hub = openHub();
        if (!hub) return nullptr;
        press(hub->flyMissionButton);
        return dynamic_cast<ContextFlyMission*>(top());
    }
    // For each hint under the mission choices, without a saved game (the new mission's) and with
    // one (the continue hint as well): the mission screen drawn with and without the hint, and
    // back to the main menu after each.
    void forEachMissionHint(const std::function<void(TextLabel&, const CapturedImage&, const CapturedImage&,
                                                     const testsupport::TextMeasure&)>& check)
    {
        for (bool bSaved : {false, true}) {
            SCOPED_TRACE(bSaved ? "saved" : "none saved");
            // Set before the screen opens, as the choices are made when it is built. The planet
            // flag is left alone: were it set, the first pass would have a continue hint that is
            // never measured.
            profile().bSavedWave = bSaved;
            ContextFlyMission* fly = openFlyMission();
            ASSERT_NE(fly, nullptr);
            // A hint is measured from two pictures that should differ in nothing else, so the
            // screen gets thirty frames to settle before the first one.
            frames(30);
            std::vector<TextLabel*> hints{fly->newMissionHint};
            if (bSaved) hints.push_back(fly->continueHint);
            for (TextLabel* hint : hints) {
                ASSERT_NE(hint, nullptr);
                SCOPED_TRACE(N(hint->text));
                const auto with = drawnFrame();
                hint->bHidden = true;
                const auto without = drawnFrame();
                // Shown again before the next hint's turn, so that this one is in both of the next
                // pictures and cancels out.
                hint->bHidden = false;
                const testsupport::TextMeasure measure = testsupport::measureText(*with, *without);
                // A hint that draws nothing would leave no pixels to judge, so it fails here and
                // not in the check.
                ASSERT_GT(measure.pixels, 0u);
                check(*hint, *with, *without, measure);
            }
            // The first Escape leaves the mission screen for the hub, the second the hub for the
            // main menu, where the next pass has to begin.
            tap(SDL_SCANCODE_ESCAPE);
            frame();
            tap(SDL_SCANCODE_ESCAPE);
            frame();
            ASSERT_EQ(top(), menu);
        }
    }
    std::vector<UString> labels(ZeqBase& screen)
    {
        // Texts are kept in child order and other children are skipped. The tests compare the
        // whole list, so an added, missing or reordered label fails them.
        std::vector<UString> out;
        for (ChildIterator it(&screen); !it.bDone; it.next())
            if (auto* label = dynamic_cast<TextLabel*>(it.get<ZeqBase>())) out.push_back(label->text);
        return out;
    }

    ContextMainMenu* menu = nullptr;
};

// Saves a game of that kind for the current profile: the controller's part, then a record's, and
// when asked a byte that no reader takes.
void saveGame(int32_t kind, bool bByteLeftOver = false)
{
    // Both parts go into one packet in a fixed order, controller first and record second, and both
    // are written for the same kind of save.
    ObjectPacket packet;
    GameController gc;
    gc.serializeSaveState(kind, packet);
    PlayerInfo record;
    PlayerObject ship;
    // The ship is set up with its record and put into the record's slot before the record is
    // written, so the record does not go out without a ship.
    ship.local_setup(&record);
    record.ship.set(&ship);
    record.serializeSaveState(kind, packet);
    if (bByteLeftOver) {
        // Written after everything else, so the objects before it are intact and only the leftover
        // shows that the packet does not read to its end.
        int32_t stray = 1;
        packet.doVarInt(stray);
    }
    ASSERT_TRUE(global->profiles.getCurrentProfile().saveSavegamePacket(kind, packet));
}

TEST_F(StartGameTest, TheHubOpensEachCareerScreenAboveItselfAndEscapeGoesBack)
{
    ContextStartGame* hub = openHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(labels(*hub), std::vector<UString>{menuText(STR_STARTGAME)});
    EXPECT_FLOAT_EQ(hub->flyMissionButton->position.y, 100.0f);
    EXPECT_FLOAT_EQ(hub->customizeButton->position.y, 0.0f);
    EXPECT_FLOAT_EQ(hub->statisticsButton->position.y, -150.0f);
    struct Row {
        MenuButton* button;
        // The lambdas capture nothing, so they convert to plain function pointers and each row can
        // carry its own type check.
        bool (*opened)(Context*);
    } rows[] = {
        {hub->customizeButton, [](Context* c) { return dynamic_cast<ContextCustomization*>(c) != nullptr; }},
        {hub->unlockablesButton, [](Context* c) { return dynamic_cast<ContextCareerUnlockables*>(c) != nullptr; }},
        {hub->medalsButton, [](Context* c) { return dynamic_cast<ContextCareerMedals*>(c) != nullptr; }},
        {hub->statisticsButton, [](Context* c) { return dynamic_cast<ContextCareerStatistics*>(c) != nullptr; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(N(row.button->caption));
        EXPECT_FALSE(row.button->disabled);
        press(row.button);
        EXPECT_TRUE(row.opened(top()));
        tap(SDL_SCANCODE_ESCAPE);
        frame();
        // Compares with the first pointer: the same hub must return, since the rows still hold its
        // buttons.
        EXPECT_EQ(top(), hub);
    }
    // Escape goes back to the main menu.
    tap(SDL_SCANCODE_ESCAPE);
    frame();
    EXPECT_EQ(top(), menu);
}

TEST_F(StartGameTest, WithoutASavedGameOnlyANewMissionCanBeChosen)
{
    // Either saved game alone enables the continue choice, so both flags have to be off.
    profile().bSavedWave = profile().bSavedPlanet = false;
    ContextFlyMission* fly = openFlyMission();
    ASSERT_NE(fly, nullptr);
    EXPECT_TRUE(fly->continueButton->disabled);
    EXPECT_EQ(fly->continueButton->disabledHint, u"You don't have a saved mission yet.");
    EXPECT_EQ(fly->selection, ContextFlyMission::NEW_MISSION);
    EXPECT_EQ(fly->continueHint, nullptr);
    EXPECT_EQ(fly->newMissionHint->text, u"Select mission difficulty:");
    EXPECT_EQ(labels(*fly), (std::vector<UString>{menuText(STR_FLYMISSIONTITLE), u"Select mission difficulty:"}));
}

TEST_F(StartGameTest, TheContinueHintFollowsTheSavedGamesTheWaveSaveFirst)
{
    struct Row {
        bool bWave, bPlanet;
        const char16_t* hint;
    } rows[] = {
        {false, true, u"Start at last visited star system."},
        {true, false, u"Continue your game from where you left off."},
        {true, true, u"Continue your game from where you left off."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(N(row.hint));
        profile().bSavedWave = row.bWave;
        profile().bSavedPlanet = row.bPlanet;
        // Built directly and never shown: no frame runs, so the hints and the selection checked
        // below come from the constructor.
        ContextFlyMission fly;
        EXPECT_FALSE(fly.continueButton->disabled);
        EXPECT_EQ(fly.selection, ContextFlyMission::CONTINUE_MISSION);
        ASSERT_NE(fly.continueHint, nullptr);
        EXPECT_EQ(fly.continueHint->text, UString(row.hint));
        // With any saved game the new mission's hint is a different text from the "Select mission
        // difficulty:" shown when there is none.
        EXPECT_EQ(fly.newMissionHint->text, menuText(STR_SOLONEWGAMEHINT1));
    }
}

TEST_F(StartGameTest, TheMissionHintsStandOutFromTheScreen)
{
    // A failure names the hint and the saved state through the traces that forEachMissionHint
    // keeps open during this call.
    forEachMissionHint([](TextLabel&, const CapturedImage&, const CapturedImage&, const testsupport::TextMeasure& m) {
        EXPECT_GE(m.ratio, 4.5);
    });
}

// On a full screen of 1024 x 768 pixels, as players judge it, the hints under the choices read at a
// glance: their capitals stand 11 pixels high or more.
class StartGameFullScreen : public StartGameTest
{
protected:
    std::string settings() const override { return fullScreen1024x768(); }
};

TEST_F(StartGameFullScreen, TheMissionHintsCapitalsStandElevenPixelsHigh)
{
    ZeqGraphics* g = zeq->pZeqGraphics;
    // The limit of 11 pixels means something only at this size, so the test stops if the game came
    // up with another.
    ASSERT_EQ(g->backBufferWidth, 1024);
    ASSERT_EQ(g->backBufferHeight, 768);
    // Turns logical units into device pixels; a viewport 720 pixels high over 480 units, for
    // example, would give 1.5.
    const double pixelsPerUnit = double(g->viewportHeight) / double(g->screenHeight);
    forEachMissionHint([&](TextLabel& hint, const CapturedImage& with, const CapturedImage& without,
                           const testsupport::TextMeasure& text) {
        // The first letter's width, scaled as the label is and turned into pixels, tells the
        // measurement how wide that letter is. A width of 10 at scale 1 and 1.5 pixels per unit
        // gives 15; fractions are cut off.
        const float letter = hint.pFont->measureText(false, nullptr, 0, hint.text.substr(0, 1)).width;
        const int letterPixels = int(double(letter * hint.scale.x) * pixelsPerUnit);
        EXPECT_GE(testsupport::firstLetterHeight(with, without, text, letterPixels), 11);
    });
}

TEST_F(StartGameTest, DifficultiesFollowTheChoiceAndTheUnlockable)
{
    // Needed for the rows that continue a mission. Those rows disable all three difficulties,
    // whatever the unlockable says.
    profile().bSavedWave = true;
    struct Row {
        int selection;
        int unlockable;
        int storedDifficulty;
        bool disabled[3];
        int difficultyAfter;
    } rows[] = {
        {ContextFlyMission::CONTINUE_MISSION, 1, 2, {true, true, true}, 2},
        {ContextFlyMission::NEW_MISSION, 1, 2, {false, false, false}, 2},
        {ContextFlyMission::NEW_MISSION, 0, 2, {false, false, true}, 1},
        {ContextFlyMission::CONTINUE_MISSION, 0, 2, {true, true, true}, 1},
        {ContextFlyMission::NEW_MISSION, 0, 0, {false, false, true}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.selection << " " << row.unlockable << " " << row.storedDifficulty);
        profile().unlockableOn[0] = row.unlockable;
        profile().difficulty = row.storedDifficulty;
        auto* fly = new ContextFlyMission();
        // Set before the first tick, which then applies the choice and lowers a locked difficulty:
        // with the unlockable at 0 a stored 2 becomes 1, while a stored 0 stays 0.
        fly->selection = row.selection;
        game->contextManager->addChildContext(fly);
        frame();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(fly->difficultyButtons[i]->disabled, row.disabled[i]) << i;
        EXPECT_EQ(profile().difficulty, row.difficultyAfter) << "on the first tick";
        // Holds in every row, so the locked text is there even while the third button is enabled.
        EXPECT_EQ(fly->difficultyButtons[2]->disabledHint, menuText(STR_FEATURELOCKED));
        // The screen must be gone before the next row adds its own, and the main menu must be on
        // top again for openHub below.
        fly->bDone = true;
        frame();
    }
    // The hub lowers a locked difficulty too.
    profile().unlockableOn[0] = 0;
    // The rows left lower values behind, so 2 is stored afresh; the mission screen is not opened,
    // which leaves the hub to lower it.
    profile().difficulty = 2;
    ASSERT_NE(openHub(), nullptr);
    EXPECT_EQ(profile().difficulty, 1);
}

TEST_F(StartGameTest, NextWithANewMissionForgetsBothSavedGamesAndStartsASoloGameAboveTheHub)
{
    // Only the flags are set, no files are written; they make the screen start on the continue
    // choice, so the press below really changes something.
    profile().bSavedWave = profile().bSavedPlanet = true;
    ContextFlyMission* fly = openFlyMission();
    ASSERT_NE(fly, nullptr);
    MenuRadioButton* newMission = nullptr;
    // Found by both target and value, because a radio button for the other choice may share the
    // same target.
    for (ChildIterator it(fly); !it.bDone; it.next())
        if (auto* radio = dynamic_cast<MenuRadioButton*>(it.get<ZeqBase>()))
            if (radio->target == &fly->selection && radio->value == ContextFlyMission::NEW_MISSION) newMission = radio;
    ASSERT_NE(newMission, nullptr);
    press(newMission);
    EXPECT_EQ(fly->selection, ContextFlyMission::NEW_MISSION);
    EXPECT_TRUE(profile().bSavedWave) << "not before NEXT";
    press(fly->nextButton);
    EXPECT_FALSE(profile().bSavedWave);
    EXPECT_FALSE(profile().bSavedPlanet);
    auto* net = dynamic_cast<ContextNetManager*>(top());
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->gameType, NetRole::GAME_LOCAL);
    // The finished mission start leaves as soon as nothing covers it: when the game ends, the hub
    // is the top screen again.
    net->bDone = true;
    frame();
    EXPECT_NE(dynamic_cast<ContextStartGame*>(top()), nullptr);
}

TEST_F(StartGameTest, NextWithContinueResumesTheWaveSave)
{
    // Both kinds are saved, so the test also shows that the wave save is the one taken.
    saveGame(SAVEGAME_PLANET);
    saveGame(SAVEGAME_WAVE);
    ASSERT_TRUE(profile().bSavedWave && profile().bSavedPlanet);
    ContextFlyMission* fly = openFlyMission();
    ASSERT_NE(fly, nullptr);
    EXPECT_EQ(fly->selection, ContextFlyMission::CONTINUE_MISSION);
    press(fly->nextButton);
    ASSERT_NE(dynamic_cast<ContextNetManager*>(top()), nullptr);
    const std::string found = "MyRootObject::start(): Found savegame type 0. ";
    // Loading takes an unknown number of frames: findLine stays negative until the line is logged,
    // and 600 frames bound the wait.
    for (int i = 0; i < 600 && testsupport::findLine(engine->logLines(), found) < 0; ++i)
        frame();
    EXPECT_GE(testsupport::findLine(engine->logLines(), found), 0);
    // Resuming keeps the saved game, unlike NEXT with a new mission, which clears both flags.
    EXPECT_TRUE(profile().bSavedWave);
}

TEST_F(StartGameTest, ContinuingASavedGameThatDoesNotReadTellsThePlayerBeforeANewGameStarts)
{
    saveGame(SAVEGAME_WAVE, true);
    // Taken while the save is still in place, since the kept copy gets a name of its own and the
    // notice quotes both.
    const std::string path = N(profile().getSavegameFile(SAVEGAME_WAVE));
    ContextFlyMission* fly = openFlyMission();
    ASSERT_NE(fly, nullptr);
    EXPECT_EQ(fly->selection, ContextFlyMission::CONTINUE_MISSION);
    press(fly->nextButton);

    // The notice covers the game that found it, and names the saved game and where it was kept.
    auto* notice = dynamic_cast<ContextFileNotice*>(top());
    ASSERT_NE(notice, nullptr);
    const std::vector<std::string> kept = testsupport::keptDamagedCopies(path);
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_EQ(notice->notices.size(), 1u);
    EXPECT_EQ(N(notice->notices[0]),
              "The saved game in '" + path + "' cannot be used (its objects cannot be read). The file is kept as '" +
                  std::filesystem::path(kept[0]).filename().string() + "'; the defaults are in use.");
    // Its lines, wherever they were broken.
    UString shown;
    // The lines are joined with spaces so that the phrase is found even where it was broken:
    // "cannot be" and "used" on two lines still read "cannot be used".
    for (ChildIterator it(notice->lines); !it.bDone; it.next())
        shown += it.get<TextLabel>()->text + u" ";
    EXPECT_NE(shown.find(u"cannot be used (its objects cannot be read)"), UString::npos) << N(shown);
    EXPECT_FALSE(profile().bSavedWave);
    // The screen right below the notice has to be the game's own, still waiting to connect: it
    // must not go on while the notice covers it.
    auto* net = dynamic_cast<ContextNetManager*>(static_cast<ZeqBase*>(notice->prev));
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->state, ContextNetManager::STATE_WAITLOCALCONNECT);

    // Once the player has read it, a new game starts.
    tap(SDL_SCANCODE_RETURN);
    frames(4);
    ASSERT_EQ(top(), net);
    for (int i = 0; i < 600 && net->state != ContextNetManager::STATE_PLAYING; ++i)
        frame();
    EXPECT_EQ(net->state, ContextNetManager::STATE_PLAYING);
    // The line is logged for the damaged save too, so it shows that the save was found, not that
    // it was used.
    EXPECT_GE(testsupport::findLine(engine->logLines(), "MyRootObject::start(): Found savegame type 0. "), 0);
}

} // namespace start_game_test
