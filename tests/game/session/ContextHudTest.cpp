// The in-game HUD drawn headless on a client role: the message lines where they stand and only
// while they last; the score, the bonus popups and the progress gauge inside the screen, apart
// from one another and legible; the scoreboard's names readable on its panel, which stands whole
// inside the screen.
#include "game/session/ContextHud.h"

#include "engine/input/ZeqInput.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRole.h"
#include "game/effects/BonusPopup.h"
#include "game/effects/MessageText.h"
#include "game/online/MyServer.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/session/GameHelpers.h"
#include "game/session/MyRootObject.h"
#include "support/GameFixture.h"
#include "support/TextContrast.h"

#include <algorithm>
#include <memory>

namespace
{

class ContextHudTest : public testsupport::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // The HUD works where the role is a client only.
        client = std::make_unique<MyClient>(NetRole::GAME_LOCAL, nullptr, u"KZ5", 0.01, u"Ace");
        NetRoleBase::setCurrent(client.get());
        gc = std::make_unique<GameController>();
        hud = new ContextHud;
        gc->addChild(hud);
        gc->hudContext = hud;
    }
    void TearDown() override
    {
        client->root = nullptr;
        localRoot.reset();
        gc.reset();
        NetRoleBase::setCurrent(nullptr);
        client.reset();
        GameFixture::TearDown();
    }
    // The HUD alone on a black frame.
    std::unique_ptr<CapturedImage> draw()
    {
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xff000000u);
        hud->render();
        return std::unique_ptr<CapturedImage>(g->captureBackBuffer());
    }
    // Lit pixels inside a band of rows and columns, given as fractions of the frame.
    static int lit(const CapturedImage& image, float top, float bottom, float left = 0.0f, float right = 1.0f,
                   uint32_t mask = 0x00FFFFFFu)
    {
        int n = 0;
        for (int y = int(top * image.height); y < int(bottom * image.height); ++y)
            for (int x = int(left * image.width); x < int(right * image.width); ++x)
                n += (image.pixels[size_t(y) * image.width + x] & mask) != 0 ? 1 : 0;
        return n;
    }
    // The controller's frame ages the message lines; the HUD's own ages the popups.
    void tick(double dt)
    {
        gc->tickContents(0.0, dt);
        hud->tickContents(0.0, dt);
    }

    // The client's own player record in a root of the client's, for the parts the HUD draws
    // for the local player; with the mouse, so that no touch buttons are drawn.
    PlayerInfo* addLocalPlayer()
    {
        zeq->pZeqInput->inputMode = INPUT_MODE_MOUSE;
        localRoot = std::make_unique<MyRootObject>();
        localRoot->playerInfoList = new ZeqBase;
        localRoot->addChild(localRoot->playerInfoList);
        client->root = localRoot.get();
        client->hostUID = 7;
        auto* player = new PlayerInfo;
        player->connectionId = 7;
        player->name = u"Ace";
        localRoot->playerInfoList->addChild(player);
        return player;
    }
    // The frame drawn once as it is and once without the texts of one font: the pixels that
    // differ are that font's texts.
    testsupport::TextMeasure measureFont(FontQuad*& font, int left = 0, int top = 0, int right = -1, int bottom = -1)
    {
        const std::unique_ptr<CapturedImage> with = draw();
        FontQuad* kept = font;
        font = nullptr;
        const std::unique_ptr<CapturedImage> without = draw();
        font = kept;
        return testsupport::measureText(*with, *without, left, top, right, bottom);
    }
    // Pixels to a screen unit.
    double unitPixels() const { return double(zeq->pZeqGraphics->backBufferHeight) / ContextHud::screenHeight(); }

    std::unique_ptr<MyClient> client;
    std::unique_ptr<GameController> gc;
    ContextHud* hud = nullptr;
    std::unique_ptr<MyRootObject> localRoot;
};

} // namespace

TEST_F(ContextHudTest, TheWaveTitleStandsInTheUpperPartWhileItLasts)
{
    EXPECT_EQ(lit(*draw(), 0.0f, 1.0f), 0);
    gc->local_setMessage(1, 0, 3.0f, u"Wave 1");
    tick(0.5);
    std::unique_ptr<CapturedImage> image = draw();
    // Line 1 stands centred 105 pixels above the middle of the screen: lit there, dark in the
    // lower half.
    EXPECT_GT(lit(*image, 0.15f, 0.45f, 0.35f, 0.65f), 50);
    EXPECT_EQ(lit(*image, 0.5f, 1.0f), 0);
    EXPECT_EQ(lit(*image, 0.0f, 1.0f, 0.0f, 0.3f), 0);
    double rows = 0.0;
    int count = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            if (image->pixels[size_t(y) * image->width + x] & 0x00FFFFFFu) {
                rows += y;
                ++count;
            }
    ASSERT_GT(count, 0);
    // The HUD's units are those of the logical screen, which the frame may show larger.
    const double pixelsPerUnit = double(image->height) / zeq->pZeqGraphics->screenHeight;
    EXPECT_NEAR(rows / count, image->height / 2 - 105 * pixelsPerUnit, 6.0);

    // A tip stands at the bottom.
    gc->local_setMessage(9, 0, 5.0f, u"Press fire");
    tick(0.5);
    EXPECT_GT(lit(*draw(), 0.75f, 1.0f, 0.3f, 0.7f), 20);

    // Once its time is up the title is gone; the tip stays a little longer.
    tick(2.5);
    image = draw();
    EXPECT_EQ(lit(*image, 0.0f, 0.5f), 0);
    EXPECT_GT(lit(*image, 0.75f, 1.0f), 20);
}

TEST_F(ContextHudTest, TitleLettersFlyInOneByOneWhileTipsAppearWhole)
{
    gc->local_setMessage(2, 0, 5.0f, u"Planet Nine");
    gc->local_setMessage(9, 0, 5.0f, u"Press fire");
    ASSERT_NE(hud->messageLine(1), nullptr);
    ASSERT_NE(hud->messageLine(3), nullptr);
    EXPECT_EQ(hud->messageLine(1)->font, global->fontLarge);
    EXPECT_EQ(hud->messageLine(3)->font, global->fontSmall);
    EXPECT_TRUE(hud->messageLine(1)->perLetter);
    EXPECT_FALSE(hud->messageLine(3)->perLetter);
    EXPECT_EQ(hud->messageLine(3)->maxWidth, float(zeq->pZeqGraphics->screenWidth - 400));
    // A letter per non-blank character for the title; the tip is one piece.
    int letters = 0;
    for (ZeqBase* c = hud->messageLine(1)->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        ++letters;
    EXPECT_EQ(letters, 10);
    // Emptied by the time, the lines stay for the next message.
    tick(6.0);
    EXPECT_FALSE(hud->messageLine(1)->bDead);
}

// A network game of three: the scoreboard at the top right, its background placed for one row more
// than there are players (the title's), a name on each player's row and none below; the server's
// copy of the HUD draws nothing.
TEST_F(ContextHudTest, ANetworkGameOfThreeDrawsTheScoreboardWithARowForEachPlayer)
{
    client->gameType = NetRole::GAME_LAN;
    client->hostUID = 7;
    // With the mouse: no touch buttons.
    zeq->pZeqInput->inputMode = INPUT_MODE_MOUSE;
    MyRootObject root;
    root.playerInfoList = new ZeqBase;
    root.addChild(root.playerInfoList);
    client->root = &root;
    PlayerInfo* players[3] = {};
    const char16_t* names[3] = {u"Ace", u"Bea", u"Cid"};
    for (int i = 0; i < 3; ++i) {
        players[i] = new PlayerInfo;
        players[i]->connectionId = 7u + uint32_t(i);
        players[i]->name = names[i];
        players[i]->colourKey = 0xffff8000u;
        players[i]->score.set(1000 * (i + 1));
        root.playerInfoList->addChild(players[i]);
    }
    struct Restore {
        MyClient& role;
        ~Restore() { role.root = nullptr; }
    } restore{*client};

    const int32_t w = ContextHud::screenWidth(), h = ContextHud::screenHeight();
    const auto diff = [](const CapturedImage& a, const CapturedImage& b, int row0, int row1, int col0, int col1) {
        int n = 0;
        for (int y = std::max(row0, 0); y < std::min(row1, a.height); ++y)
            for (int x = std::max(col0, 0); x < std::min(col1, a.width); ++x)
                n += a.pixels[size_t(y) * a.width + x] != b.pixels[size_t(y) * b.width + x] ? 1 : 0;
        return n;
    };
    std::unique_ptr<CapturedImage> board = draw();
    const double ppu = double(board->height) / h;
    const int right = board->width;
    // The name column: inside the panel's reading start, 128 units wide.
    const float nameStart =
        float(w) - ContextHud::SCOREBOARD_MARGIN - ContextHud::SCOREBOARD_WIDTH + ContextHud::SCOREBOARD_PADDING;
    const int nameLeft = int(nameStart * ppu), nameRight = int((nameStart + 128) * ppu);
    // The rows, each SCOREBOARD_ROW high, from the panel's top on.
    const float rowsTop = ContextHud::SCOREBOARD_MARGIN + ContextHud::SCOREBOARD_TOP_GAP;
    const float rowHeight = ContextHud::SCOREBOARD_ROW;

    // Without names only the names' places change: the rows below the title, one per player.
    for (PlayerInfo* p : players)
        p->name.clear();
    std::unique_ptr<CapturedImage> nameless = draw();
    for (int row = 0; row < 5; ++row) {
        const int top = int((rowsTop + rowHeight * row) * ppu), bottom = int((rowsTop + rowHeight * (row + 1)) * ppu);
        const int changed = diff(*board, *nameless, top, bottom, nameLeft, nameRight);
        if (row >= 1 && row <= 3)
            EXPECT_GT(changed, 20) << row;
        else
            EXPECT_EQ(changed, 0) << row;
    }

    // The scoreboard's panel ends below the last row, a row lower with each player.
    client->gameType = NetRole::GAME_LOCAL;
    std::unique_ptr<CapturedImage> solo = draw();
    // A solo game has no scoreboard: the top right stays dark.
    EXPECT_EQ(lit(*solo, 0.0f, 0.5f, 0.5f, 1.0f), 0);
    EXPECT_GT(lit(*nameless, 0.0f, 0.5f, 0.5f, 1.0f), 1000);
    client->gameType = NetRole::GAME_LAN;
    const auto lowest = [&](const CapturedImage& shown) {
        for (int y = shown.height / 2; y > 0; --y)
            if (diff(shown, *solo, y, y + 1, shown.width / 2, right) > 0) return y;
        return -1;
    };
    const int lowestOfThree = lowest(*nameless);
    // Three players and the title: four rows below the top.
    EXPECT_NEAR(lowestOfThree, (rowsTop + 4 * rowHeight + ContextHud::SCOREBOARD_BOTTOM_GAP) * ppu, 2.0);
    players[2]->bDead = true;
    const int lowestOfTwo = lowest(*draw());
    ASSERT_GT(lowestOfTwo, 0);
    EXPECT_NEAR(lowestOfThree - lowestOfTwo, rowHeight * ppu, 1.5);

    // The server's copy draws nothing at all.
    MyServer server(NetRole::GAME_LAN, 4, nullptr, u"KZ5", 0.01, u"Host");
    server.root = &root;
    NetRoleBase::setCurrent(&server);
    EXPECT_EQ(lit(*draw(), 0.0f, 1.0f), 0);
    server.root = nullptr;
    NetRoleBase::setCurrent(client.get());
}

// The score corner's side: the first player's on the left and the second local player's on the
// right, each swapped by a fire button on that side; the touch buttons follow it, lower on a
// shared screen.
TEST_F(ContextHudTest, TheHudSideFollowsThePlayerAndTheFireButtonAndTheTouchButtonsFollowTheSide)
{
    struct Case {
        int32_t gameType;
        bool bSecondary;
        int32_t firing;
        int32_t side;
    };
    const int32_t w = ContextHud::screenWidth(), h = ContextHud::screenHeight();
    const int32_t firing = global->configuration.firingMethod;
    for (const Case& c : {Case{NetRole::GAME_LOCAL, false, 0, -1}, Case{NetRole::GAME_LOCAL, false, 1, 1},
                          Case{NetRole::GAME_LOCAL, false, 2, -1}, Case{NetRole::GAME_LAN, false, 1, 1},
                          Case{NetRole::GAME_LOCAL2, false, 1, -1}, Case{NetRole::GAME_LOCAL2, false, 2, 1},
                          Case{NetRole::GAME_LOCAL2, true, 0, 1}, Case{NetRole::GAME_LOCAL2, true, 2, -1}}) {
        client->gameType = c.gameType;
        client->bSecondaryClient = c.bSecondary;
        global->configuration.firingMethod = c.firing;
        ContextHud side;
        EXPECT_EQ(side.hudSide, c.side) << c.gameType << c.bSecondary << c.firing;
        const float m = c.gameType == NetRole::GAME_LOCAL2 ? 60.0f : 30.0f;
        EXPECT_EQ(side.touchAnchors[0], V3(float(-(w / 4) * c.side), float(h / 2) - m, 0.0f));
        EXPECT_EQ(side.touchAnchors[1], V3(float((30 - w / 2) * c.side), float(h / 2) - m, 0.0f));
        EXPECT_EQ(side.touchAnchors[2], V3(float((30 - w / 2) * c.side), m - float(h / 2), 0.0f));
    }
    global->configuration.firingMethod = firing;
    client->bSecondaryClient = false;
    client->gameType = NetRole::GAME_LOCAL;
}

// The score grows toward the screen edge from inside its well: every digit of any score up to
// 999,999,999 shows, clear of the edge and of the heat gauge, on either side of the screen, and
// stands out from the well.
TEST_F(ContextHudTest, TheScoreShowsEveryDigitInsideItsWellUpTo999999999)
{
    PlayerInfo* player = addLocalPlayer();
    const double ppu = unitPixels();
    const int width = zeq->pZeqGraphics->backBufferWidth;
    const float heatHalf = hud->heatSegments[0]->pSkin ? hud->heatSegments[0]->pSkin->width / 2.0f : 0.0f;
    // From the screen edge to the heat gauge's near end.
    const int gauge = int((ContextHud::HEAT_MIDDLE - heatHalf) * ppu);
    const struct {
        int32_t side;
        int32_t score;
    } rows[] = {{-1, 123456789}, {-1, 999999999}, {-1, 100000}, {1, 123456789}, {1, 999999999}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "side " << row.side << ", score " << row.score);
        hud->hudSide = row.side;
        player->score.set(row.score);
        // The counter has run up to the score.
        hud->scoreCounter.setValue(float(row.score) + 3.0f);
        const testsupport::TextMeasure score = measureFont(global->fontMedium);
        ASSERT_GT(score.pixels, 0u);
        const float laidOut = global->fontMedium->measureText(false, nullptr, 0, formatThousands(row.score)).width;
        EXPECT_GE(score.width(), int(laidOut * ppu * 0.9)) << "digits are missing";
        const int fromEdge = row.side < 0 ? score.left : width - 1 - score.right;
        const int farEnd = row.side < 0 ? score.right : width - 1 - score.left;
        EXPECT_GE(fromEdge, int(2.0 * ppu)) << "cut by the screen edge";
        EXPECT_LT(farEnd, gauge) << "under the heat gauge";
        EXPECT_GE(score.ratio, 4.5);
    }
}

// A bonus popup's caption and points stand apart on its tag and inside the screen, for the
// longest captions and points the game gives (a caption too long for the points beside it is cut),
// on either side; a run of five stands under the score corner, inside the screen.
TEST_F(ContextHudTest, ABonusPopupsCaptionAndPointsStandApartInsideTheScreen)
{
    addLocalPlayer();
    const double ppu = unitPixels();
    const int width = zeq->pZeqGraphics->backBufferWidth;
    // The list of popups given, slid in (after half a second) and not yet scrolling.
    auto shot = [&](std::initializer_list<std::pair<const char16_t*, const char16_t*>> popups) {
        hud->bonusList.deleteChildren();
        hud->listScroll = 0.0f;
        for (const auto& p : popups)
            hud->bonusList.addChild(new BonusPopup(0x80ff8000u, hud->hudSide, p.first, p.second));
        for (int i = 0; i < 6; ++i)
            hud->tickContents(0.0, 0.1);
        return draw();
    };
    const struct {
        const char16_t* caption;
        const char16_t* points;
    } rows[] = {{u"Firepower", u"1,300"},
                {u"Early bird", u"2,000"},
                {u"Career medals awarded", u"(\x000c"
                                           u"3)"},
                {u"Max power!", u"100,000"},
                {u"Pecking order", u"500,000,000"}};
    for (int side : {-1, 1}) {
        hud->hudSide = side;
        for (const auto& row : rows) {
            SCOPED_TRACE(::testing::Message() << "side " << side << ", " << wideToUtf8(row.caption));
            const auto tag = shot({{u"", u""}});
            const testsupport::TextMeasure caption = testsupport::measureText(*shot({{row.caption, u""}}), *tag);
            const testsupport::TextMeasure points = testsupport::measureText(*shot({{u"", row.points}}), *tag);
            ASSERT_GT(caption.pixels, 0u);
            ASSERT_GT(points.pixels, 0u);
            // The caption starts at the screen edge's side, the points end at the other.
            const testsupport::TextMeasure& outer = side < 0 ? caption : points;
            const testsupport::TextMeasure& inner = side < 0 ? points : caption;
            EXPECT_GE(inner.left - outer.right, int(3.0 * ppu)) << "caption and points overlap";
            const int fromEdge = side < 0 ? caption.left : width - 1 - caption.right;
            EXPECT_GE(fromEdge, int(2.0 * ppu)) << "cut by the screen edge";
            EXPECT_GE(caption.ratio, 4.5);
        }
        // Five at once: one under the other below the score corner, all inside the screen.
        const auto empty = shot({});
        const testsupport::TextMeasure run = testsupport::measureText(*shot({{u"Early bird", u"2,000"},
                                                                             {u"Firepower", u"1,300"},
                                                                             {u"Max power!", u"100,000"},
                                                                             {u"Multi-kill", u"600"},
                                                                             {u"Clean sweep", u"3,000"}}),
                                                                      *empty);
        EXPECT_GE(side < 0 ? run.left : width - 1 - run.right, 0);
        EXPECT_GE(run.top, int(32.0 * ppu)) << "over the score corner";
        EXPECT_GE(run.height(), int(4 * ContextHud::POPUP_SPACING * ppu)) << "five rows";
    }
    hud->bonusList.deleteChildren();
}

// The progress gauge (a boss's health) stands on its plate at the bottom middle, clear of the
// upper screen where bosses stand; its percentage is as large as the score's digits and stands out
// from the plate; a tip given meanwhile stands above the plate.
TEST_F(ContextHudTest, TheProgressGaugeStandsAtTheBottomWithALegiblePercentage)
{
    addLocalPlayer();
    const double ppu = unitPixels();
    const int height = zeq->pZeqGraphics->backBufferHeight;
    gc->state = GameController::STATE_PLAYING;
    gc->waveStatistics.destructionRemaining.set(1000);
    gc->waveStatistics.destructionCounter.set(128);
    hud->tickContents(0.0, 0.01);
    const auto without = draw();
    gc->unlockables[GameControllerView::UNLOCKABLEPROGRESSINDICATOR] = true;
    ASSERT_TRUE(gc->isDestructionMeterVisible());
    hud->tickContents(0.0, 0.01);
    EXPECT_NEAR(hud->progressBar->progress, 0.872f, 1e-4f);

    const testsupport::TextMeasure gauge = testsupport::measureText(*draw(), *without);
    ASSERT_GT(gauge.pixels, 0u);
    const int plateTop = height - int((ContextHud::GAUGE_PLATE_HEIGHT + 1.0f) * ppu);
    EXPECT_GE(gauge.top, plateTop) << "the gauge reaches up into the play";
    EXPECT_GE(gauge.bottom, height - 3) << "the plate stands on the bottom edge";

    // The percentage: the medium font's text in the lower half (the score is in the upper).
    const testsupport::TextMeasure percentage = measureFont(global->fontMedium, 0, height / 2);
    ASSERT_GT(percentage.pixels, 0u);
    EXPECT_GE(percentage.top, plateTop);
    EXPECT_GE(percentage.ratio, 4.5);
    // Nearly as tall as the score's digits, which are in the same font.
    const TextExtent digit = global->fontMedium->measureText(false, nullptr, 0, u"0");
    EXPECT_GE(percentage.height(), int(0.6f * digit.height * ppu));

    // A tip given meanwhile: what it adds to the frame.
    gc->local_setMessage(9, 0, 5.0f, u"Press fire");
    hud->tickContents(0.0, 0.5);
    const auto tipped = draw();
    gc->local_setMessage(9, 0, 5.0f, u"");
    const testsupport::TextMeasure tip = testsupport::measureText(*tipped, *draw());
    ASSERT_GT(tip.pixels, 0u);
    EXPECT_LT(tip.bottom, plateTop) << "the tip lies on the gauge";
}

// A network game's scoreboard: each player's name in the player's colour, however dark, and the
// column's title and values stand out from the board.
TEST_F(ContextHudTest, TheScoreboardsNamesAndValuesStandOutFromTheBoard)
{
    PlayerInfo* player = addLocalPlayer();
    player->name = u"Commander";
    client->gameType = NetRole::GAME_LAN;
    player->score.set(123456);
    const double ppu = unitPixels();
    const int width = zeq->pZeqGraphics->backBufferWidth;
    // The board: the top right, two rows high.
    const float rowsTop = ContextHud::SCOREBOARD_MARGIN + ContextHud::SCOREBOARD_TOP_GAP;
    const float rowHeight = ContextHud::SCOREBOARD_ROW;
    const int left = width - int((ContextHud::SCOREBOARD_MARGIN + ContextHud::SCOREBOARD_WIDTH) * ppu);
    const int right = width - int(ContextHud::SCOREBOARD_MARGIN * ppu);
    const int bottom = int((rowsTop + 2 * rowHeight) * ppu);
    for (uint32_t colour : {0xff102890u, 0xff000000u, 0xffff8000u, 0xffffffffu, 0x80202020u}) {
        SCOPED_TRACE(::testing::Message() << std::hex << colour);
        player->colourKey = colour;
        const auto with = draw();
        player->name.clear();
        const auto without = draw();
        player->name = u"Commander";
        const testsupport::TextMeasure name = testsupport::measureText(*with, *without, left, 0, right, bottom);
        ASSERT_GT(name.pixels, 0u);
        EXPECT_GE(name.ratio, 4.5);
    }
    // The title's row and the player's: the brightest pixel of the text in the row against the
    // board midway between the name and value columns, where no text stands.
    const auto board = draw();
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row == 0 ? "the title" : "the score");
        const int top = int((rowsTop + rowHeight * row) * ppu),
                  rowBottom = int((rowsTop + rowHeight * (row + 1)) * ppu);
        double text = 0.0;
        // Inside the board's rim.
        for (int y = top; y < rowBottom - int(2 * ppu); ++y)
            for (int x = left + int(4 * ppu); x < right - int(4 * ppu); ++x)
                text = std::max(text, testsupport::luminance(board->pixels[size_t(y) * board->width + x]));
        const int middle = (left + right) / 2 + int(10 * ppu), rowMiddle = (top + rowBottom) / 2;
        const double behind = testsupport::luminance(board->pixels[size_t(rowMiddle) * board->width + middle]);
        EXPECT_GE(testsupport::contrastRatio(text, behind), 4.5);
    }
    client->gameType = NetRole::GAME_LOCAL;
}

// A network game's scoreboard stands inside the screen with its rim whole: a margin from the top
// and from the right edge, the rim down its right side and along its top, and the widest score's
// digits inside the rim.
TEST_F(ContextHudTest, TheScoreboardKeepsAMarginInsideTheScreenWithItsRimWhole)
{
    PlayerInfo* player = addLocalPlayer();
    player->score.set(999999999);
    const std::unique_ptr<CapturedImage> solo = draw();
    client->gameType = NetRole::GAME_LAN;
    const std::unique_ptr<CapturedImage> board = draw();
    player->score.set(1);
    const std::unique_ptr<CapturedImage> small = draw();
    client->gameType = NetRole::GAME_LOCAL;
    const double ppu = unitPixels();
    const int width = board->width;
    const testsupport::TextMeasure shown = testsupport::measureText(*board, *solo);
    ASSERT_GT(shown.pixels, 0u);
    // At least 4 units (6 px on the test's frame) between the rim and the right and top edges: a
    // panel flush with them reads as cut off.
    const int least = int(4.0 * ppu);
    EXPECT_GE(width - 1 - shown.right, least) << "from the right edge";
    EXPECT_GE(shown.top, least) << "from the top edge";
    // The rim's blue: lit down the board's rightmost column and along its top row, but for the
    // rounded corners.
    const auto rim = [&](int x, int y) {
        const uint32_t c = board->pixels[size_t(y) * board->width + x];
        return (c & 0xffu) > 0x80u && (c & 0xffu) > ((c >> 16) & 0xffu) + 0x30u;
    };
    int down = 0, along = 0;
    for (int y = shown.top; y <= shown.bottom; ++y)
        down += rim(shown.right, y) || rim(shown.right - 1, y) ? 1 : 0;
    for (int x = shown.left; x <= shown.right; ++x)
        along += rim(x, shown.top) || rim(x, shown.top + 1) ? 1 : 0;
    EXPECT_GE(down, shown.height() * 6 / 10);
    EXPECT_GE(along, shown.width() * 8 / 10);
    // The digits of 999,999,999 that 1 does not cover end inside the board, clear of its rim.
    const testsupport::TextMeasure digits = testsupport::measureText(*board, *small);
    ASSERT_GT(digits.pixels, 0u);
    EXPECT_LE(digits.right, shown.right - int(ContextHud::SCOREBOARD_PADDING * ppu / 2));
}
