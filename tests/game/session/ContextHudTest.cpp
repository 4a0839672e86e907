// The in-game HUD drawn headless on a client role: the message lines where they stand and only
// while they last.
#include "game/session/ContextHud.h"

#include "engine/input/ZeqInput.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRole.h"
#include "game/effects/MessageText.h"
#include "game/online/MyServer.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "support/GameFixture.h"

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

    std::unique_ptr<MyClient> client;
    std::unique_ptr<GameController> gc;
    ContextHud* hud = nullptr;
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
    // The name column: from 201 units left of the right edge, 128 units wide.
    const int nameLeft = int((w - 201) * ppu), nameRight = int((w - 201 + 128) * ppu);

    // Without names only the names' places change: the rows below the title, one per player.
    for (PlayerInfo* p : players)
        p->name.clear();
    std::unique_ptr<CapturedImage> nameless = draw();
    for (int row = 0; row < 5; ++row) {
        const int top = int((2 + 24 * row) * ppu), bottom = int((2 + 24 * (row + 1)) * ppu);
        const int changed = diff(*board, *nameless, top, bottom, nameLeft, nameRight);
        if (row >= 1 && row <= 3)
            EXPECT_GT(changed, 20) << row;
        else
            EXPECT_EQ(changed, 0) << row;
    }

    // The scoreboard's background ends below the last row, 24 units lower with each player.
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
    // Three players and the title: four rows of 24 units below the top.
    EXPECT_NEAR(lowestOfThree, 4 * 24 * ppu, 2.0);
    players[2]->bDead = true;
    const int lowestOfTwo = lowest(*draw());
    ASSERT_GT(lowestOfTwo, 0);
    EXPECT_NEAR(lowestOfThree - lowestOfTwo, 24 * ppu, 1.5);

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
