// A solo game of the real program in a window: the first planet's interlude comes and goes, and the
// HUD's corners are read back from the pixels of the screenshot F9 saves.
#include "support/TestSupport.h"
#include "tests/game/main/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace programrun;

namespace
{

// The screenshots F9 saved in a data folder, oldest first, each as rows of 0xRRGGBB from the top.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

std::vector<Shot> savedShots(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".bmp") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<Shot> shots;
    for (const fs::path& file : files) {
        const std::string bytes = testsupport::readBytes(file.string());
        if (bytes.size() < 54) continue;
        const auto u32 = [&](size_t at) {
            return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
                   uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
        };
        Shot shot;
        shot.width = int(u32(18));
        shot.height = int(u32(22));
        const size_t stride = (size_t(shot.width) * 3 + 3) & ~size_t(3);
        if (bytes.size() < 54 + stride * size_t(shot.height)) continue;
        shot.pixels.resize(size_t(shot.width) * size_t(shot.height));
        // Bottom row first, B G R.
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                const size_t p = 54 + stride * size_t(shot.height - 1 - y) + size_t(x) * 3;
                shot.pixels[size_t(y) * size_t(shot.width) + size_t(x)] =
                    uint32_t(uint8_t(bytes[p + 2])) << 16 | uint32_t(uint8_t(bytes[p + 1])) << 8 | uint8_t(bytes[p]);
            }
        shots.push_back(std::move(shot));
    }
    return shots;
}

// Pixels of a rectangle (fractions of the frame) that the test accepts.
int countPixels(const Shot& shot, float left, float top, float right, float bottom,
                const std::function<bool(int r, int g, int b)>& accept)
{
    int n = 0;
    for (int y = int(top * float(shot.height)); y < int(bottom * float(shot.height)); ++y)
        for (int x = int(left * float(shot.width)); x < int(right * float(shot.width)); ++x) {
            const uint32_t c = shot.at(x, y);
            n += accept(int(c >> 16), int((c >> 8) & 0xff), int(c & 0xff)) ? 1 : 0;
        }
    return n;
}

// A solo game in a real window: the first planet opens with the interlude (the opening's
// placeholder), which goes by itself, and the game is then played under the HUD. F9 in the game
// saves the frame: the score corner's blue panel with the score at the top left, the heat gauge
// beside it, and the counter corner's icons at the bottom left.
TEST(Program, ASoloGameOpensWithTheInterludeAndIsPlayedUnderTheHud)
{
    const std::string script = writeScript("program-script-hud", "30 F9\n");
    ChildRun run("program-hud", headless({{"KZ5_START_GAME", "solo"}, {"KZ5_INPUT_SCRIPT", script}}), {}, programPath(),
                 WINDOWED);
    testsupport::waitUntil(
        [&] {
            return !savedShots(run.dataFolder()).empty() ||
                   findLine(run.logLines(), "Zeq::~Zeq(): Initiating shutdown...") >= 0;
        },
        std::chrono::seconds(120));
    kill(run.pid, SIGTERM);
    ASSERT_EQ(run.wait(), 0) << run.output();
    const auto lines = run.logLines();
    // The game began (its start is told while the interlude may already be open), and the
    // interlude opened and closed by itself.
    EXPECT_GE(exactLine(lines, "MessageViewer::addMessage(): > Play!"), 0);
    int at = -1;
    for (const char* text : {"MyRootObject::local_setOverlay(): Overlay: ContextInterlude",
                             "MyRootObject::local_removeOverlay(): Overlay closed"}) {
        const int next = exactLine(lines, text, at + 1);
        ASSERT_GT(next, at) << text;
        at = next;
    }
    const std::vector<Shot> shots = savedShots(run.dataFolder());
    ASSERT_EQ(shots.size(), 1u);
    const Shot& shot = shots[0];
    ASSERT_GT(shot.width, 0);
    // The score corner: its blue panel and the score's white digits in the top left.
    EXPECT_GT(countPixels(shot, 0.0f, 0.0f, 0.25f, 0.06f, [](int r, int g, int b) { return b > 90 && b > r + 40; }),
              400);
    EXPECT_GT(
        countPixels(shot, 0.0f, 0.0f, 0.25f, 0.07f, [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; }),
        10);
    // The counter corner's icons along the bottom left: the red ship, the yellow bolt, the green apple.
    const auto bottomLeft = [&](const std::function<bool(int, int, int)>& accept) {
        return countPixels(shot, 0.0f, 0.92f, 0.3f, 1.0f, accept);
    };
    EXPECT_GT(bottomLeft([](int r, int g, int b) { return r > 200 && g < 130 && b < 130; }), 20);
    EXPECT_GT(bottomLeft([](int r, int g, int b) { return r > 200 && g > 180 && b < 110; }), 20);
    EXPECT_GT(bottomLeft([](int r, int g, int b) { return g > 180 && r < 140 && b < 140; }), 20);
    expectCleanShutdown(lines);
}

} // namespace
