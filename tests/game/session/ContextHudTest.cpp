// The in-game HUD drawn headless on a client role: the message lines where they stand and only
// while they last.
#include "game/session/ContextHud.h"

#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRole.h"
#include "game/effects/MessageText.h"
#include "game/online/MyServer.h"
#include "game/session/GameController.h"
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
