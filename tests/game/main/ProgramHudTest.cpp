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

// A solo game in a real window: the first planet opens with the interlude (the opening's
// placeholder), which goes by itself, and the game is then played under the HUD. F9 in the game
// saves the frame: the score corner's blue panel with the score at the top left, the heat gauge
// beside it, and the counter corner's icons at the bottom left.
TEST(ProgramHudTest, ASoloGameOpensWithTheInterludeAndIsPlayedUnderTheHud)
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
