// The real game program, started as a child process without a display: it must build the engine
// and the game, run frames and shut down in the engine's numbered order with status 0, fail with a
// non-zero status when it cannot open its window or lacks its static configuration, and keep aside
// and name the damaged files it finds at the start.
#include "game/session/ProfileData.h"
#include "game/session/ProfileManager.h"
#include "support/TestSupport.h"
#include "tests/game/main/ProgramRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace programrun;

namespace
{

TEST(ProgramStartTest, StartsRunsFramesAndShutsDownInOrder)
{
    ChildRun run("program-start", headless({{"KZ5_QUIT_AFTER_FRAMES", "5"}}), {"--first", "two words"}, programPath(),
                 WINDOWED);
    ASSERT_EQ(run.wait(), 0) << run.output();
    auto lines = run.logLines();
    EXPECT_GE(findLine(lines, "Command-line parameter: [--first]"), 0);
    EXPECT_GE(findLine(lines, "Command-line parameter: [two words]"), 0);
    int started = findLine(lines, "Zeq::Zeq(): Started.");
    int loop = findLine(lines, "createZEQ(): Entering game loop.");
    int rendered = findLine(lines, "Zeq::~Zeq(): Rendered 5 frames, avg=");
    ASSERT_GE(started, 0);
    EXPECT_GT(loop, started);
    EXPECT_GT(rendered, loop);
    EXPECT_GT(findLine(lines, "Zeq::~Zeq(): 1..."), rendered);
    expectCleanShutdown(lines);
}

TEST(ProgramStartTest, ReachesTheMenuThroughTheStartUpScreenAndLeavesItsFilesOnExit)
{
    ChildRun run("program-menu", headless({{"KZ5_QUIT_AFTER_FRAMES", "60"}}), {}, programPath(), WINDOWED);
    ASSERT_EQ(run.wait(), 0) << run.output();
    auto lines = run.logLines();
    const int loop = findLine(lines, "createZEQ(): Entering game loop.");
    const int ready = findLine(lines, "Global::initPostLoader(): Global initialization complete at t=");
    ASSERT_GE(loop, 0);
    EXPECT_GT(ready, loop);
    expectCleanShutdown(lines);
    EXPECT_TRUE(fs::exists(run.dataFolder() / "KZ5.pro"));
    EXPECT_TRUE(fs::exists(run.dataFolder() / "KZ5.hst"));
}

TEST(ProgramStartTest, FirstRunWritesEveryServicesSettings)
{
    ChildRun run("program-firstrun", headless({{"KZ5_QUIT_AFTER_FRAMES", "2"}}));
    ASSERT_EQ(run.wait(), 0) << run.output();
    std::string cfg = testsupport::readBytes(run.dataFolder() / "KZ5.cfg");
    for (const char* key :
         {"[Zeq]\r\n", "debugCode=1\r\n", "debugLevel=0\r\n", "defaultLanguage=-2\r\n", "bTickWhilePaused=No\r\n",
          "warning=Do NOT modify this file", "[ZeqGraphics]\r\n", "bFullScreen=", "[ZeqAudio]\r\n", "[ZeqInput]\r\n",
          "[FontCache]\r\n", "[ZeqNetwork]\r\nbEmulateLocalhost=Yes\r\n"})
        EXPECT_NE(cfg.find(key), std::string::npos) << key << "\n" << cfg;
}

TEST(ProgramStartTest, TerminationSignalClosesLikeTheCloseButton)
{
    ChildRun run("program-signal", headless(), {}, programPath(), WINDOWED);
    // Wait until the game runs, then ask it to end as a desktop session would.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return findLine(run.logLines(), "createZEQ(): Entering game loop.") >= 0; }, std::chrono::seconds(30)));
    kill(run.pid, SIGTERM);
    ASSERT_EQ(run.wait(), 0) << run.output();
    expectCleanShutdown(run.logLines());
}

TEST(ProgramStartTest, WindowCreationFailureExitsNonZero)
{
    // No display and no headless switch, then a video driver that does not exist.
    ChildRun noDisplay("program-nodisplay", {});
    EXPECT_NE(noDisplay.wait(), 0);
    EXPECT_NE(noDisplay.output().find("could not create the main window"), std::string::npos) << noDisplay.output();

    ChildRun badDriver("program-baddriver", {{"SDL_VIDEODRIVER", "no-such-driver"}});
    EXPECT_NE(badDriver.wait(), 0);
    EXPECT_NE(badDriver.output().find("could not create the main window"), std::string::npos) << badDriver.output();
}

// The program copied into a folder of its own, with the given static configuration beside it
// (none when empty).
std::string programCopy(const std::string& name, const std::string& staticConfig)
{
    fs::path dir = testsupport::makeTempDir(name);
    fs::copy_file(programPath(), dir / "kz5");
    if (!staticConfig.empty()) testsupport::writeBytes(dir / "KZ5.cfg.static", staticConfig);
    return (dir / "kz5").string();
}

TEST(ProgramStartTest, StaticConfigurationMustBeCompleteBesideTheProgram)
{
    struct Row {
        const char* name;
        const char* config;
        const char* message;
    } rows[] = {
        {"static-missing", "", "KZ5.cfg.static"},
        {"static-nokey", "[Language]\r\nsingleLanguage=0\r\nlanguageMask=\r\n",
         "Key 'ditherDepth' could not be found in section 'Graphics'."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ChildRun run(std::string(row.name) + "-run", headless({{"KZ5_QUIT_AFTER_FRAMES", "1"}}), {},
                     programCopy(row.name, row.config));
        EXPECT_EQ(run.wait(), 255);
        EXPECT_NE(run.output().find(row.message), std::string::npos) << run.output();
    }
}

TEST(ProgramStartTest, AStartWaveNamingNoWaveClassIsLoggedAndIgnored)
{
    ChildRun run("program-startwave-unknown",
                 headless({{"KZ5_QUIT_AFTER_FRAMES", "5"}, {"KZ5_START_WAVE", "0x12345678"}}), {}, programPath(),
                 WINDOWED);
    ASSERT_EQ(run.wait(), 0) << run.output();
    EXPECT_GE(lineWith(run.logLines(), "KZ5_START_WAVE=0x12345678 names no wave class; ignored."), 0);
}

// A first start over damaged files: a profiles file with one byte flipped and settings that are
// garbage. The program starts with the defaults, says on stderr and on the first screen which
// files it did not use and where it kept them, keeps their bytes unchanged and writes new files.
TEST(ProgramStartTest, DamagedFilesAreKeptAsideAndNamedOnStderrAndTheFirstScreen)
{
    std::string profiles;
    {
        ChildRun first("program-damaged-source", headless({{"KZ5_QUIT_AFTER_FRAMES", "2"}}));
        ASSERT_EQ(first.wait(), 0) << first.output();
        profiles = testsupport::readBytes(first.dataFolder() / "KZ5.pro");
    }
    ASSERT_GT(profiles.size(), 80u);
    profiles[80] = static_cast<char>(profiles[80] ^ 0x10);
    const std::string settings("\x13\x00garbage\xff", 10);
    const std::string script = writeScript("program-damaged-script", "1 Escape\n2 Escape\n");
    ChildRun run("program-damaged", headless({{"KZ5_INPUT_SCRIPT", script}}), {}, programPath(), settings,
                 {{"KZ5.pro", profiles}});
    const std::string told = "ContextFileNotice::onActivate(): > The profiles in '";
    bool bTold = false;
    testsupport::waitUntil(
        [&] {
            const auto lines = run.logLines();
            bTold = findLine(lines, told) >= 0;
            return bTold || findLine(lines, "Zeq::~Zeq(): Initiating shutdown...") >= 0;
        },
        std::chrono::seconds(120));
    kill(run.pid, SIGTERM);
    ASSERT_EQ(run.wait(), 0) << run.output();
    ASSERT_TRUE(bTold);

    const std::string folder = run.dataFolder().string() + "/";
    const std::vector<std::string> keptProfiles = testsupport::keptDamagedCopies(folder + "KZ5.pro");
    const std::vector<std::string> keptSettings = testsupport::keptDamagedCopies(folder + "KZ5.cfg");
    ASSERT_EQ(keptProfiles.size(), 1u);
    ASSERT_EQ(keptSettings.size(), 1u);
    EXPECT_EQ(testsupport::readBytes(keptProfiles[0]), profiles);
    EXPECT_EQ(testsupport::readBytes(keptSettings[0]), settings);
    const std::string proName = fs::path(keptProfiles[0]).filename().string();
    const std::string cfgName = fs::path(keptSettings[0]).filename().string();

    const std::string err = run.output();
    for (const std::string& line : {"KZ5: The settings in '" + folder +
                                        "KZ5.cfg' cannot be used (a zero byte at offset 1). The file is kept as '" +
                                        cfgName + "'; the defaults are in use.\n",
                                    "KZ5: The profiles in '" + folder +
                                        "KZ5.pro' cannot be used (the digest does not match (damaged, edited, "
                                        "renamed or from another version)). The file is kept as '" +
                                        proName + "'; the defaults are in use.\n"})
        EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;

    // The first screen the player meets, above the beta notice, names both.
    const auto lines = run.logLines();
    const int top = exactLine(lines, "ContextManager::tickContents(): Top screen: ContextFileNotice");
    ASSERT_GE(top, 0);
    EXPECT_GT(findLine(lines, "ContextFileNotice::onActivate(): > The settings in '" + folder + "KZ5.cfg'", top), top);
    EXPECT_GT(findLine(lines, told + folder + "KZ5.pro' cannot be used", top), top);
    expectCleanShutdown(lines);

    // New files in their places, beside the kept ones.
    EXPECT_NE(testsupport::readBytes(folder + "KZ5.cfg").find("[Zeq]"), std::string::npos);
    const std::string written = testsupport::readBytes(folder + "KZ5.pro");
    EXPECT_FALSE(written.empty());
    EXPECT_NE(written, profiles);
    EXPECT_EQ(testsupport::keptDamagedCopies(folder + "KZ5.pro"), keptProfiles);
}

// A solo game started over a saved game whose digest is right but whose contents do not read: the
// file is kept aside byte for byte and named on stderr, a new game starts, and the program closes
// as usual, with the saved game no longer marked in the profile it leaves.
TEST(ProgramStartTest, ASavedGameThatDoesNotReadIsKeptAsideAndANewGameStarts)
{
    const fs::path dir = testsupport::makeTempDir("program-savegame-files");
    uint32_t profileId = 0;
    {
        ProfileManager profiles(utf8ToWide(dir.string()));
        profiles.addProfile(u"Tester");
        profileId = profiles.getCurrentProfile().profileId;
        profiles.getCurrentProfile().bSavedWave = true;
    }
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".W%08x", profileId);
    const uint8_t contents[] = {0x7f, 0x7f, 0x7f, 0x7f, 0x01};
    const std::vector<uint8_t> sealed = ProfileData::sealSavegame(contents, sizeof contents);
    const std::string saved(sealed.begin(), sealed.end());
    ChildRun run("program-savegame", headless({{"KZ5_START_GAME", "solo"}}), {}, programPath(), WINDOWED,
                 {{"KZ5.pro", testsupport::readBytes(dir / "KZ5.pro")}, {std::string("KZ5.pro") + suffix, saved}});
    const std::string joined = "MyRootObject::server_playerConnected(): Player '";
    EXPECT_GE(waitForLine(run, joined, std::chrono::seconds(120)), 0);
    kill(run.pid, SIGTERM);
    ASSERT_EQ(run.wait(), 0) << run.output();

    const std::string path = (run.dataFolder() / ("KZ5.pro" + std::string(suffix))).string();
    const std::vector<std::string> kept = testsupport::keptDamagedCopies(path);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(testsupport::readBytes(kept[0]), saved);
    EXPECT_FALSE(fs::exists(path));
    const std::string told = "The saved game in '" + path +
                             "' cannot be used (its objects cannot be read). The file is kept as '" +
                             fs::path(kept[0]).filename().string() + "'; the defaults are in use.";
    EXPECT_NE(run.output().find("KZ5: " + told + "\n"), std::string::npos) << run.output();
    const auto lines = run.logLines();
    const int found = findLine(lines, "MyRootObject::start(): Found savegame type 0. ");
    ASSERT_GE(found, 0);
    EXPECT_EQ(countLines(lines, told), 1);
    EXPECT_GT(findLine(lines, joined, found), found);
    expectCleanShutdown(lines);
    ProfileManager left(utf8ToWide(run.dataFolder().string()));
    EXPECT_FALSE(left.getCurrentProfile().bSavedWave);
}

} // namespace
