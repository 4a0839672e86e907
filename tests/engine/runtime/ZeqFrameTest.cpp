// The engine's frame: its measures and rings, the frame limiter and the console's pacing, the
// console's and the graph's overlays, F9's screenshots and the frames drawn one in many.
#include "engine/runtime/Zeq.h"

#include "engine/core/object/ZeqBase.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/runtime/Console.h"
#include "platform/GfxDevice.h"
#include "platform/KeyCodes.h"

#include "support/ManualTimeSource.h"
#include "support/TestEngine.h"
#include "support/TestSupport.h"
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace
{

using testsupport::ManualTimeSource;
using testsupport::TestEngine;

TEST(ZeqFrameTest, FirstFrameMeasuresFromItsOwnStartAndRingsWrap)
{
    TestEngine engine("frame-stats");
    engine->frame(nullptr);
    EXPECT_EQ(engine->frameCount, 1);
    // The first frame's interval runs from its own start to its release by the frame timer.
    EXPECT_DOUBLE_EQ(engine->fps, 1.0 / (engine->timerWaitEndTime - engine->tickStartTime));
    EXPECT_GT(engine->totalFrameWorkTime, 0.0);
    EXPECT_EQ(engine->lastFrameTime, engine->timerWaitEndTime);

    engine->frameCount = Zeq::FRAME_RING - 1;
    engine->frameWorkRing[0] = 12345;
    engine->frame(nullptr);
    EXPECT_EQ(engine->frameCount, Zeq::FRAME_RING);
    EXPECT_LT(engine->frameWorkRing[0], 1000) << "frame 512 writes the entry of frame 0";
}

TEST(ZeqFrameTest, ConsoleFpsCommandPacesTheFrames)
{
    ManualTimeSource clock;
    TestEngine engine("frame-pacing", "", &clock);
    engine->pConsole->executeCommand(u"fps 0.02");
    EXPECT_EQ(engine->timer.period, 0.02);
    EXPECT_EQ(engine->timer.lastTime, engine->timer.previousTime);
    double start = engine->timer.lastTime;
    clock.waits.clear();
    for (int i = 0; i < 5; ++i)
        engine->frame(nullptr);
    // On a clock that stands still while the frame works, each frame waits one whole period.
    ASSERT_EQ(clock.waits.size(), 5u);
    for (double wait : clock.waits)
        EXPECT_NEAR(wait, 0.02, 1e-6);
    EXPECT_NEAR(engine->timer.lastTime - start, 5 * 0.02, 1e-6);
    EXPECT_NEAR(engine->timer.lastTime - engine->timer.previousTime, 0.02, 1e-6);
}

// A screen whose tick takes the given work time on the test's clock, frame after frame.
class TimedWorkScreen : public Context
{
public:
    TimedWorkScreen(ManualTimeSource& clock, std::vector<double> work) : clock(clock), work(std::move(work)) {}
    void tickContents(double, double) override
    {
        if (!work.empty()) clock.advance(work[size_t(frames++) % work.size()]);
    }

private:
    ManualTimeSource& clock;
    std::vector<double> work;
    int frames = 0;
};

TEST(ZeqFrameTest, TheFrameRateHoldsTheMaximumWhateverEachFramesWork)
{
    ManualTimeSource clock;
    TestEngine engine("frame-held-rate", "", &clock);
    engine->pConsole->executeCommand(u"fps 0.01");
    // Work that changes from frame to frame, some of it leaving under a millisecond of the period.
    TimedWorkScreen screen(clock, {0.001, 0.0095, 0.002, 0.0099, 0.0, 0.006, 0.00995});
    engine->frame(&screen);
    const int64_t start = clock.nanoseconds;
    constexpr int FRAMES = 70;
    for (int i = 0; i < FRAMES; ++i) {
        engine->frame(&screen);
        SCOPED_TRACE(i);
        EXPECT_NEAR(engine->fps, 100.0, 1e-6);
    }
    EXPECT_NEAR(double(clock.nanoseconds - start) * 1e-9, FRAMES * 0.01, 1e-6);
    // A frame that overruns the period shows its own, slower rate.
    TimedWorkScreen slow(clock, {0.025});
    engine->frame(&slow);
    EXPECT_NEAR(engine->fps, 40.0, 1e-6);
}

} // namespace

namespace
{

// Pixels of exactly this colour (or, for white, of any light grey: text is antialiased) in the
// rows from the bottom up to `rows` (from the top with a negative count).
int countPixels(uint32_t rgb, int rows)
{
    auto matches = [rgb](uint32_t pixel) {
        uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        if (rgb == 0xFFFFFFu) return r >= 0x80 && r == g && g == b;
        return (pixel & 0x00FFFFFFu) == rgb;
    };
    CapturedImage* image = zeq->pZeqGraphics->captureBackBuffer();
    int n = 0;
    int first = rows > 0 ? image->height - rows : 0;
    int last = rows > 0 ? image->height : -rows;
    for (int y = first; y < last; ++y)
        for (int x = 0; x < image->width; ++x)
            if (matches(image->at(x, y))) ++n;
    delete image;
    return n;
}

int countBottomPixels(uint32_t rgb, int rows)
{
    return countPixels(rgb, rows);
}

TEST(ZeqFrameTest, TextBitsWriteLinesAndTheGraphBitDrawsNone)
{
    TestEngine engine("frame-text");
    struct Row {
        int debugLevel;
        bool bText, bGraph;
    } rows[] = {{0, false, false}, {3, true, false}, {4, false, true}, {7, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.debugLevel);
        std::fill(std::begin(engine->frameWorkRing), std::end(engine->frameWorkRing), 20);
        engine->debugLevel = row.debugLevel;
        engine->frame(nullptr);
        EXPECT_EQ(countPixels(0xFFFFFFu, -120) > 20, row.bText);
        EXPECT_EQ(countPixels(0xFF0000u, 40) > 400, row.bGraph);
    }
}

TEST(ZeqFrameTest, OpenConsoleShowsItsLines)
{
    TestEngine engine("frame-console");
    engine->pConsole->print(u"Hello from the console");
    engine->frame(nullptr);
    EXPECT_EQ(countPixels(0xFFFFFFu, -120), 0);
    engine->pConsole->bOpen = true;
    engine->frame(nullptr);
    EXPECT_GT(countPixels(0xFFFFFFu, -120), 20);
}

TEST(ZeqFrameTest, GraphBitDrawsTheFrameTimeGraph)
{
    TestEngine engine("frame-graphs");
    std::fill(std::begin(engine->frameWorkRing), std::end(engine->frameWorkRing), 20);
    engine->frame(nullptr);
    EXPECT_EQ(countBottomPixels(0xFF0000u, 40), 0) << "no overlay while debugLevel is 0";
    std::fill(std::begin(engine->frameWorkRing), std::end(engine->frameWorkRing), 20);
    engine->debugLevel = 4;
    engine->frame(nullptr);
    // 511 of the 512 values stand at 20 ms, so the line runs flat along most of its width.
    EXPECT_GT(countBottomPixels(0xFF0000u, 40), 400);
}

} // namespace

namespace
{

// The screenshots in the data folder, by name.
std::vector<std::string> screenshots(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("KZ5 ", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ZeqFrameTest, F9SavesOneScreenshotPerPress)
{
    TestEngine engine("frame-screenshot");
    ZeqInput* input = engine->pZeqInput;
    // The keys are set here rather than read from the keyboard.
    input->bTrackKeyboard = false;
    auto keys = [&](std::initializer_list<int> down, std::initializer_list<int> before) {
        std::fill(std::begin(input->keyState), std::end(input->keyState), 0);
        std::fill(std::begin(input->previousKeyState), std::end(input->previousKeyState), 0);
        for (int k : down)
            input->keyState[k] = 0x80;
        for (int k : before)
            input->previousKeyState[k] = 0x80;
    };
    keys({DIK_F9}, {});
    engine->frame(nullptr);
    auto shots = screenshots(engine.dataFolder);
    ASSERT_EQ(shots.size(), 1u);
    const std::regex name(R"(KZ5 \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d \d+\.\d{3}\.(bmp|tga))");
    EXPECT_TRUE(std::regex_match(shots[0], name)) << shots[0];
    EXPECT_EQ(shots[0].substr(shots[0].size() - 4), ".bmp");

    keys({DIK_F9}, {DIK_F9}); // held: no new picture
    engine->frame(nullptr);
    EXPECT_EQ(screenshots(engine.dataFolder).size(), 1u);

    keys({DIK_F9, DIK_RSHIFT}, {DIK_RSHIFT});
    engine->frame(nullptr);
    shots = screenshots(engine.dataFolder);
    ASSERT_EQ(shots.size(), 2u);
    int tga = 0;
    for (const std::string& shot : shots)
        tga += shot.substr(shot.size() - 4) == ".tga";
    EXPECT_EQ(tga, 1);
}

} // namespace

namespace
{

// Clears the whole back buffer in a colour of its own in each frame it is rendered in, and notes
// the time and step of every tick and render.
class FrameColour : public ZeqBase
{
public:
    static uint32_t colourOf(int frame)
    {
        return 0xFF000040u | uint32_t(frame * 12 % 256) << 16 | uint32_t(frame) << 8;
    }
    void tick(double time, double dt) override
    {
        ++ticks;
        journal.push_back("tick " + std::to_string(time) + " " + std::to_string(dt));
    }
    void render() override
    {
        journal.push_back("render " + std::to_string(ticks));
        zeq->pZeqGraphics->clear(colourOf(ticks));
    }
    int ticks = 0;
    std::vector<std::string> journal;
};

// The colour in the middle of the back buffer.
uint32_t sparseCentreColour()
{
    std::unique_ptr<CapturedImage> image(zeq->pZeqGraphics->captureBackBuffer());
    return image->at(image->width / 2, image->height / 2) | 0xFF000000u;
}

// The first pixel of a saved BMP (bottom left, B G R).
uint32_t sparseBmpColour(const std::string& path)
{
    const std::string bytes = testsupport::readBytes(path);
    if (bytes.size() < 57) return 0;
    return 0xFF000000u | uint32_t(uint8_t(bytes[56])) << 16 | uint32_t(uint8_t(bytes[55])) << 8 | uint8_t(bytes[54]);
}

TEST(ZeqFrameTest, OneFrameInAsManyAsAskedIsDrawnAndPresentedAndSoIsEveryScreenshotsFrame)
{
    TestEngine engine("frame-sparse");
    ZeqInput* input = engine->pZeqInput;
    input->bTrackKeyboard = false;
    Context root;
    auto* stamp = new FrameColour();
    root.addChild(stamp);
    GfxDevice* device = engine->pZeqGraphics->dxDevice;
    engine->drawOneFrameIn = 4;
    for (int frame = 1; frame <= 9; ++frame) {
        SCOPED_TRACE(frame);
        const uint32_t presents = device->presentCount();
        engine->frame(&root);
        ASSERT_EQ(engine->frameCount, frame);
        // The first frame, then every fourth: 1, 5 and 9.
        const int lastDrawn = frame - (frame - 1) % 4;
        EXPECT_EQ(device->presentCount() - presents, lastDrawn == frame ? 1u : 0u);
        // Every frame ticks and renders; only the drawn ones reach the back buffer.
        EXPECT_EQ(stamp->ticks, frame);
        EXPECT_EQ(sparseCentreColour(), FrameColour::colourOf(lastDrawn));
    }
    // F9 in the tenth frame: it is drawn and presented, and the picture saved is its own.
    std::fill(std::begin(input->keyState), std::end(input->keyState), 0);
    std::fill(std::begin(input->previousKeyState), std::end(input->previousKeyState), 0);
    input->keyState[DIK_F9] = 0x80;
    const uint32_t presents = device->presentCount();
    engine->frame(&root);
    EXPECT_EQ(device->presentCount() - presents, 1u);
    EXPECT_EQ(sparseCentreColour(), FrameColour::colourOf(10));
    const auto shots = screenshots(engine.dataFolder);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(sparseBmpColour(engine.dataFolder + shots[0]), FrameColour::colourOf(10));
    // Every frame again.
    input->keyState[DIK_F9] = 0;
    engine->drawOneFrameIn = 1;
    engine->frame(&root);
    EXPECT_EQ(device->presentCount() - presents, 2u);
    EXPECT_EQ(sparseCentreColour(), FrameColour::colourOf(11));
}

TEST(ZeqFrameTest, WhatIsTickedAndRenderedIsTheSameWhetherAFrameIsDrawnOrNot)
{
    // Two runs on clocks that stand still while a frame works: every frame drawn, and one in seven.
    std::vector<std::string> journals[2];
    for (int run = 0; run < 2; ++run) {
        ManualTimeSource clock;
        TestEngine engine(run == 0 ? "frame-every" : "frame-one-in-seven", "", &clock);
        engine->drawOneFrameIn = run == 0 ? 1 : 7;
        Context root;
        auto* stamp = new FrameColour();
        root.addChild(stamp);
        for (int frame = 0; frame < 30; ++frame)
            engine->frame(&root);
        journals[run] = stamp->journal;
    }
    ASSERT_EQ(journals[0].size(), 60u);
    EXPECT_EQ(journals[0], journals[1]);
}

} // namespace
