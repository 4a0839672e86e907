// The in-game HUD drawn headless: the message lines where they stand and only while they last,
// and the bonus popups the controller shows through it.
#include "game/session/ContextHud.h"

#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/effects/MessageText.h"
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
        gc = std::make_unique<GameController>();
        hud = new ContextHud;
        gc->addChild(hud);
        gc->hudContext = hud;
    }
    void TearDown() override
    {
        gc.reset();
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

TEST_F(ContextHudTest, BonusPopupsRiseOnTheRightInTheirColourAndFade)
{
    tick(0.0);
    ASSERT_TRUE(gc->showBonusPopup);
    gc->showBonusPopup(0xFF00FF00u, u"Bonus!", u"x2");
    tick(0.1);
    std::unique_ptr<CapturedImage> image = draw();
    // Green title on the right half, nothing on the left.
    EXPECT_GT(lit(*image, 0.0f, 1.0f, 0.5f, 1.0f, 0x0000FF00u), 20);
    EXPECT_EQ(lit(*image, 0.0f, 1.0f, 0.0f, 0.5f), 0);
    EXPECT_EQ(lit(*image, 0.0f, 1.0f, 0.5f, 1.0f, 0x00FF0000u), lit(*image, 0.0f, 1.0f, 0.5f, 1.0f, 0x000000FFu));
    tick(ContextHud::POPUP_SECONDS);
    EXPECT_TRUE(hud->popups.empty());
    EXPECT_EQ(lit(*draw(), 0.0f, 1.0f), 0);

    // Only the newest four are kept.
    for (int i = 0; i < 6; ++i)
        gc->showBonusPopup(0xFFFFFFFFu, formatString(u"B%d", i), UString());
    ASSERT_EQ(hud->popups.size(), ContextHud::MAX_POPUPS);
    EXPECT_EQ(hud->popups.front().title, UString(u"B2"));
}
