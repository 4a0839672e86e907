// The pause menu in games of the game's own server and clients over the emulated network: either
// player's Escape pauses every peer (the game controller stands still and the shared generator
// does not move), close requests and "Quit game" in the menu's first tenth of a second are dropped,
// a later close travels as the root object's close call with the menu's id and removes the menu
// everywhere, a player who leaves takes the menu he opened with him and the others are told who
// left, and the mouse pointer goes back to where it was when the game was paused; drawn over the
// paused game, the menu's hints keep clear of the HUD's progress gauge and of its tip, another
// player's pointer and name show only once that pointer moves, and the name reads in his colour.
#include "game/frontend/ingame/ContextPauseMenu.h"

#include "engine/core/stream/Packet.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/frontend/gui/MenuCheckbox.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/online/MyServer.h"
#include "game/player/PlayerInfo.h"
#include "game/session/ContextHud.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "platform/KeyCodes.h"
#include "support/GameFixture.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"
#include "support/TestGlobal.h"
#include "support/TextContrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

namespace pause_menu_test
{

using testsupport::Peer;

// The root object's close call, as the class registry names a class registered under its id.
const char* const CLOSE_OVERLAY = "_3454081d";

struct PauseMenuTest : ::testing::Test {
    PauseMenuTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name()), keys(engine)
    {
        MyRootObject::pauseMenuFactory = [] { return new ContextPauseMenu(); };
        menuNavigationMode = 1;
        menuNavigationModeFrame = -1;
    }
    ~PauseMenuTest() override
    {
        game.reset();
        MyRootObject::pauseMenuFactory = nullptr;
    }
    void start(int32_t gameType)
    {
        testsupport::PeerGameOptions options;
        options.gameType = gameType;
        game = std::make_unique<testsupport::PeerGame>(engine, true, options);
    }
    ContextPauseMenu* menuOn(Peer peer) const
    {
        return dynamic_cast<ContextPauseMenu*>(game->root(peer)->contextOverlay);
    }
    // The player of `whose` presses Escape on its own machine; frames until every peer shows the menu.
    bool pause(Peer whose, std::initializer_list<Peer> peers)
    {
        game->player(whose, whose)->pendingKey = MyRootObject::KEY_ESCAPE;
        return game->runUntil(
            [&] {
                for (Peer p : peers)
                    if (!menuOn(p)) return false;
                return true;
            },
            2.0);
    }
    ZeqInput& input() const { return *engine.engine->pZeqInput; }

    testsupport::TestGlobal testGlobal;
    testsupport::NetTestEngine engine;
    testsupport::HeldKeys keys;
    std::unique_ptr<testsupport::PeerGame> game;
};

TEST_F(PauseMenuTest, EitherPlayersEscapePausesEveryPeerAndEitherPlayersResumeResumesThem)
{
    start(NetRole::GAME_LAN);
    ASSERT_TRUE(game->join());
    const Peer peers[] = {Peer::SERVER, Peer::CLIENT, Peer::JOINER};
    for (Peer presser : {Peer::CLIENT, Peer::JOINER}) {
        SCOPED_TRACE(presser == Peer::CLIENT ? "client's escape" : "joiner's escape");
        ASSERT_TRUE(pause(presser, {Peer::SERVER, Peer::CLIENT, Peer::JOINER}));
        const int32_t id = menuOn(Peer::SERVER)->objectUID;
        for (Peer p : peers)
            EXPECT_EQ(menuOn(p)->objectUID, id);

        GameController* gc = game->controller(Peer::SERVER);
        const double frozen = gc->timeInState;
        const auto randomBefore = game->server->netRandom;
        game->frames(60);
        EXPECT_DOUBLE_EQ(gc->timeInState, frozen) << "the controller is not ticked";
        EXPECT_EQ(game->server->netRandom.index, randomBefore.index);
        EXPECT_TRUE(std::equal(std::begin(randomBefore.state), std::end(randomBefore.state),
                               std::begin(game->server->netRandom.state)));
        game->expectSameRandom(Peer::CLIENT);
        game->expectSameRandom(Peer::JOINER);

        // The other player resumes.
        const Peer resumer = presser == Peer::CLIENT ? Peer::JOINER : Peer::CLIENT;
        menuOn(resumer)->resumeButton->clicked = true;
        ASSERT_TRUE(game->runUntil(
            [&] {
                for (Peer p : peers)
                    if (game->root(p)->contextOverlay) return false;
                return true;
            },
            2.0));
        game->frames(30);
        EXPECT_GT(gc->timeInState, frozen) << "the game goes on";
        EXPECT_EQ(menuOn(Peer::SERVER), nullptr) << "the key that paused does not pause again";
    }
}

// A player who leaves a network game takes the menu he opened with him: it closes on every peer
// that stays and the game goes on; one that another player opened stays. Either way each player
// who stays is told who left on the HUD's tip line.
TEST_F(PauseMenuTest, APlayerWhoLeavesTakesTheMenuHeOpenedWithHimAndTheOthersAreToldWhoLeft)
{
    struct Row {
        const char* what;
        Peer opener;
        bool bMenuStays;
    };
    const Row rows[] = {
        {"the leaver opened the menu", Peer::JOINER, false},
        {"a player who stays opened the menu", Peer::CLIENT, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        start(NetRole::GAME_LAN);
        ASSERT_TRUE(game->join());
        ASSERT_TRUE(pause(row.opener, {Peer::SERVER, Peer::CLIENT, Peer::JOINER}));
        const int32_t id = menuOn(Peer::SERVER)->objectUID;
        GameController* gc = game->controller(Peer::SERVER);
        const double frozen = gc->timeInState;
        const uint32_t leaver = game->joiner->hostUID;
        NetRoleBase::setCurrent(nullptr);
        game->joiner.reset();
        ASSERT_TRUE(game->runUntil([&] { return !game->root(Peer::SERVER)->findPlayerInfoByConnection(leaver); }, 5.0));
        game->frames(30);
        for (Peer p : {Peer::SERVER, Peer::CLIENT}) {
            SCOPED_TRACE(p == Peer::SERVER ? "server" : "client");
            ContextPauseMenu* menu = menuOn(p);
            if (row.bMenuStays) {
                ASSERT_NE(menu, nullptr);
                EXPECT_EQ(menu->objectUID, id);
            } else {
                EXPECT_EQ(menu, nullptr);
            }
        }
        if (row.bMenuStays)
            EXPECT_DOUBLE_EQ(gc->timeInState, frozen) << "the game stays paused";
        else
            EXPECT_GT(gc->timeInState, frozen) << "the game goes on";
        const GameController::HudMessage& tip = game->controller(Peer::CLIENT)->hudMessages[3];
        EXPECT_EQ(wideToUtf8(tip.text), "Player 'Joiner' has left the game.");
        EXPECT_GT(tip.timeLeft, 0.0);
        game->expectSameObjects(Peer::CLIENT);
        game->expectSameRandom(Peer::CLIENT);
        game.reset();
    }
}

// "Quit game" tells what leaving costs, on every peer, and it is what the end of a wave does: a solo
// game saves its progress there, a network game saves nothing.
TEST_F(PauseMenuTest, TheQuitHintSaysWhetherAndWhenTheGameIsSaved)
{
    testGlobal.profiles.addProfile(u"Ace");
    const std::pair<int32_t, const char16_t*> rows[] = {
        {NetRole::GAME_LOCAL, u"Leave current game (your progress is saved at the end of each wave)"},
        {NetRole::GAME_LAN, u"Leave current game (this game is not saved)"}};
    for (const auto& [gameType, hint] : rows) {
        SCOPED_TRACE(gameType);
        const auto saves = [&] {
            return std::ranges::count_if(engine.logLines(), [](const std::string& line) {
                return line.find("Saving progress: WAVE") != std::string::npos;
            });
        };
        const auto savesBefore = saves();
        start(gameType);
        game->on(Peer::SERVER,
                 [&] { game->controller(Peer::SERVER)->netGotoState(GameController::STATE_WAVE_END, 0.0); });
        ASSERT_TRUE(
            game->runUntil([&] { return game->controller(Peer::CLIENT)->state == GameController::STATE_WAVE_START; }));
        EXPECT_EQ(saves() - savesBefore, gameType == NetRole::GAME_LOCAL ? 1 : 0);
        ASSERT_TRUE(pause(Peer::CLIENT, {Peer::SERVER, Peer::CLIENT}));
        for (Peer p : {Peer::SERVER, Peer::CLIENT})
            EXPECT_EQ(menuOn(p)->quitButton->hint, hint);
    }
}

TEST_F(PauseMenuTest, RequestsOfTheFirstTenthOfASecondAreDroppedALaterCloseCarriesTheMenusId)
{
    start(NetRole::GAME_LOCAL);
    ASSERT_TRUE(pause(Peer::CLIENT, {Peer::SERVER, Peer::CLIENT}));
    ContextPauseMenu* menu = menuOn(Peer::CLIENT);
    const int32_t id = menu->objectUID;
    game->clearSentCalls();

    // Every frame of the solo pair is a network step.
    menu->time = 0.03;
    menu->bDone = true;
    game->frame();
    EXPECT_FALSE(menu->bDone) << "dropped, not postponed";
    game->frames(10);
    EXPECT_TRUE(game->sentCalls(Peer::CLIENT, CLOSE_OVERLAY).empty());
    EXPECT_EQ(menuOn(Peer::SERVER), menuOn(Peer::SERVER));
    ASSERT_NE(menuOn(Peer::CLIENT), nullptr);

    menu->time = 0.03;
    menu->quitButton->clicked = true;
    game->frame();
    EXPECT_EQ(game->client->quitReason, 0) << "a quit in the first tenth of a second is dropped";

    menu->time = 0.19;
    menu->bDone = true;
    game->frame();
    const auto closes = game->sentCalls(Peer::CLIENT, CLOSE_OVERLAY);
    ASSERT_FALSE(closes.empty());
    int32_t sentId = 0;
    closes.front().readArguments()->doVarInt(sentId);
    EXPECT_EQ(sentId, id);
    ASSERT_TRUE(game->runUntil([&] { return !menuOn(Peer::SERVER) && !menuOn(Peer::CLIENT); }, 1.0));

    // A later quit leaves the game.
    ASSERT_TRUE(pause(Peer::CLIENT, {Peer::SERVER, Peer::CLIENT}));
    menu = menuOn(Peer::CLIENT);
    menu->time = 0.19;
    menu->quitButton->clicked = true;
    game->frame();
    EXPECT_EQ(game->client->quitReason, NetRole::QUIT_USER);
}

TEST_F(PauseMenuTest, ThePointerGoesBackWhereItWasUnlessInTouchMode)
{
    start(NetRole::GAME_LOCAL);
    struct Row {
        int32_t mode;
        int navigation; // the menus' navigation mode: 2 after the keys were used in them
        bool bRestored;
    } rows[] = {{INPUT_MODE_MOUSE, 1, true}, {INPUT_MODE_MOUSE, 2, true}, {INPUT_MODE_TOUCH, 1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.mode << " " << row.navigation);
        menuNavigationMode = row.navigation;
        input().setInputMode(row.mode);
        input().setPointerPosition(V3(123.0f, 45.0f, 0.0f));
        ASSERT_TRUE(pause(Peer::CLIENT, {Peer::SERVER, Peer::CLIENT}));
        input().setPointerPosition(V3(600.0f, 400.0f, 0.0f));
        menuOn(Peer::CLIENT)->time = 0.5;
        menuOn(Peer::CLIENT)->bDone = true;
        ASSERT_TRUE(game->runUntil([&] { return !menuOn(Peer::CLIENT); }, 1.0));
        const V3 at = input().pointerPosition;
        if (row.bRestored) {
            EXPECT_FLOAT_EQ(at.x, 123.0f);
            EXPECT_FLOAT_EQ(at.y, 45.0f);
        } else {
            EXPECT_FLOAT_EQ(at.x, 600.0f);
            EXPECT_FLOAT_EQ(at.y, 400.0f);
        }
        game->frames(5);
    }
}

// The pause menu opens on Resume whatever the pointer lies over: with the mouse left over "Quit
// game" (at the screen's centre, where a quick start or a mouse player's ship leaves it) Escape and
// Enter go on with the game, and the menu shows Resume lit, not the button under the pointer.
TEST_F(PauseMenuTest, EscapeAndEnterResumeWithThePointerOverQuit)
{
    start(NetRole::GAME_LOCAL);
    // The pointer's records and position as each frame sees them (the keys are the test's).
    input().bTrackKeyboard = false;
    input().bTrackJoystick = false;
    const auto step = [&](std::initializer_list<int32_t> down) {
        keys.next(down);
        input().update();
        game->frame();
    };
    input().setInputMode(INPUT_MODE_MOUSE);
    const V3 quit = ContextPauseMenu().quitButton->getNavigationPoint(0);
    input().setPointerPosition(quit);
    ASSERT_TRUE(pause(Peer::CLIENT, {Peer::SERVER, Peer::CLIENT}));
    ContextPauseMenu* menu = menuOn(Peer::CLIENT);
    for (int i = 0; i < 12; ++i)
        step({});
    EXPECT_TRUE(menu->resumeButton->hovered);
    EXPECT_FALSE(menu->quitButton->hovered);
    step({DIK_RETURN});
    for (int i = 0; i < 4; ++i)
        step({});
    ASSERT_TRUE(game->runUntil([&] { return !menuOn(Peer::SERVER) && !menuOn(Peer::CLIENT); }, 1.0));
    EXPECT_EQ(game->client->quitReason, 0) << "the game goes on";
    EXPECT_NEAR(input().pointerPosition.x, quit.x, 1.0f) << "the pointer goes back where it was";
    EXPECT_NEAR(input().pointerPosition.y, quit.y, 1.0f);
}

TEST_F(PauseMenuTest, AGameEndedWhilePausedDeletesItsMenuOnceOnEveryPeer)
{
    // Quitting from the menu ends the roles with the menu still open: each role deletes it with
    // the objects outside its tree, and its root object, deleted after, must not touch it again.
    start(NetRole::GAME_LOCAL);
    ASSERT_TRUE(pause(Peer::CLIENT, {Peer::SERVER, Peer::CLIENT}));
    game->frames(5);
    game.reset();
    SUCCEED();
}

TEST_F(PauseMenuTest, TheMenuHoldsResumeQuitAndAMuteBoxBoundToTheConfiguration)
{
    ContextPauseMenu menu;
    EXPECT_EQ(ContextPauseMenu::staticClass()->classId, 0x058a88f5u);
    EXPECT_EQ(ContextPauseMenu::staticClass()->parent, ContextGameMenu::staticClass());
    EXPECT_FLOAT_EQ(menu.resumeButton->position.y, 50.0f);
    EXPECT_FLOAT_EQ(menu.quitButton->position.y, 0.0f);
    ASSERT_NE(menu.muteBox, nullptr);
    EXPECT_EQ(menu.muteBox->value, &testGlobal.configuration.bMuteAudio);
    EXPECT_FLOAT_EQ(menu.muteBox->position.x, -103.0f);
    EXPECT_EQ(menu.muteBox->captionLocation, menuLayout.captionEnd);
}

// The game paused under the menu on the real engine and game at 1024 x 768 pixels: the hint of the
// item under the pointer and the HUD's progress gauge drawn on one frame.
class PauseMenuOverTheGame : public testsupport::GameFixture
{
protected:
    std::string settings() const override { return fullScreen1024x768(); }
    void SetUp() override
    {
        GameFixture::SetUp();
        // The HUD draws where the role is a client, for the local player of the game's root.
        client = std::make_unique<MyClient>(NetRole::GAME_LOCAL, nullptr, u"KZ5", 0.01, u"Ace");
        NetRoleBase::setCurrent(client.get());
        gc = std::make_unique<GameController>();
        hud = new ContextHud;
        gc->addChild(hud);
        gc->hudContext = hud;
        root = std::make_unique<MyRootObject>();
        root->playerInfoList = new ZeqBase;
        root->addChild(root->playerInfoList);
        root->gameController = gc.get();
        client->root = root.get();
        client->hostUID = 7;
        auto* player = new PlayerInfo;
        player->connectionId = 7;
        player->name = u"Ace";
        root->playerInfoList->addChild(player);
        input()->inputMode = INPUT_MODE_MOUSE;
        menu = std::make_unique<ContextPauseMenu>();
    }
    void TearDown() override
    {
        menu.reset();
        client->root = nullptr;
        root->gameController = nullptr;
        root.reset();
        gc.reset();
        NetRoleBase::setCurrent(nullptr);
        client.reset();
        GameFixture::TearDown();
    }
    // A boss fight's gauge, a quarter of the boss's health gone, shown or not.
    void showGauge(bool bShown)
    {
        gc->state = GameController::STATE_PLAYING;
        gc->waveStatistics.destructionRemaining.set(1000);
        gc->waveStatistics.destructionCounter.set(250);
        gc->unlockables[GameControllerView::UNLOCKABLEPROGRESSINDICATOR] = bShown;
        hud->tickContents(0.0, 0.01);
    }
    // The menu over the paused game, as the root object draws its overlay.
    std::unique_ptr<CapturedImage> draw()
    {
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xff000000u);
        menu->render();
        return std::unique_ptr<CapturedImage>(g->captureBackBuffer());
    }

    std::unique_ptr<MyClient> client;
    std::unique_ptr<GameController> gc;
    ContextHud* hud = nullptr;
    std::unique_ptr<MyRootObject> root;
    std::unique_ptr<ContextPauseMenu> menu;
};

// Whatever item the pointer is over, its hint and the gauge share no pixel of the frame: the hint
// stands above the gauge's plate while the gauge shows, and at the screen's bottom edge otherwise.
TEST_F(PauseMenuOverTheGame, TheHintAndTheGaugeOnOneDrawnFrameDoNotOverlap)
{
    const int height = zeq->pZeqGraphics->backBufferHeight;
    const int viewportBottom = zeq->pZeqGraphics->viewportRect.bottom - 1;
    ASSERT_EQ(height, 768);
    showGauge(false);
    const auto noGauge = draw();
    showGauge(true);
    ASSERT_TRUE(gc->isDestructionMeterVisible());
    const auto gauged = draw();
    const testsupport::TextMeasure gauge = testsupport::measureText(*gauged, *noGauge);
    ASSERT_GT(gauge.pixels, 0u);
    ASSERT_GE(gauge.bottom, viewportBottom - 3) << "the gauge stands on the bottom edge";

    MenuItem* items[] = {menu->resumeButton, menu->quitButton, menu->muteBox};
    for (bool bGauge : {true, false}) {
        showGauge(bGauge);
        const auto plain = draw();
        for (MenuItem* item : items) {
            SCOPED_TRACE(N(item->caption) + (bGauge ? " over the gauge" : " without the gauge"));
            item->hovered = true;
            const auto hinted = draw();
            item->hovered = false;
            if (bGauge && item == menu->quitButton) keepPicture(*hinted, "pause-menu-hint-over-gauge.tga");
            const testsupport::TextMeasure hint = testsupport::measureText(*hinted, *plain);
            ASSERT_GT(hint.pixels, 0u);
            if (bGauge) {
                EXPECT_LT(hint.bottom, gauge.top) << "the hint lies on the gauge";
                // Nothing of the hint inside the gauge's box: its digits stay as they were.
                EXPECT_EQ(
                    testsupport::measureText(*hinted, *plain, gauge.left, gauge.top, gauge.right + 1, gauge.bottom + 1)
                        .pixels,
                    0u);
            } else {
                EXPECT_GE(hint.bottom, viewportBottom - 6) << "without the gauge the hint keeps its place";
            }
        }
    }
}

// A tip of the paused game ("Left-click or press Space …" at the start) keeps its line at the bottom
// middle: the hint of the item under the pointer stands above it, with the gauge and without, and
// shares no pixel with it.
TEST_F(PauseMenuOverTheGame, TheHintStandsAboveTheGamesTip)
{
    for (bool bGauge : {false, true}) {
        SCOPED_TRACE(bGauge ? "with the gauge" : "without the gauge");
        showGauge(bGauge);
        const auto untipped = draw();
        hud->showMessage(3, u"Left-click or press Space to fire your main weapon.", 30.0);
        // The tip fades in over a second.
        for (int i = 0; i < 15; ++i)
            hud->tickContents(0.0, 0.1);
        const auto tipped = draw();
        const testsupport::TextMeasure tip = testsupport::measureText(*tipped, *untipped);
        ASSERT_GT(tip.pixels, 0u);

        menu->quitButton->hovered = true;
        const auto hinted = draw();
        menu->quitButton->hovered = false;
        if (bGauge) keepPicture(*hinted, "pause-menu-hint-over-tip.tga");
        const testsupport::TextMeasure hint = testsupport::measureText(*hinted, *tipped);
        ASSERT_GT(hint.pixels, 0u);
        EXPECT_LT(hint.bottom, tip.top) << "the hint lies on the tip";
        EXPECT_EQ(testsupport::measureText(*hinted, *tipped, tip.left, tip.top, tip.right + 1, tip.bottom + 1).pixels,
                  0u);
        hud->showMessage(3, u"", 0.0);
    }
}

// In a network game the menu shows another player's pointer with the name beside it only once that
// pointer has moved over the menu: a player who plays by keyboard, whose pointer stays where the
// game began it, puts no name inside the dialog. The name stands close enough to read as the
// arrow's label.
TEST_F(PauseMenuOverTheGame, AnotherPlayersPointerShowsOnlyOnceItMovesOverTheMenu)
{
    client->gameType = NetRole::GAME_LAN;
    auto* other = new PlayerInfo;
    other->connectionId = 8;
    other->name = u"Bea";
    root->playerInfoList->addChild(other);
    // The frame without the other player. The scoreboard at the top has a row more with the player:
    // only the frame below it counts.
    const auto alone = [&] {
        root->playerInfoList->removeChild(other);
        auto image = draw();
        root->playerInfoList->addChild(other);
        return image;
    };
    const ZeqGraphics* g = zeq->pZeqGraphics;
    const double ppu = double(g->viewportRect.right - g->viewportRect.left) / g->screenWidth;
    const auto px = [&](float x) { return g->viewportRect.left + int((x + g->screenWidth / 2.0f) * ppu); };
    const auto py = [&](float y) { return g->viewportRect.top + int((g->screenHeight / 2.0f - y) * ppu); };
    const auto added = [&] {
        const auto with = draw();
        return testsupport::measureText(*with, *alone(), 0, py(g->screenHeight / 2.0f - 120.0f), g->backBufferWidth,
                                        g->backBufferHeight);
    };
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(added().pixels, 0u);
    }

    // Moved: the pointer there, the name below right of it, nothing anywhere else.
    const V3 at(250.0f, -150.0f, 0.0f);
    other->remotePointerPosition = at;
    const testsupport::TextMeasure shown = added();
    ASSERT_GT(shown.pixels, 50u);
    EXPECT_GE(shown.left, px(at.x - 40.0f));
    EXPECT_LE(shown.right, px(at.x + 160.0f));
    EXPECT_GE(shown.top, py(at.y + 40.0f));
    EXPECT_LE(shown.bottom, py(at.y - 60.0f));
    // It stays shown where the pointer then rests.
    EXPECT_GT(added().pixels, 50u);

    // The name labels its arrow: no more than 8 px from the arrow's box, on neither side, and not
    // on the arrow (below the scoreboard, whose rows name the players too).
    const int below = py(g->screenHeight / 2.0f - 120.0f);
    other->name.clear();
    const auto nameless = draw();
    other->name = u"Bea";
    const testsupport::TextMeasure arrow =
        testsupport::measureText(*nameless, *alone(), 0, below, g->backBufferWidth, g->backBufferHeight);
    const auto named = draw();
    keepPicture(*named, "pause-menu-other-pointer.tga");
    const testsupport::TextMeasure name =
        testsupport::measureText(*named, *nameless, 0, below, g->backBufferWidth, g->backBufferHeight);
    ASSERT_GT(arrow.pixels, 20u);
    ASSERT_GT(name.pixels, 20u);
    const int dx = std::max({name.left - arrow.right - 1, arrow.left - name.right - 1, 0});
    const int dy = std::max({name.top - arrow.bottom - 1, arrow.top - name.bottom - 1, 0});
    EXPECT_LE(std::max(dx, dy), 8) << "the name stands apart from its arrow";
    EXPECT_GT(dx + dy, 0) << "the name lies on its arrow";
    root->playerInfoList->removeChild(other);
    delete other;
    client->gameType = NetRole::GAME_LOCAL;
}

// Another player's name reads on the dialog's navy whatever his colour (4.5:1 or more, measured on
// the drawn frame), and keeps the hue of a colour that has one: dark and saturated colours are
// lightened, light ones stay as they are.
TEST_F(PauseMenuOverTheGame, AnotherPlayersNameReadsOnTheDialogInHisColour)
{
    client->gameType = NetRole::GAME_LAN;
    auto* other = new PlayerInfo;
    other->connectionId = 8;
    // Long enough for its strokes to be measured.
    const UString NAME = u"Beatrice Quill-Harbourside";
    root->playerInfoList->addChild(other);
    enum Hue { ANY, RED, GREEN, BLUE };
    struct Row {
        const char* what;
        uint32_t colourKey;
        Hue hue;
    };
    const Row rows[] = {
        {"pure blue", 0xff0000ffu, BLUE},   {"pure red", 0xffff0000u, RED},
        {"dark green", 0xff006000u, GREEN}, {"the dialog's own navy", 0xff192f52u, BLUE},
        {"black", 0xff000000u, ANY},        {"half transparent blue", 0x800000ffu, BLUE},
        {"yellow", 0xffffff00u, ANY},       {"white", 0xffffffffu, ANY},
        {"no look yet (white)", 0u, ANY},
    };
    const ZeqGraphics* g = zeq->pZeqGraphics;
    const double ppu = double(g->viewportRect.right - g->viewportRect.left) / g->screenWidth;
    const int below = g->viewportRect.top + int(120.0 * ppu);
    // On the panel, clear of its items: left of the mute box, below Quit.
    other->remotePointerPosition = V3(-170.0f, -40.0f, 0.0f);
    draw();
    other->remotePointerPosition = V3(-160.0f, -40.0f, 0.0f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        other->colourKey = row.colourKey;
        other->name.clear();
        const auto nameless = draw();
        other->name = NAME;
        const auto named = draw();
        if (row.colourKey == 0xff0000ffu) keepPicture(*named, "pause-menu-blue-name.tga");
        const testsupport::TextMeasure name =
            testsupport::measureText(*named, *nameless, 0, below, g->backBufferWidth, g->backBufferHeight);
        EXPECT_GE(name.ratio, 4.5) << name.pixels << " pixels differ";
        const int r = int(name.stroke >> 16) & 0xff, gr = int(name.stroke >> 8) & 0xff, b = int(name.stroke) & 0xff;
        // The hue's channel above the other two.
        const int lead = row.hue == RED     ? r - std::max(gr, b)
                         : row.hue == GREEN ? gr - std::max(r, b)
                                            : b - std::max(r, gr);
        if (row.hue != ANY) {
            EXPECT_GT(lead, 40) << std::hex << name.stroke;
        }
    }
    root->playerInfoList->removeChild(other);
    delete other;
    client->gameType = NetRole::GAME_LOCAL;
}

} // namespace pause_menu_test
