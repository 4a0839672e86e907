// The message viewer: wrapping, how many lines it keeps, the fade after the newest message on the
// engine's scripted clock, the log line of every message and where growing-upward lines stand.
#include "game/frontend/gui/MessageViewer.h"

#include "engine/media/animation/Camera.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "support/GameFixture.h"
#include "support/TestSupport.h"

namespace
{

class MessageViewerTest : public testsupport::GameFixture
{
};

TEST_F(MessageViewerTest, KeepsTheNewestLinesAndLogsEveryMessage)
{
    MessageViewer viewer;
    EXPECT_EQ(viewer.width, 790);
    EXPECT_EQ(viewer.font, game->fontMedium);
    EXPECT_FLOAT_EQ(viewer.lineSpacing, -float(game->fontMedium->fontHeight));
    for (int i = 1; i <= 10; ++i)
        viewer.addMessage(formatString(u"message %d", i));
    ASSERT_EQ(viewer.lines.size(), 9u);
    EXPECT_EQ(viewer.lines.front(), u"message 2");
    EXPECT_EQ(viewer.lines.back(), u"message 10");

    // A message that wraps into several lines pushes out as many.
    viewer.width = 120;
    viewer.addMessage(u"one two three four five six seven");
    ASSERT_EQ(viewer.lines.size(), 9u);
    int wrapped = 0;
    for (const UString& line : viewer.lines)
        wrapped += line.rfind(u"message", 0) == 0 ? 0 : 1;
    EXPECT_GE(wrapped, 3);
    EXPECT_EQ(viewer.lines.front(), formatString(u"message %d", 2 + wrapped));
    EXPECT_EQ(viewer.lines.back().find(u"seven"), viewer.lines.back().size() - 5);

    // Text from outside is shown and logged as text, never read as a format.
    viewer.addMessage(u"100%s %d {ff00ff00}");
    const std::vector<std::string> lines = engine->logLines();
    EXPECT_GE(testsupport::findLine(lines, "MessageViewer::addMessage(): > message 1"), 0);
    EXPECT_GE(testsupport::findLine(lines, "MessageViewer::addMessage(): > 100%s %d {ff00ff00}"), 0);

    // An empty message adds no line but is logged and restarts the fade.
    const size_t before = viewer.lines.size();
    clock.advance(3.0);
    viewer.addMessage(u"");
    EXPECT_EQ(viewer.lines.size(), before);
    EXPECT_DOUBLE_EQ(viewer.lastMessageTime, MessageViewer::now());
}

TEST_F(MessageViewerTest, FadesOutDuringTheLastSecondOfItsFadeTime)
{
    MessageViewer viewer;
    viewer.fadeTime = 5.0;
    viewer.addMessage(u"hello");
    struct Row {
        double after;
        float alpha;
    } rows[] = {{0.0, 1.0f}, {3.9, 1.0f}, {4.0, 1.0f}, {4.5, 0.5f}, {5.0, 0.0f}, {7.0, 0.0f}};
    const double start = MessageViewer::now();
    for (const Row& row : rows) {
        clock.advance(start + row.after - MessageViewer::now());
        viewer.tick(0.0, 0.0);
        EXPECT_NEAR(viewer.alpha, row.alpha, 1e-3) << row.after;
    }
    viewer.addMessage(u"again");
    viewer.tick(0.0, 0.0);
    EXPECT_FLOAT_EQ(viewer.alpha, 1.0f);
}

// The rows of the frame that hold drawn text, from the top.
std::vector<int> textRows(const CapturedImage& image)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if ((image.pixels[size_t(y) * image.width + x] & 0x00FFFFFFu) != 0) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

TEST_F(MessageViewerTest, GrowingUpwardKeepsTheNewestLineAtItsPosition)
{
    MessageViewer viewer;
    viewer.growUpward = true;
    viewer.lineSpacing = -20.0f;
    viewer.position = V3(0, -200, 0);
    viewer.addMessage(u"first");
    viewer.addMessage(u"second");
    viewer.addMessage(u"third");
    ZeqGraphics* g = zeq->pZeqGraphics;
    // Drawn on the menu's camera: world y -200 is 40 pixels above the bottom edge.
    auto* screen = new Context();
    screen->bDeleteWhenDone = true;
    screen->clearColour = 0xff000000u;
    game->contextManager->addChildContext(screen);
    frame();
    g->beginFrame();
    g->clear(0xff000000u);
    screen->camera->render();
    viewer.render();
    std::unique_ptr<CapturedImage> image(g->captureBackBuffer());
    const std::vector<int> rows = textRows(*image);
    ASSERT_FALSE(rows.empty());
    // Three lines of text from world y -160 (the oldest's top) down to the newest's bottom.
    const float pixelsPerUnit = float(image->height) / 480.0f;
    EXPECT_NEAR(float(rows.front()), (240.0f - (-160.0f + 0.0f)) * pixelsPerUnit, 25.0f * pixelsPerUnit);
    const float fontHeight = float(game->fontMedium->fontHeight);
    EXPECT_LE(float(rows.back()), (240.0f + 200.0f + fontHeight) * pixelsPerUnit + 2.0f);
    EXPECT_GT(float(rows.back()), (240.0f + 200.0f) * pixelsPerUnit);
    screen->bDone = true;
    frame();
}

} // namespace
