// A menu screen with a panel, buttons and the quit question over it, drawn headless and compared
// with a stored picture (at a quarter of the resolution, within a tolerance). Run with
// KZ5_UPDATE_REFERENCES=1 to write the picture again after a deliberate change of the look; a
// copy of the frame at full size is left in the test's data folder for a person to look at.
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/frontend/gui/ContextPopup.h"
#include "game/frontend/gui/MenuItem.h"
#include "platform/ImageWriter.h"
#include "support/GameFixture.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>

namespace
{

namespace fs = std::filesystem;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // rows from the top
};

// Averages blocks of `factor` x `factor` pixels.
Picture shrink(const CapturedImage& image, int factor)
{
    Picture out;
    out.width = image.width / factor;
    out.height = image.height / factor;
    out.pixels.resize(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            uint32_t sum[4] = {};
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    const uint32_t p = image.pixels[size_t(y * factor + dy) * image.width + size_t(x * factor + dx)];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (p >> (8 * c)) & 0xFFu;
                }
            uint32_t p = 0;
            for (int c = 0; c < 4; ++c)
                p |= (sum[c] / uint32_t(factor * factor)) << (8 * c);
            out.pixels[size_t(y) * out.width + x] = p | 0xFF000000u;
        }
    }
    return out;
}

// The uncompressed 32-bit TGA that encodeTGA writes.
bool readTga(const std::string& path, Picture& out)
{
    const std::vector<uint8_t> bytes = testsupport::readByteVector(path);
    if (bytes.size() < 18 || bytes[2] != 2 || bytes[16] != 32) return false;
    out.width = bytes[12] | (bytes[13] << 8);
    out.height = bytes[14] | (bytes[15] << 8);
    const size_t offset = 18 + bytes[0];
    if (bytes.size() < offset + size_t(out.width) * out.height * 4) return false;
    const bool bTopFirst = (bytes[17] & 0x20) != 0;
    out.pixels.resize(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const int row = bTopFirst ? y : out.height - 1 - y;
        for (int x = 0; x < out.width; ++x) {
            const uint8_t* p = &bytes[offset + (size_t(row) * out.width + x) * 4];
            out.pixels[size_t(y) * out.width + x] =
                uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        }
    }
    return true;
}

class MenuScreenshotTest : public testsupport::GameFixture
{
};

TEST_F(MenuScreenshotTest, AMenuWithButtonsAndAQuestionLooksAsStored)
{
    auto* menu = new ContextMenu();
    menu->bDeleteWhenDone = true;
    menu->addChild(new MenuPanel(V3(0, 20, 0), false, u"Options", 360, 300));
    menu->addItem(new MenuButton(V3(0, 80, 0), u"Start game", u"Fly the next mission"));
    menu->addItem(new MenuButton(V3(0, 20, 0), u"High scores", u""));
    auto* disabled = new MenuButton(V3(0, -40, 0), u"Online game", u"");
    disabled->disabled = true;
    menu->addItem(disabled);
    menu->addItem(new MenuBackButton(V3(0, -160, 0), u"Back", u""));
    game->contextManager->addChildContext(menu);
    pointAt(V3(790, 10, 0));
    frames(2);
    int answer = -1;
    auto* popup = new ContextPopup();
    popup->title = u"Quit";
    popup->text = u"Are you sure?";
    popup->okCaption = u"Yes";
    popup->cancelCaption = u"No";
    popup->result = &answer;
    popup->buildLayout();
    game->contextManager->addChildContext(popup);
    frames(40);

    ZeqGraphics* g = zeq->pZeqGraphics;
    g->beginFrame();
    g->clear(0xff000000u);
    game->contextManager->renderEntry();
    std::unique_ptr<CapturedImage> frame(g->captureBackBuffer());
    ASSERT_GE(frame->width, 800);
    frame->saveImageTGA(utf8ToWide(engine->dataFolder) + u"/menu-with-popup.tga");

    const Picture small = shrink(*frame, 4);
    const std::string source = std::getenv("KZ5_TEST_SOURCE_DIR") ? std::getenv("KZ5_TEST_SOURCE_DIR") : "..";
    const std::string referencePath = source + "/tests/game/frontend/gui/reference/menu-with-popup.tga";
    if (std::getenv("KZ5_UPDATE_REFERENCES")) {
        testsupport::writeBytes(referencePath, platform::encodeTGA(small.width, small.height, small.pixels.data()));
        GTEST_SKIP() << "reference written to " << referencePath;
    }
    Picture reference;
    ASSERT_TRUE(readTga(referencePath, reference)) << referencePath;
    ASSERT_EQ(reference.width, small.width);
    ASSERT_EQ(reference.height, small.height);
    size_t differing = 0;
    double total = 0.0;
    for (size_t i = 0; i < small.pixels.size(); ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int a = int((small.pixels[i] >> (8 * c)) & 0xFFu), b = int((reference.pixels[i] >> (8 * c)) & 0xFFu);
            worst = std::max(worst, std::abs(a - b));
            total += std::abs(a - b);
        }
        differing += worst > 24;
    }
    EXPECT_LT(differing, small.pixels.size() / 100) << "pixels that differ clearly";
    EXPECT_LT(total / double(small.pixels.size() * 3), 2.0) << "mean difference per channel";

    // The picture is not empty: the panel, the buttons and the white question text are there.
    size_t lit = 0;
    for (uint32_t p : small.pixels)
        lit += (p & 0x00FFFFFFu) != 0;
    EXPECT_GT(lit, small.pixels.size() / 10);
}

} // namespace
