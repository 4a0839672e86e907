// The real game program, started as a child process without a display: it must build the engine
// and the game, run frames and shut down in the engine's numbered order with status 0, and fail
// with a non-zero status when it cannot open its window; copies of it meet in local-network games
// on the game's port and part as their players see it.
#include "engine/core/files/FileManager.h"
#include "engine/core/files/SaveBlob.h"
#include "engine/net/NetAddress.h"
#include "game/session/ProfileData.h"
#include "game/session/ProfileManager.h"
#include "platform/UdpSocket.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

std::string programPath()
{
    // ctest names the build folder; run by hand, the test program sits in <build>/tests.
    const char* bin = std::getenv("KZ5_TEST_BINARY_DIR");
    fs::path build = bin ? fs::path(bin) : fs::canonical("/proc/self/exe").parent_path().parent_path();
    return (build / "bin" / "kz5").string();
}

// The settings file of a windowed test configuration.
const char* const WINDOWED = "[ZeqGraphics]\r\nbFullScreen=No\r\n";

// A child run of the program in its own folder, with the environment given plus the few inherited
// variables below and, when `settings` is not empty, a settings file already in its data folder.
struct ChildRun {
    fs::path dir;
    pid_t pid = -1;
    int status = -1;
    bool bReaped = false;

    // `files`: more files put into the data folder before the start, by name. `network`: the network
    // namespace the copy runs in (a path under /proc; empty: this process's).
    ChildRun(const std::string& name, std::map<std::string, std::string> env, std::vector<std::string> args = {},
             std::string program = programPath(), const std::string& settings = "",
             const std::map<std::string, std::string>& files = {}, const std::string& network = "")
    {
        dir = testsupport::makeTempDir(name);
        if (!settings.empty()) testsupport::writeBytes(dataFolder() / "KZ5.cfg", settings);
        for (const auto& [fileName, bytes] : files)
            testsupport::writeBytes(dataFolder() / fileName, bytes);
        env["HOME"] = dir.string();
        env["XDG_DATA_HOME"] = (dir / "data").string();
        // The search path, and in sanitized builds the sanitizers' options and suppressions.
        for (const char* inherited : {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(inherited)) env.emplace(inherited, value);
        std::vector<std::string> envText;
        for (auto& [k, v] : env)
            envText.push_back(k + "=" + v);
        pid = fork();
        if (pid == 0) {
            if (!network.empty()) {
                const int ns = open(network.c_str(), O_RDONLY | O_CLOEXEC);
                if (ns < 0 || setns(ns, CLONE_NEWNET) != 0) _exit(122);
                close(ns);
            }
            if (chdir(dir.c_str()) != 0) _exit(120);
            int out = open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 2);
            dup2(out, 1);
            std::vector<char*> argv{program.data()};
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            std::vector<char*> envp;
            for (auto& e : envText)
                envp.push_back(e.data());
            envp.push_back(nullptr);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(121);
        }
    }

    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    // A child that a failed test left running goes with it, so that it holds no port afterwards.
    ~ChildRun()
    {
        if (pid <= 0 || bReaped) return;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }

    // Exit status, or -1 after killing a child that did not end in time.
    int wait(double seconds = 60.0)
    {
        auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds));
        bReaped = true;
        if (testsupport::waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit)) {
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return code != 0 && onlyLeakTracerFailed() ? 0 : code;
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }

    fs::path dataFolder() const { return dir / "data" / "Velmoran" / "KZ5" / "0.01BETA"; }
    fs::path logPath() const { return dataFolder() / "KZ5.log"; }

    std::vector<std::string> logLines() const { return testsupport::readLogEntries(logPath()); }

    std::string output() const { return testsupport::readBytes(dir / "stderr.txt"); }

    // In sanitized builds the leak checker stops every thread at exit. Should its own tracer thread
    // crash doing so (test.sh switches off the one cause seen so far), that says nothing of the
    // program. Any other sanitizer report still fails the run.
    bool onlyLeakTracerFailed() const
    {
        const std::string text = output();
        auto has = [&](const char* s) { return text.find(s) != std::string::npos; };
        return has("LeakSanitizer has encountered a fatal error") &&
               !has("ERROR: LeakSanitizer: detected memory leaks") && !has("ERROR: AddressSanitizer") &&
               !has("runtime error:");
    }
};

std::map<std::string, std::string> headless(std::map<std::string, std::string> extra = {})
{
    extra["KZ5_HEADLESS"] = "1";
    return extra;
}

using testsupport::findLine;

void expectCleanShutdown(const std::vector<std::string>& lines)
{
    int at = findLine(lines, "Zeq::~Zeq(): Initiating shutdown...");
    ASSERT_GE(at, 0);
    for (int step = 1; step <= 14; ++step) {
        int next = findLine(lines, "Zeq::~Zeq(): " + std::to_string(step) + "...", at + 1);
        ASSERT_GT(next, at) << "step " << step;
        at = next;
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Zeq::~Zeq(): Done. Clean exit.");
}

TEST(Program, StartsRunsFramesAndShutsDownInOrder)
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

TEST(Program, ReachesTheMenuThroughTheStartUpScreenAndLeavesItsFilesOnExit)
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

TEST(Program, FirstRunWritesEveryServicesSettings)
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

TEST(Program, TerminationSignalClosesLikeTheCloseButton)
{
    ChildRun run("program-signal", headless(), {}, programPath(), WINDOWED);
    // Wait until the game runs, then ask it to end as a desktop session would.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return findLine(run.logLines(), "createZEQ(): Entering game loop.") >= 0; }, std::chrono::seconds(30)));
    kill(run.pid, SIGTERM);
    ASSERT_EQ(run.wait(), 0) << run.output();
    expectCleanShutdown(run.logLines());
}

TEST(Program, WindowCreationFailureExitsNonZero)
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

TEST(Program, StaticConfigurationMustBeCompleteBesideTheProgram)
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

} // namespace

namespace
{

int waitForLine(const ChildRun& run, const std::string& text, std::chrono::seconds limit)
{
    int at = -1;
    testsupport::waitUntil(
        [&] {
            const auto lines = run.logLines();
            for (int i = 0; i < int(lines.size()); ++i)
                if (lines[size_t(i)].find(text) != std::string::npos) {
                    at = i;
                    return true;
                }
            return false;
        },
        limit);
    return at;
}

int countLines(const std::vector<std::string>& lines, const std::string& text)
{
    int n = 0;
    for (const std::string& line : lines)
        n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

} // namespace

TEST(Program, StartsASoloGameFromTheMenuAndPlaysTheFirstWavesThrough)
{
    // From an empty data folder, as a first start; the ship flies itself, ten times as fast.
    ChildRun run("program-solo",
                 headless({{"KZ5_START_GAME", "solo"}, {"KZ5_AUTOPLAY", "10"}, {"KZ5_STOP_AFTER_WAVE", "1"}}));
    ASSERT_EQ(run.wait(180.0), 0) << run.output();
    const auto lines = run.logLines();
    int at = -1;
    for (const char* text : {"ContextNetManager::ContextNetManager(): Starting net manager for gametype 0, "
                             "bFriendsGame=0, bDoNotMatch=0",
                             "ContextNetManager::onStateChange(): State=6",
                             "ContextNetManager::onStateChange(): State=7", "MessageViewer::addMessage(): > Play!"}) {
        const int next = findLine(lines, text, at + 1);
        ASSERT_GT(next, at) << text;
        at = next;
    }
    // The server and the client each built the first wave's formation, and built it alike.
    const std::string formation = "Wave::logFormation(): Wave 0 (WaveFirst): 48 objects: 1 EnemyQueueKeepN, 9 "
                                  "EnemyQueueTimed, 3 GridFormation, 6 NavEnemy, 5 Quoblin, 24 Quobling";
    EXPECT_EQ(countLines(lines, "Wave::logFormation(): "), 4);
    const int server = findLine(lines, formation, at + 1);
    ASSERT_GT(server, at);
    const int client = findLine(lines, formation, server + 1);
    ASSERT_GT(client, server);
    // The ship shot every creature down: the wave ended by itself, and the game closed after it.
    EXPECT_EQ(countLines(lines, "still running after 180 s"), 0);
    EXPECT_EQ(countLines(lines, "Autoplay: wave "), 0);
    const int next = findLine(lines, "GameController::enterWaveEnd(): Wave is now 1", client + 1);
    ASSERT_GT(next, client);
    // Then the second wave, its grid of cells, built alike too, and shot down as well.
    const std::string second = "Wave::logFormation(): Wave 1 (WaveClassic2x2D): 32 objects: 16 Quoblin, 16 Quobling";
    const int server2 = findLine(lines, second, next + 1);
    ASSERT_GT(server2, next);
    const int client2 = findLine(lines, second, server2 + 1);
    ASSERT_GT(client2, server2);
    const int after = findLine(lines, "GameController::enterWaveEnd(): Wave is now 2", client2 + 1);
    ASSERT_GT(after, client2);
    EXPECT_GT(findLine(lines, "GameController::enterWaveEnd(): Wave 1 has ended; closing.", after + 1), after);
    expectCleanShutdown(lines);
}

TEST(Program, LocalNetworkGameIsHostedByTheFirstAndJoinedByTheSecond)
{
    // Both copies look for a host on the game's port; the first finds none and hosts there.
    const auto env = headless({{"KZ5_START_GAME", "lan"}});
    ChildRun host("program-lan-host", env, {}, programPath(), WINDOWED);
    ASSERT_GE(waitForLine(host, "> Waiting for remote client...", std::chrono::seconds(60)), 0) << host.output();
    auto hostLines = host.logLines();
    if (findLine(hostLines, "MessageViewer::addMessage(): > Could not open network port") >= 0) {
        kill(host.pid, SIGTERM);
        host.wait();
        GTEST_SKIP() << "the game's port is in use on this machine";
    }
    EXPECT_GE(waitForLine(host, "> No replies. Creating server...", std::chrono::seconds(1)), 0);
    EXPECT_GE(waitForLine(host, "Bound to address: 0.0.0.0:23016.", std::chrono::seconds(1)), 0);

    ChildRun guest("program-lan-guest", env, {}, programPath(), WINDOWED);
    EXPECT_GE(waitForLine(guest, "> Play!", std::chrono::seconds(60)), 0) << guest.output();
    EXPECT_GE(waitForLine(host, "> Play!", std::chrono::seconds(60)), 0) << host.output();
    // Each side's client hears of both players.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return countLines(guest.logLines(), "joined.") >= 2 && countLines(host.logLines(), "joined.") >= 3; },
        std::chrono::seconds(30)));
    EXPECT_EQ(findLine(guest.logLines(), "MessageViewer::addMessage(): > No replies. Creating server..."), -1);

    kill(guest.pid, SIGTERM);
    EXPECT_EQ(guest.wait(), 0) << guest.output();
    kill(host.pid, SIGTERM);
    EXPECT_EQ(host.wait(), 0) << host.output();
    expectCleanShutdown(host.logLines());
}

namespace
{

// The first entry from `from` on that holds the text, or -1.
int lineWith(const std::vector<std::string>& lines, const std::string& text, int from = 0)
{
    for (int i = from; i < int(lines.size()); ++i)
        if (lines[size_t(i)].find(text) != std::string::npos) return i;
    return -1;
}

} // namespace

TEST(Program, AutoplayPlaysALevelWaveAndClosesAfterTheWaveAsked)
{
    // A wave of the first planet with a level: its level-playing wave is played, not skipped (a
    // wave whose class the program lacks is skipped: the autoplay tests of the controller show
    // that, as long as there is one).
    ChildRun run("program-autoplay",
                 headless({{"KZ5_START_GAME", "solo"},
                           {"KZ5_AUTOPLAY", "10"},
                           {"KZ5_START_WAVE", "30"},
                           {"KZ5_STOP_AFTER_WAVE", "30"}}),
                 {}, programPath(), WINDOWED);
    ASSERT_EQ(run.wait(240.0), 0) << run.output();
    const auto lines = run.logLines();
    EXPECT_EQ(countLines(lines, "is not built"), 0);
    const int formation = lineWith(lines, "Wave::logFormation(): Wave 30 (WavePlayLevel): 0 objects");
    ASSERT_GE(formation, 0);
    const int next = lineWith(lines, "Wave is now 31", formation);
    EXPECT_GT(next, formation);
    EXPECT_GT(lineWith(lines, "Wave 30 has ended; closing.", next), next);
    // The game began at wave 30: no other wave was made.
    EXPECT_EQ(countLines(lines, "Wave::logFormation(): Wave 31"), 0);
    expectCleanShutdown(lines);
}

// The sanitized pass's program runs several times slower than the plain one; the guard against a
// hung copy grows with it.
#if defined(__SANITIZE_ADDRESS__)
constexpr double WAVE_RUN_LIMIT = 900.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr double WAVE_RUN_LIMIT = 900.0;
#else
constexpr double WAVE_RUN_LIMIT = 240.0;
#endif
#else
constexpr double WAVE_RUN_LIMIT = 240.0;
#endif

// What the server logs when a scripted run loses its last ship before its stop wave ended (the
// program then closes).
const std::string GAME_OVER_LINE = "Game over in wave ";

TEST(Program, AutoplayPlaysEachEarlyWaveThroughAlike)
{
    // Each wave alone, from an empty data folder, the ship flying itself ten times as fast; the
    // copies run side by side. The formation lines begin as given (whole, but for random sizes), at
    // the headless screen's size.
    struct Row {
        int wave;
        const char* formation;
    };
    const Row rows[] = {
        {1, "Wave 1 (WaveClassic2x2D): 32 objects: 16 Quoblin, 16 Quobling"},
        {2, "Wave 2 (WaveBarrierIntroduction5): 41 objects: 16 Barrier5Type0, 6 EnemyQueueTimed, 1 GridFormation, "
            "2 PathRunner, 16 Quoblin"},
        // Half the headless screen's 480 high: rows of 3, 5, 6, 7, 9, 10, 12 and 13.
        {3, "Wave 3 (WaveAmphitheatre): 75 objects: 1 EnemyQueueKeepN, 8 NavEnemy, 1 PathRunner, 35 Quoblin, "
            "30 Quobling"},
        {5, "Wave 5 (WaveSurfing): 234 objects: 1 EnemyQueueKeepN, 4 EnemyQueueTimed, 64 NavEnemy, 5 PathRunner, "
            "96 Quoblin, 64 Quobling"},
        // Random school sizes: the start of the line.
        {22, "Wave 22 (WaveSwimming5): "},
        // The blocks come up through the bottom of the screen, where the ship flies: it dodges them.
        {63, "Wave 63 (WaveUShape): 157 objects: 1 EnemyQueueKeepN, 6 GridFormation, 6 NavEnemy, 52 Quoblin, "
             "92 Quobling"},
    };
    std::vector<std::unique_ptr<ChildRun>> runs;
    for (const Row& row : rows) {
        const std::string n = std::to_string(row.wave);
        runs.push_back(std::make_unique<ChildRun>("program-wave-" + n,
                                                  headless({{"KZ5_START_GAME", "solo"},
                                                            {"KZ5_AUTOPLAY", "10"},
                                                            {"KZ5_START_WAVE", n},
                                                            {"KZ5_STOP_AFTER_WAVE", n}}),
                                                  std::vector<std::string>{}, programPath(), WINDOWED));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.wave);
        ASSERT_EQ(runs[i]->wait(WAVE_RUN_LIMIT), 0) << runs[i]->output();
        const auto lines = runs[i]->logLines();
        // The server and the client each logged the formation, the same line.
        const std::string prefix = "Wave::logFormation(): ";
        ASSERT_EQ(countLines(lines, prefix), 2);
        const int server = lineWith(lines, prefix);
        const int client = lineWith(lines, prefix, server + 1);
        EXPECT_EQ(lines[size_t(server)], lines[size_t(client)]);
        const std::string logged = lines[size_t(server)].substr(lines[size_t(server)].find(prefix));
        EXPECT_EQ(logged.rfind(prefix + row.formation, 0), 0u) << logged;
        EXPECT_GT(lineWith(lines, "Wave is now " + std::to_string(row.wave + 1), client), client);
        EXPECT_EQ(countLines(lines, "still running after 180 s"), 0);
        EXPECT_EQ(countLines(lines, GAME_OVER_LINE), 0) << "the ship lived through the wave";
        EXPECT_EQ(countLines(lines, "Autoplay: wave "), 0) << "every wave on the way is built";
        expectCleanShutdown(lines);
    }
}

// Plays global wave `wave` alone from an empty data folder, the ship flying itself ten times as
// fast: both roles log the same formation line (`formation`, whole), the wave ends before the 180 s
// limit, the next wave follows and the program closes cleanly after it.
void playWaveAloneAndExpectItAlike(const std::string& runName, int wave, const std::string& formation)
{
    const std::string n = std::to_string(wave);
    ChildRun run(
        runName,
        headless(
            {{"KZ5_START_GAME", "solo"}, {"KZ5_AUTOPLAY", "10"}, {"KZ5_START_WAVE", n}, {"KZ5_STOP_AFTER_WAVE", n}}),
        {}, programPath(), WINDOWED);
    ASSERT_EQ(run.wait(WAVE_RUN_LIMIT), 0) << run.output();
    const auto lines = run.logLines();
    ASSERT_EQ(countLines(lines, "Wave::logFormation(): "), 2);
    const int server = lineWith(lines, formation);
    ASSERT_GE(server, 0);
    const int client = lineWith(lines, formation, server + 1);
    ASSERT_GT(client, server);
    EXPECT_EQ(countLines(lines, "still running after 180 s"), 0);
    EXPECT_EQ(countLines(lines, "Autoplay: wave "), 0);
    const int next =
        lineWith(lines, "GameController::enterWaveEnd(): Wave is now " + std::to_string(wave + 1), client + 1);
    ASSERT_GT(next, client);
    EXPECT_GT(lineWith(lines, "GameController::enterWaveEnd(): Wave " + n + " has ended; closing.", next + 1), next);
    expectCleanShutdown(lines);
}

TEST(Program, AutoplayPlaysTheCornFireworksThroughAlike)
{
    // Alone, so that the copies above keep their share of the machine: twelve fireworks rise one
    // after another under the reversed camera, the ship flying itself ten times as fast.
    playWaveAloneAndExpectItAlike(
        "program-wave-47", 47,
        "Wave::logFormation(): Wave 47 (WaveCornFireworks): 13 objects: 12 CornFirework, 1 EnemyQueueTimed");
}

TEST(Program, AutoplayPlaysTheCrossingsAlikeUntilTheWaveOrTheShipIsDone)
{
    // The crossers and their bombs fly through the pilot's low patrol: the run ends with the wave
    // (about 6,400 frames; the program then closes) or, should the pilot lose its last ship, with
    // the game over (the program closes then too), either way after both peers built the same
    // formation.
    ChildRun run("program-wave-61",
                 headless({{"KZ5_START_GAME", "solo"},
                           {"KZ5_AUTOPLAY", "10"},
                           {"KZ5_START_WAVE", "61"},
                           {"KZ5_STOP_AFTER_WAVE", "61"},
                           {"KZ5_QUIT_AFTER_FRAMES", "12000"}}),
                 {}, programPath(), WINDOWED);
    ASSERT_EQ(run.wait(WAVE_RUN_LIMIT), 0) << run.output();
    const auto lines = run.logLines();
    const std::string formation = "Wave::logFormation(): Wave 61 (Wave360Crossing): 31 objects: 1 EnemyQueueTimed, 15 "
                                  "Quobling, 15 UfoPilotBomber";
    ASSERT_EQ(countLines(lines, "Wave::logFormation(): "), 2);
    const int server = lineWith(lines, formation);
    ASSERT_GE(server, 0);
    const int client = lineWith(lines, formation, server + 1);
    ASSERT_GT(client, server);
    const bool bEnded = lineWith(lines, "Wave is now 62", client) > client;
    const bool bGameOver = lineWith(lines, GAME_OVER_LINE, client) > client;
    EXPECT_TRUE(bEnded || bGameOver);
    EXPECT_EQ(countLines(lines, "still running after 180 s"), 0);
    expectCleanShutdown(lines);
}

TEST(Program, AutoplayPlaysATrafficWaveThroughAlike)
{
    // As the early waves: alone from an empty data folder, the ship flying itself ten times as fast.
    // The formation line is the same on the server and the client, whole at the headless screen's
    // size.
    struct Row {
        int wave;
        const char* formation;
    };
    const Row rows[] = {
        {41, "Wave 41 (Wave4Astronauts): 25 objects: 4 Astronaut5, 2 EnemyQueueTimed, 3 PathRunner, 16 Quobling"},
    };
    std::vector<std::unique_ptr<ChildRun>> runs;
    for (const Row& row : rows) {
        const std::string n = std::to_string(row.wave);
        runs.push_back(std::make_unique<ChildRun>("program-traffic-" + n,
                                                  headless({{"KZ5_START_GAME", "solo"},
                                                            {"KZ5_AUTOPLAY", "10"},
                                                            {"KZ5_START_WAVE", n},
                                                            {"KZ5_STOP_AFTER_WAVE", n}}),
                                                  std::vector<std::string>{}, programPath(), WINDOWED));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.wave);
        ASSERT_EQ(runs[i]->wait(WAVE_RUN_LIMIT), 0) << runs[i]->output();
        const auto lines = runs[i]->logLines();
        const std::string prefix = "Wave::logFormation(): ";
        ASSERT_EQ(countLines(lines, prefix), 2);
        int last = -1;
        for (int at = lineWith(lines, prefix); at >= 0; at = lineWith(lines, prefix, at + 1)) {
            EXPECT_EQ(lines[size_t(at)].substr(lines[size_t(at)].find(prefix)), prefix + row.formation);
            last = at;
        }
        EXPECT_GT(lineWith(lines, "Wave is now " + std::to_string(row.wave + 1), last), last);
        EXPECT_EQ(countLines(lines, "still running after 180 s"), 0);
        EXPECT_EQ(countLines(lines, "Autoplay: wave "), 0);
        expectCleanShutdown(lines);
    }
}

TEST(Program, AStartWaveNamingNoWaveClassIsLoggedAndIgnored)
{
    ChildRun run("program-startwave-unknown",
                 headless({{"KZ5_QUIT_AFTER_FRAMES", "5"}, {"KZ5_START_WAVE", "0x12345678"}}), {}, programPath(),
                 WINDOWED);
    ASSERT_EQ(run.wait(), 0) << run.output();
    EXPECT_GE(lineWith(run.logLines(), "KZ5_START_WAVE=0x12345678 names no wave class; ignored."), 0);
}

namespace
{

// Local-network games of real copies, each from an empty data folder, on the game's port.
const std::string HOSTING = "NetConnection::NetConnection(): Bound to address: 0.0.0.0:23016.";

// A network of its own for a pair of copies: a child process holds a new network namespace whose
// loopback is up, also answers to 192.0.2.2/24 and carries the default route, so that a broadcast
// to the game's port reaches every copy in it and no copy elsewhere. Making one needs the right to
// create namespaces; without it `path` stays empty.
struct PrivateNetwork {
    pid_t holder = -1;
    std::string path;

    PrivateNetwork()
    {
        int ready[2];
        if (pipe(ready) != 0) return;
        holder = fork();
        if (holder == 0) {
            close(ready[0]);
            const char ok = setUp() ? 1 : 0;
            if (write(ready[1], &ok, 1) != 1 || !ok) _exit(1);
            pause();
            _exit(0);
        }
        close(ready[1]);
        char ok = 0;
        const bool bRead = holder > 0 && read(ready[0], &ok, 1) == 1;
        close(ready[0]);
        if (bRead && ok == 1) path = "/proc/" + std::to_string(holder) + "/ns/net";
    }

    PrivateNetwork(const PrivateNetwork&) = delete;
    PrivateNetwork& operator=(const PrivateNetwork&) = delete;

    ~PrivateNetwork()
    {
        if (holder <= 0) return;
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
    }

    // In the holder, after the fork: nothing that allocates or takes a lock.
    static bool setUp()
    {
        if (unshare(CLONE_NEWNET) != 0) return false;
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) return false;
        ifreq up{};
        std::strncpy(up.ifr_name, "lo", IFNAMSIZ - 1);
        bool ok = ioctl(fd, SIOCGIFFLAGS, &up) == 0;
        up.ifr_flags = static_cast<short>(up.ifr_flags | IFF_UP | IFF_RUNNING);
        ok = ok && ioctl(fd, SIOCSIFFLAGS, &up) == 0;
        ok = ok && setAddress(fd, SIOCSIFADDR, "192.0.2.2") && setAddress(fd, SIOCSIFNETMASK, "255.255.255.0");
        rtentry route{};
        reinterpret_cast<sockaddr_in*>(&route.rt_dst)->sin_family = AF_INET;
        reinterpret_cast<sockaddr_in*>(&route.rt_genmask)->sin_family = AF_INET;
        route.rt_flags = RTF_UP;
        char device[] = "lo";
        route.rt_dev = device;
        ok = ok && ioctl(fd, SIOCADDRT, &route) == 0;
        close(fd);
        return ok;
    }

    static bool setAddress(int fd, unsigned long request, const char* address)
    {
        ifreq alias{};
        std::strncpy(alias.ifr_name, "lo:1", IFNAMSIZ - 1);
        auto* in = reinterpret_cast<sockaddr_in*>(&alias.ifr_addr);
        in->sin_family = AF_INET;
        return inet_pton(AF_INET, address, &in->sin_addr) == 1 && ioctl(fd, request, &alias) == 0;
    }
};

// Whether nothing on this machine holds the game's port now.
bool lanPortFree()
{
    platform::UdpSocket probe;
    const NetAddress port(0u, 23016);
    return probe.open() == 0 && probe.bind(port.getSockAddr()) == 0;
}

// Polls at a pace that leaves the copies the machine: their logs are read whole each time.
bool pollUntil(const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The port of a copy's search: the first address it binds.
std::string searchPort(const std::vector<std::string>& lines)
{
    const std::string bound = "NetConnection::NetConnection(): Bound to address: 0.0.0.0:";
    for (const std::string& line : lines)
        if (line.rfind(bound, 0) == 0) return line.substr(bound.size(), line.size() - bound.size() - 1);
    return "none";
}

// Where a pair of copies stands: one hosts on the game's port and took the other's search (and its
// own client, from this machine's loopback address); or some other game on this machine's port
// took part (it answered the search, or asked to join), which says nothing of these two.
enum class Meeting { PENDING, MET, INTERFERED };

Meeting meeting(const ChildRun& a, const ChildRun& b)
{
    // A guest's lines are read before the host's, which were written first.
    const std::vector<std::string> early[2] = {a.logLines(), b.logLines()};
    const std::vector<std::string> late[2] = {a.logLines(), b.logLines()};
    const auto connected = [&](int i) {
        return countLines(early[i], "MessageViewer::addMessage(): > Connected to ") > 0;
    };
    const std::string attempt = "New Connect attempt from ";
    for (int host = 0; host < 2; ++host) {
        const int guest = 1 - host;
        if (countLines(late[host], HOSTING) == 0) continue;
        const std::string fromGuest = ":" + searchPort(early[guest]);
        bool bGuestTaken = false;
        for (const std::string& line : late[host]) {
            const size_t at = line.find(attempt);
            if (at == std::string::npos) continue;
            const std::string from = line.substr(at + attempt.size());
            if (from.rfind("127.0.0.1:", 0) == 0) continue;
            const bool bFromGuest = from.size() > fromGuest.size() &&
                                    from.compare(from.size() - fromGuest.size(), fromGuest.size(), fromGuest) == 0;
            if (!bFromGuest) return Meeting::INTERFERED;
            bGuestTaken = true;
        }
        if (connected(guest) && !bGuestTaken) return Meeting::INTERFERED;
        const bool bPlaying = countLines(late[host], "MessageViewer::addMessage(): > Play!") == 1 &&
                              countLines(early[guest], "MessageViewer::addMessage(): > Play!") == 1;
        return bPlaying && bGuestTaken && countLines(late[guest], HOSTING) == 0 ? Meeting::MET : Meeting::PENDING;
    }
    return connected(0) || connected(1) ? Meeting::INTERFERED : Meeting::PENDING;
}

// For a failure's message: the lines a player read on the matchmaking screen, and the links'
// comings and goings.
std::string screenLines(const ChildRun& run)
{
    std::string out;
    for (const std::string& line : run.logLines())
        for (const char* shown : {"MessageViewer::addMessage(): ", "NetHost::", "Client::start |", "Bound to address"})
            if (line.find(shown) != std::string::npos) {
                out += "  " + line + "\n";
                break;
            }
    return out;
}

std::map<std::string, std::string> lanGame()
{
    return headless({{"KZ5_START_GAME", "lan"}});
}

// Waits for the pair to meet; "" when they did, else why not (`bInterfered` when another game on
// this machine took part).
std::string awaitMeeting(const ChildRun& a, const ChildRun& b, bool& bInterfered)
{
    Meeting now = Meeting::PENDING;
    pollUntil([&] { return (now = meeting(a, b)) != Meeting::PENDING; }, std::chrono::seconds(60));
    bInterfered = now == Meeting::INTERFERED;
    if (now == Meeting::MET) return "";
    return std::string(bInterfered ? "another game on this machine's port took part" : "they did not meet") +
           "\nfirst copy:\n" + screenLines(a) + "second copy:\n" + screenLines(b);
}

TEST(Program, LocalNetworkCopiesStartedTogetherMeetInOneGameEveryTime)
{
    // Both search for the same five seconds and both want to host at the same moment; the one that
    // finds the port taken searches on and joins the other. Where the test may make networks of its
    // own, two pairs at a time run, each alone in its network (most of a try is the search's
    // waiting); else one pair at a time on this machine's network.
    constexpr int TRIES = 20;
    int atOnce = 2;
    int interfered = 0;
    for (int done = 0; done < TRIES;) {
        std::vector<std::unique_ptr<PrivateNetwork>> networks;
        for (int pair = 0; atOnce > 1 && pair < std::min(atOnce, TRIES - done); ++pair) {
            networks.push_back(std::make_unique<PrivateNetwork>());
            // No more networks to be had: the rest on this machine's network.
            if (networks.back()->path.empty()) atOnce = 1;
        }
        if (atOnce == 1) {
            networks.clear();
            if (!pollUntil(lanPortFree, std::chrono::seconds(10)))
                GTEST_SKIP() << "the game's port is in use on this machine";
        }
        const int pairs = std::min(atOnce, TRIES - done);
        std::vector<std::unique_ptr<ChildRun>> copies;
        for (int pair = 0; pair < pairs; ++pair) {
            const std::string network = networks.empty() ? "" : networks[pair]->path;
            const std::string name = "program-lan-together-" + std::to_string(done + pair + 1);
            for (const char* side : {"-a", "-b"})
                copies.push_back(std::make_unique<ChildRun>(name + side, lanGame(), std::vector<std::string>{},
                                                            programPath(), "", std::map<std::string, std::string>{},
                                                            network));
        }
        std::vector<std::string> failures;
        std::vector<bool> interferedPairs;
        for (int pair = 0; pair < pairs; ++pair) {
            bool bInterfered = false;
            failures.push_back(awaitMeeting(*copies[2 * pair], *copies[2 * pair + 1], bInterfered));
            interferedPairs.push_back(bInterfered);
        }
        // Ended at once: how copies leave a game is the next test's, and the port is free again.
        for (const auto& copy : copies)
            kill(copy->pid, SIGKILL);
        for (const auto& copy : copies)
            copy->wait();
        for (int pair = 0; pair < pairs; ++pair) {
            SCOPED_TRACE("try " + std::to_string(done + 1));
            if (interferedPairs[pair]) {
                // A try that another game on this machine took part in counts for nothing.
                if (++interfered > 5) GTEST_SKIP() << failures[pair];
                continue;
            }
            ASSERT_EQ(failures[pair], "");
            ++done;
        }
    }
}

// Copies on one machine that has a network address besides loopback: a copy's search reaches the
// host from that address, as copies on other machines do, and still takes a slot of its own.
TEST(Program, LocalNetworkCopiesOnOneMachineAllMeetAndOneKilledComesBack)
{
    PrivateNetwork network;
    if (network.path.empty()) GTEST_SKIP() << "a network of its own is needed for the machine's address";
    const std::string machine = "New Connect attempt from 192.0.2.2:";
    std::vector<std::unique_ptr<ChildRun>> copies;
    auto start = [&](const std::string& name) {
        copies.push_back(std::make_unique<ChildRun>(name, lanGame(), std::vector<std::string>{}, programPath(), "",
                                                    std::map<std::string, std::string>{}, network.path));
        return copies.back().get();
    };
    std::vector<ChildRun*> three;
    for (const char* name : {"program-lan-three-a", "program-lan-three-b", "program-lan-three-c"})
        three.push_back(start(name));
    // One hosts; the other two joined it from the machine's address, and all three play.
    ChildRun* host = nullptr;
    const auto allPlay = [&](const std::vector<ChildRun*>& runs) {
        host = nullptr;
        for (ChildRun* run : runs) {
            const auto lines = run->logLines();
            if (countLines(lines, "MessageViewer::addMessage(): > Play!") != 1) return false;
            if (countLines(lines, HOSTING) > 0) host = run;
        }
        return host && countLines(host->logLines(), machine) > 0;
    };
    ASSERT_TRUE(pollUntil([&] { return allPlay(three); }, std::chrono::seconds(60))) << [&] {
        std::string out;
        for (ChildRun* run : three)
            out += screenLines(*run) + "--\n";
        return out;
    }();

    // A guest killed on the spot and started again joins the same game.
    ChildRun* killed = three[0] == host ? three[1] : three[0];
    kill(killed->pid, SIGKILL);
    killed->wait();
    ChildRun* again = start("program-lan-three-again");
    for (ChildRun*& run : three)
        if (run == killed) run = again;
    ASSERT_TRUE(pollUntil([&] { return allPlay(three); }, std::chrono::seconds(60)))
        << screenLines(*again) << screenLines(*host);
    EXPECT_EQ(countLines(again->logLines(), HOSTING), 0) << "it joined, not hosted a game of its own";
    for (ChildRun* run : three)
        EXPECT_EQ(countLines(run->logLines(), "from your address"), 0);
    for (ChildRun* run : three)
        kill(run->pid, SIGKILL);
}

TEST(Program, LocalNetworkGuestSaysHowItsHostWent)
{
    struct Row {
        const char* name;
        int signal;
        const char* quitText;
        bool bTold;
    };
    const Row rows[] = {
        // A host that quits tells its guest, which stops on the spot.
        {"program-lan-quits", SIGTERM, "MessageViewer::addMessage(): > The host ended the game.", true},
        // A host that vanishes says nothing: the guest gives it up after the link's time-out.
        {"program-lan-killed", SIGKILL,
         "MessageViewer::addMessage(): > Connection to the host lost: no answer for 10 seconds.", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!pollUntil(lanPortFree, std::chrono::seconds(10)))
            GTEST_SKIP() << "the game's port is in use on this machine";
        ChildRun host(std::string(row.name) + "-host", lanGame());
        ASSERT_GE(waitForLine(host, "> Waiting for remote client...", std::chrono::seconds(60)), 0) << host.output();
        ChildRun guest(std::string(row.name) + "-guest", lanGame());
        bool bInterfered = false;
        const std::string failure = awaitMeeting(host, guest, bInterfered);
        if (bInterfered) GTEST_SKIP() << failure;
        ASSERT_EQ(failure, "");

        kill(host.pid, row.signal);
        if (row.signal == SIGTERM) {
            EXPECT_EQ(host.wait(), 0) << host.output();
            expectCleanShutdown(host.logLines());
        } else {
            host.wait();
        }
        ASSERT_GE(waitForLine(guest, row.quitText, std::chrono::seconds(60)), 0) << screenLines(guest);
        const auto lines = guest.logLines();
        const int said = findLine(lines, row.quitText);
        const int stop = findLine(lines, "MessageViewer::addMessage(): > Stop.", said + 1);
        ASSERT_GT(stop, said);
        for (int i = said + 1; i < stop; ++i)
            EXPECT_EQ(lines[size_t(i)].find("MessageViewer::addMessage(): "), std::string::npos)
                << "the reason is the last line before the stop: " << lines[size_t(i)];
        const int told = findLine(lines, "NetHost::serviceInPacketSpecial(): CLIENT: New DISCONNECT notify from");
        if (row.bTold) {
            // Taken in the tick that read the host's notify, not at a time-out.
            EXPECT_GE(told, 0);
            EXPECT_LT(told, said);
        } else {
            EXPECT_EQ(told, -1);
        }
        EXPECT_EQ(countLines(lines, "> Disconnected from server."), 0) << "a reason, not the bare disconnection";
        kill(guest.pid, SIGTERM);
        EXPECT_EQ(guest.wait(), 0) << guest.output();
    }
}

} // namespace

namespace
{

// A script file for KZ5_INPUT_SCRIPT, in a folder of its own.
std::string writeScript(const std::string& name, const std::string& text)
{
    const fs::path path = fs::path(testsupport::makeTempDir(name)) / "script.txt";
    testsupport::writeBytes(path.string(), text);
    return path.string();
}

// The first entry from `from` on that is exactly the text, or -1.
int exactLine(const std::vector<std::string>& lines, const std::string& text, int from = 0)
{
    for (int i = std::max(from, 0); i < int(lines.size()); ++i)
        if (lines[size_t(i)] == text) return i;
    return -1;
}

// The index of the first of `expected` that is not found, each line exactly, after the one before
// it; -1 when all are there in that order.
int firstOutOfOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    int from = -1;
    for (size_t i = 0; i < expected.size(); ++i) {
        const int next = exactLine(lines, expected[i], from + 1);
        if (next <= from) return int(i);
        from = next;
    }
    return -1;
}

// A new player's first start played on the keyboard alone: the splash, the intro and the beta
// notice skipped with Escape, a name typed into the name entry that opens by itself, the players
// screen opened from the greeting and left again, then the start button, the hub's fly mission and
// NEXT: a solo game begins.
TEST(Program, AFirstStartPlayedOnTheKeyboardNamesThePlayerAndReachesASoloGame)
{
    const std::string script =
        writeScript("program-script-first-start", "1 Escape\n"
                                                  "2 Escape\n"
                                                  "3 Escape # the beta notice\n"
                                                  "5 A\n"
                                                  "5.5 N\n"
                                                  "6 N\n"
                                                  "7 Return\n"
                                                  "9 Up # the first arrow lands on the nearest item, the greeting\n"
                                                  "9.4 Up\n"
                                                  "9.8 Up\n"
                                                  "10.2 Up # nothing above the greeting: it stays\n"
                                                  "10.6 Up\n"
                                                  "11 Up\n"
                                                  "12 Return\n"
                                                  "13 Escape\n"
                                                  "14 Down # from the greeting onto the start button\n"
                                                  "15 Return\n"
                                                  "16 Return # the hub: fly mission\n"
                                                  "17 Right # from continue (disabled) to the first difficulty\n"
                                                  "18 Right # on to NEXT\n"
                                                  "19 Return\n");
    ChildRun run("program-first-start", headless({{"KZ5_INPUT_SCRIPT", script}}), {}, programPath(), WINDOWED);
    const std::string playing = "MessageViewer::addMessage(): > Play!";
    // Until the game plays, or the program has ended without it.
    bool bPlaying = false;
    testsupport::waitUntil(
        [&] {
            const auto lines = run.logLines();
            bPlaying = findLine(lines, playing) >= 0;
            return bPlaying || findLine(lines, "Zeq::~Zeq(): Initiating shutdown...") >= 0;
        },
        std::chrono::seconds(120));
    kill(run.pid, SIGTERM);
    ASSERT_EQ(run.wait(), 0) << run.output();
    const auto lines = run.logLines();
    ASSERT_TRUE(bPlaying);
    const std::string top = "ContextManager::tickContents(): Top screen: ";
    int at = -1;
    const std::vector<std::string> expected = {
        top + "Context",
        "MessageLoop::feedInputScript(): Input script line 1: Escape press",
        top + "ContextIntro",
        top + "ContextBetaNotice",
        "MessageViewer::addMessage(): > This is an evaluation BETA build of KZ5!",
        "MessageViewer::addMessage(): > ",
        "MessageViewer::addMessage(): > This is not a finished product.",
        "MessageViewer::addMessage(): > - DO NOT DISTRIBUTE - ",
        top + "MyMainMenu",
        "Global::saveUserData(): Saving.",
        top + "ContextPlayerName",
        "MessageLoop::feedInputScript(): Input script line 4: A press",
        "ProfileManager::onCurrentProfileChanged(): Changing profile to 'ann'...",
        top + "MyMainMenu",
        "Global::saveUserData(): Saving.",
        top + "ContextPlayers",
        top + "MyMainMenu",
        "Global::saveUserData(): Saving.",
        top + "ContextStartGame",
        top + "ContextFlyMission",
        "MessageLoop::feedInputScript(): Input script done.",
        "ContextNetManager::ContextNetManager(): Starting net manager for gametype 0, bFriendsGame=0, bDoNotMatch=0",
        top + "ContextNetManager",
        playing};
    for (const std::string& text : expected) {
        const int next = exactLine(lines, text, at + 1);
        ASSERT_GT(next, at) << text;
        at = next;
    }
    expectCleanShutdown(lines);
}

// The walk from an empty data folder through the menus into a solo game and out of it again, one
// key a second: the start-up screens skipped and a name given, the main menu's start button, the
// hub's fly mission, NEXT; in the game Escape pauses it and Resume goes on, then Escape again and
// Quit game returns to the hub.
TEST(Program, TheMenusLeadThroughTheHubIntoASoloGameThatPausesResumesAndQuits)
{
    std::string text;
    double at = 1.0;
    const auto keys = [&](int count, const char* key) {
        for (int i = 0; i < count; ++i, at += 1.0)
            text += std::to_string(int(at)) + " " + key + "\n";
    };
    keys(3, "Escape"); // the splash, the intro, the beta notice
    keys(1, "A");      // the name entry
    keys(1, "Return");
    keys(6, "Up"); // the main menu: onto the greeting
    keys(1, "Down");
    keys(1, "Return"); // start: the hub
    keys(6, "Up");     // fly mission
    keys(1, "Return");
    keys(6, "Right"); // continue (disabled), the first difficulty, NEXT
    keys(1, "Return");
    at = 45.0;
    keys(1, "Escape"); // pause
    keys(3, "Up");     // resume
    keys(1, "Return");
    at = 52.0;
    keys(1, "Escape");
    keys(3, "Up");
    keys(1, "Down"); // quit game
    keys(1, "Return");
    const std::string script = writeScript("program-script-walk", text);
    ChildRun run("program-walk", headless({{"KZ5_INPUT_SCRIPT", script}}), {}, programPath(), WINDOWED);
    const std::string top = "ContextManager::tickContents(): Top screen: ";
    const auto backAtHub = [&] {
        const auto lines = run.logLines();
        return countLines(lines, top + "ContextStartGame") >= 2 ||
               findLine(lines, "Zeq::~Zeq(): Initiating shutdown...") >= 0;
    };
    testsupport::waitUntil(backAtHub, std::chrono::milliseconds(int(WAVE_RUN_LIMIT * 1000.0)));
    kill(run.pid, SIGTERM);
    ASSERT_EQ(run.wait(), 0) << run.output();
    const auto lines = run.logLines();
    const std::vector<std::string> expected = {
        top + "MyMainMenu",
        top + "ContextPlayerName",
        top + "MyMainMenu",
        top + "ContextStartGame",
        top + "ContextFlyMission",
        "ContextNetManager::ContextNetManager(): Starting net manager for gametype 0, bFriendsGame=0, bDoNotMatch=0",
        top + "ContextNetManager",
        "MessageViewer::addMessage(): > Play!",
        "MyRootObject::local_setOverlay(): Overlay: ContextPauseMenu",
        "MyRootObject::local_removeOverlay(): Overlay closed",
        "MyRootObject::local_setOverlay(): Overlay: ContextPauseMenu",
        top + "ContextStartGame"};
    const int missing = firstOutOfOrder(lines, expected);
    ASSERT_LT(missing, 0) << expected[size_t(missing)];
    // The first planet's interlude (the opening's placeholder) came and went by itself before the
    // game was paused.
    const int interlude = exactLine(lines, "MyRootObject::local_setOverlay(): Overlay: ContextInterlude");
    ASSERT_GE(interlude, 0);
    const int interludeClosed = exactLine(lines, "MyRootObject::local_removeOverlay(): Overlay closed", interlude + 1);
    EXPECT_GT(interludeClosed, interlude);
    EXPECT_LT(interludeClosed, exactLine(lines, "MyRootObject::local_setOverlay(): Overlay: ContextPauseMenu"));
    // The interlude, and the pause menu resumed once: the second menu was left by quitting the game.
    EXPECT_EQ(countLines(lines, "Overlay closed"), 2);
    expectCleanShutdown(lines);
}

// The environment of a scripted run that stays in the menus: headless, and game time ten times as
// fast. A script's seconds are game time and the frames keep their period, so the menus see the
// same keys in the same frames as at normal speed, only without waiting a real second for each.
// Not for a run that enters a game: there the ship would fly itself instead of taking the keys.
std::map<std::string, std::string> menusOnly(std::map<std::string, std::string> extra)
{
    extra["KZ5_AUTOPLAY"] = "10";
    return headless(std::move(extra));
}

// A script of one key a second from 1 s on, as (count, key name) steps.
std::string keyEverySecond(const std::vector<std::pair<int, const char*>>& steps)
{
    std::string text;
    int at = 1;
    for (const auto& [count, key] : steps)
        for (int i = 0; i < count; ++i, ++at)
            text += std::to_string(at) + " " + key + "\n";
    return text;
}

// The configuration record a run left in its data folder; empty when there is none.
std::vector<uint8_t> savedConfiguration(const fs::path& folder)
{
    SaveBlob blob;
    if (!blob.readFile(utf8ToWide((folder / "KZ5.hst").string()), FileManager::makeBlobKey(u"KZ5.hst", u"0.01BETA")))
        return {};
    return blob.bytes;
}

// Where the "In-game help" switch lies in the configuration record.
constexpr size_t TUTORIAL_OFFSET = 3097;

// Every options page reached from the main menu on the keyboard, from an empty data folder: the
// hub, gameplay (where "In-game help" is switched off), controls and player 1's keys, graphics and
// its advanced page, sound, and back to the main menu, which saves. The same run goes on to the
// hall of fame, its "More options..." and the reset answered YES, the credits, and the hub's HELP,
// whose Documentation ends the program and leaves the readme beside the program to the desktop's
// opener (a stand-in first on the search path, with a stand-in browser beside it). A second start
// from the files the first left keeps the switch off.
TEST(Program, TheOptionsPagesAreWalkedOnTheKeyboardAndAChangedValueOutlivesARestart)
{
    const fs::path opener = testsupport::makeTempDir("program-opener");
    const fs::path record = opener / "args.txt";
    testsupport::writeBytes((opener / "xdg-open").string(), "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" +
                                                                record.string() + ".tmp'\nmv '" + record.string() +
                                                                ".tmp' '" + record.string() + "'\n");
    fs::permissions(opener / "xdg-open", fs::perms::owner_all);
    // A browser for the opener to fall back to: without one the game would stay and say so.
    testsupport::writeBytes((opener / "x-www-browser").string(), "#!/bin/sh\n");
    fs::permissions(opener / "x-www-browser", fs::perms::owner_all);
    const std::string script = writeScript(
        "program-script-options",
        keyEverySecond({{3, "Escape"}, {1, "A"},      {1, "Return"},                // start-up screens, the name
                        {6, "Up"},     {3, "Down"},   {1, "Return"},                // the main menu's options button
                        {6, "Up"},     {1, "Return"},                               // gameplay
                        {1, "Up"},     {1, "Return"}, {1, "Escape"},                // "In-game help" off
                        {1, "Down"},   {1, "Return"},                               // controls
                        {4, "Up"},     {2, "Down"},   {1, "Return"}, {2, "Escape"}, // player 1's keys
                        {1, "Down"},   {1, "Return"}, {4, "Right"},  {1, "Return"}, {2, "Escape"}, // advanced
                        {1, "Down"},   {1, "Return"}, {2, "Escape"},                               // sound
                        {6, "Up"},     {2, "Down"},   {1, "Return"},                               // the hall of fame
                        {3, "Right"},  {1, "Return"},                                              // "More options..."
                        {3, "Up"},     {1, "Return"},                                              // reset scores
                        {3, "Left"},   {1, "Return"}, {2, "Escape"},                // YES; back to the menu
                        {2, "Down"},   {1, "Return"}, {1, "Escape"},                // the credits
                        {1, "Up"},     {1, "Return"},                               // the options hub
                        {6, "Up"},     {3, "Down"},   {2, "Right"},  {1, "Return"}, // HELP
                        {3, "Up"},     {1, "Return"}}));                            // Documentation
    const char* path = std::getenv("PATH");
    ChildRun run("program-options",
                 menusOnly({{"KZ5_INPUT_SCRIPT", script}, {"PATH", opener.string() + ":" + (path ? path : "")}}), {},
                 programPath(), WINDOWED);
    const std::string top = "ContextManager::tickContents(): Top screen: ";
    ASSERT_EQ(run.wait(240.0), 0) << run.output();
    const auto lines = run.logLines();
    const std::vector<std::string> expected = {top + "MyMainMenu",
                                               top + "ContextOptions",
                                               top + "ContextGameplayOptions",
                                               top + "ContextOptions",
                                               top + "ContextControls",
                                               top + "ContextKeyBindings",
                                               top + "ContextControls",
                                               top + "ContextOptions",
                                               top + "ContextGraphicsOptions",
                                               top + "ContextAdvancedOptions",
                                               top + "ContextGraphicsOptions",
                                               top + "ContextOptions",
                                               top + "ContextSoundOptions",
                                               top + "ContextOptions",
                                               top + "MyMainMenu",
                                               "Global::saveUserData(): Saving.",
                                               top + "ContextHighScores",
                                               top + "ContextHighScoreOptions",
                                               top + "ContextPopup",
                                               top + "ContextHighScoreOptions",
                                               top + "ContextHighScores",
                                               top + "MyMainMenu",
                                               top + "ContextCredits",
                                               top + "MyMainMenu",
                                               top + "ContextOptions",
                                               top + "ContextHelp",
                                               "Zeq::~Zeq(): Initiating shutdown..."};
    const int missing = firstOutOfOrder(lines, expected);
    ASSERT_LT(missing, 0) << expected[size_t(missing)];
    const std::string readme = fs::canonical(fs::path(programPath()).parent_path() / "readme.htm").string();
    ASSERT_TRUE(testsupport::waitUntil([&] { return fs::exists(record); }));
    EXPECT_EQ(testsupport::readBytes(record), "1|" + readme);
    // Closing the video page unchanged resets nothing.
    EXPECT_EQ(countLines(lines, "Restarting to apply configuration."), 0);
    expectCleanShutdown(lines);
    const std::vector<uint8_t> first = savedConfiguration(run.dataFolder());
    ASSERT_EQ(first.size(), 3288u);
    EXPECT_EQ(first[TUTORIAL_OFFSET], 0) << "switched off on the gameplay page";

    // The second start: the start-up screens skipped, the main menu saves what was loaded.
    std::map<std::string, std::string> files;
    for (const char* name : {"KZ5.hst", "KZ5.pro", "KZ5.cfg"})
        files[name] = testsupport::readBytes(run.dataFolder() / name);
    const std::string again = writeScript("program-script-options-again", keyEverySecond({{3, "Escape"}}));
    ChildRun second("program-options-again", headless({{"KZ5_INPUT_SCRIPT", again}}), {}, programPath(), "", files);
    testsupport::waitUntil(
        [&] {
            const auto lines = second.logLines();
            const int menu = findLine(lines, top + "MyMainMenu");
            return (menu >= 0 && findLine(lines, "Global::saveUserData(): Saving.", menu) >= 0) ||
                   findLine(lines, "Zeq::~Zeq(): Initiating shutdown...") >= 0;
        },
        std::chrono::seconds(60));
    kill(second.pid, SIGTERM);
    ASSERT_EQ(second.wait(), 0) << second.output();
    EXPECT_LT(findLine(second.logLines(), top + "ContextPlayerName"), 0) << "the player is known";
    const std::vector<uint8_t> kept = savedConfiguration(second.dataFolder());
    ASSERT_EQ(kept.size(), 3288u);
    EXPECT_EQ(kept[TUTORIAL_OFFSET], 0) << "read back from the file";
}

// The hub's language button opens the language screen over the options, and Escape leaves it as
// it leaves every page: the options show again, with a screenshot (F9) of each, and the program
// is not started again.
TEST(Program, TheLanguageScreenFromTheOptionsIsLeftWithEscapeWithoutARestart)
{
    // From the hub's first button four rows down: controls, graphics, sound, the language.
    const std::string text = keyEverySecond({{3, "Escape"},
                                             {1, "A"},
                                             {1, "Return"},
                                             {6, "Up"},
                                             {3, "Down"},
                                             {1, "Return"},
                                             {6, "Up"},
                                             {4, "Down"},
                                             {1, "Return"},
                                             {1, "F9"},
                                             {1, "Escape"},
                                             {1, "F9"}});
    const std::string script = writeScript("program-script-language", text);
    ChildRun run("program-language", menusOnly({{"KZ5_INPUT_SCRIPT", script}}), {}, programPath(), WINDOWED);
    const std::string top = "ContextManager::tickContents(): Top screen: ";
    testsupport::waitUntil(
        [&] {
            const auto lines = run.logLines();
            return findLine(lines, "MessageLoop::feedInputScript(): Input script done.") >= 0 ||
                   findLine(lines, "Zeq::~Zeq(): Initiating shutdown...") >= 0;
        },
        std::chrono::seconds(90));
    kill(run.pid, SIGTERM);
    ASSERT_EQ(run.wait(), 0) << run.output();
    const auto lines = run.logLines();
    // One engine from the first start on: a restart would have written the log anew.
    const std::vector<std::string> expected = {"Loader::loadStuff(): Multilanguage mode (-2).",
                                               top + "MyMainMenu",
                                               top + "ContextOptions",
                                               top + "ContextLanguageSelect",
                                               top + "ContextOptions",
                                               "MessageLoop::feedInputScript(): Input script done."};
    const int missing = firstOutOfOrder(lines, expected);
    ASSERT_LT(missing, 0) << expected[size_t(missing)];
    EXPECT_EQ(countLines(lines, "Zeq::Zeq(): Started."), 1);
    EXPECT_EQ(countLines(lines, top + "ContextLanguageSelect"), 1);
    int shots = 0;
    for (const auto& entry : fs::directory_iterator(run.dataFolder()))
        shots += entry.path().extension() == ".bmp";
    EXPECT_EQ(shots, 2) << "the language screen, then the options after Escape";
    expectCleanShutdown(lines);
}

// The career screens from an empty data folder, one key a second: the start-up screens skipped
// and a name given, the main menu's start button, then from the hub's fly mission one row down at a
// time into the customization, the unlockables, the medals and the statistics, each with a
// screenshot (F9) and left with Escape.
TEST(Program, TheHubLeadsIntoEachCareerScreenAndBackFromAFirstStart)
{
    std::string text;
    double at = 1.0;
    const auto keys = [&](int count, const char* key) {
        for (int i = 0; i < count; ++i, at += 1.0)
            text += std::to_string(int(at)) + " " + key + "\n";
    };
    keys(3, "Escape"); // the splash, the intro, the beta notice
    keys(1, "A");      // the name entry
    keys(1, "Return");
    keys(6, "Up"); // the main menu: onto the greeting
    keys(1, "Down");
    keys(1, "Return"); // start: the hub
    keys(6, "Up");     // fly mission
    keys(1, "Down");   // customize
    keys(1, "Return");
    keys(1, "F9");
    keys(1, "Escape");
    for (int screen = 0; screen < 3; ++screen) { // unlockables, medals, statistics
        keys(1, "Down");
        keys(1, "Return");
        keys(1, "F9");
        keys(1, "Escape");
    }
    const std::string script = writeScript("program-script-career", text);
    ChildRun run("program-career", menusOnly({{"KZ5_INPUT_SCRIPT", script}}), {}, programPath(), WINDOWED);
    const std::string top = "ContextManager::tickContents(): Top screen: ";
    // Until the hub is back after the last screen (its fifth time on top), or the program has ended.
    const auto done = [&] {
        const auto lines = run.logLines();
        return countLines(lines, top + "ContextStartGame") >= 5 ||
               findLine(lines, "Zeq::~Zeq(): Initiating shutdown...") >= 0;
    };
    testsupport::waitUntil(done, std::chrono::seconds(120));
    kill(run.pid, SIGTERM);
    ASSERT_EQ(run.wait(), 0) << run.output();
    const auto lines = run.logLines();
    const std::vector<std::string> expected = {top + "MyMainMenu",
                                               top + "ContextPlayerName",
                                               top + "MyMainMenu",
                                               top + "ContextStartGame",
                                               top + "ContextCustomization",
                                               top + "ContextStartGame",
                                               top + "ContextCareerUnlockables",
                                               top + "ContextStartGame",
                                               top + "ContextCareerMedals",
                                               top + "ContextStartGame",
                                               top + "ContextCareerStatistics",
                                               top + "ContextStartGame"};
    const int missing = firstOutOfOrder(lines, expected);
    ASSERT_LT(missing, 0) << expected[size_t(missing)];
    EXPECT_EQ(countLines(lines, "Top screen: ContextFlyMission"), 0);
    expectCleanShutdown(lines);
}

TEST(Program, AScriptLineThatDoesNotParseStopsTheProgramBeforeItsWindow)
{
    const std::string script = writeScript("program-script-bad", "1 Escape\n2 Escape\n3 Retrun\n");
    ChildRun run("program-script-bad-run", headless({{"KZ5_INPUT_SCRIPT", script}}));
    EXPECT_EQ(run.wait(), 1);
    EXPECT_EQ(run.output(), "KZ5_INPUT_SCRIPT: " + script + ":3: unknown key 'Retrun'\n");
    EXPECT_FALSE(fs::exists(run.logPath()));
}

} // namespace

// A first start over damaged files: a profiles file with one byte flipped and settings that are
// garbage. The program starts with the defaults, says on stderr and on the first screen which
// files it did not use and where it kept them, keeps their bytes unchanged and writes new files.
TEST(Program, DamagedFilesAreKeptAsideAndNamedOnStderrAndTheFirstScreen)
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
TEST(Program, ASavedGameThatDoesNotReadIsKeptAsideAndANewGameStarts)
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

TEST(Program, AutoplayPlaysTheLaneMergeThroughAlike)
{
    // The four-lane merge alone from an empty data folder, the ship flying itself ten times as fast:
    // whatever it does not shoot leaves at the far side, so the four phases pass one after another
    // and the wave ends by itself, after both peers built the same formation.
    playWaveAloneAndExpectItAlike("program-lanes-26", 26,
                                  "Wave::logFormation(): Wave 26 (Wave4LaneCrossing): 245 objects: 1 EnemyQueueKeepN, "
                                  "4 EnemyQueueTimed, 48 NavEnemy, 80 Quoblin, 100 Quobling, 12 UfoPilotBomber");
}

TEST(Program, AutoplayPlaysOnFromWaveThreeThroughTheSafeboxFlybyIntoWaveFive)
{
    // The campaign's fifth wave is the first safebox fly-by; a solo game started at wave 3 plays
    // it next and goes on, the ship flying itself ten times as fast. On its first use the fly-by
    // holds only the barriers and the safebox, whose pass (or its destruction) ends the wave.
    ChildRun run("program-safebox-flyby",
                 headless({{"KZ5_START_GAME", "solo"},
                           {"KZ5_AUTOPLAY", "10"},
                           {"KZ5_START_WAVE", "3"},
                           {"KZ5_STOP_AFTER_WAVE", "4"}}),
                 {}, programPath(), WINDOWED);
    ASSERT_EQ(run.wait(WAVE_RUN_LIMIT), 0) << run.output();
    const auto lines = run.logLines();
    const std::string prefix = "Wave::logFormation(): ";
    ASSERT_EQ(countLines(lines, prefix), 4);
    const int third = lineWith(lines, prefix + "Wave 3 (WaveAmphitheatre): ");
    ASSERT_GE(third, 0);
    const int fourth = lineWith(lines, "GameController::enterWaveEnd(): Wave is now 4", third);
    ASSERT_GT(fourth, third);
    // Both roles built the fly-by alike, then the game went on to wave 5 and closed after wave 4.
    const std::string flyby = prefix + "Wave 4 (WaveSafeboxFlyby): 53 objects: 12 Barrier5Type3, 39 EnemyQueueKeepN, "
                                       "1 GridFormation, 1 Safebox";
    const int server = lineWith(lines, flyby, fourth);
    ASSERT_GT(server, fourth);
    const int client = lineWith(lines, flyby, server + 1);
    ASSERT_GT(client, server);
    const int fifth = lineWith(lines, "GameController::enterWaveEnd(): Wave is now 5", client);
    ASSERT_GT(fifth, client);
    EXPECT_GT(lineWith(lines, "GameController::enterWaveEnd(): Wave 4 has ended; closing.", fifth + 1), fifth);
    EXPECT_EQ(countLines(lines, "still running after 180 s"), 0);
    EXPECT_EQ(countLines(lines, "Autoplay: wave "), 0) << "every wave on the way is built";
    expectCleanShutdown(lines);
}

TEST(Program, AutoplayPlaysTheSplitCurtainsOfTheRoamingWavesThroughAlike)
{
    // Alone from an empty data folder, the ship flying itself ten times as fast: the curtains'
    // three stages pour down their curves and leave by themselves, so the wave ends without the
    // pilot having to shoot them all. Both peers log the same formation, whole at the headless
    // screen's size, and the game closes after the wave.
    playWaveAloneAndExpectItAlike("program-roamers-12", 12,
                                  "Wave::logFormation(): Wave 12 (WaveSplitCurtains): 184 objects: 1 EnemyQueueKeepN, "
                                  "3 EnemyQueueTimed, 24 NavEnemy, 12 PathRunner, 72 Quoblin, 72 Quobling");
}

TEST(Program, AutoplayPlaysTheBowTieThroughAlike)
{
    // The bow tie's three trains ride their curves once and leave: the wave ends whether or not the
    // pilot shoots them, after both peers built the same formation, and the game then closes.
    playWaveAloneAndExpectItAlike("program-trains-15", 15,
                                  "Wave::logFormation(): "
                                  "Wave 15 (WaveBowKnot): 154 objects: 1 EnemyQueueKeepN, 3 EnemyQueueTimed, "
                                  "36 NavEnemy, 6 PathRunner, 54 Quoblin, 54 Quobling");
}

TEST(Program, AutoplayPlaysAColumnWaveThroughAlike)
{
    // The parade alone from an empty data folder, the ship flying itself ten times as fast: both
    // roles log the same formation, whole at the headless screen's size, and the wave ends by
    // itself before the program closes.
    playWaveAloneAndExpectItAlike(
        "program-columns-40", 40,
        "Wave::logFormation(): Wave 40 (WavePilotIntroduction): 41 objects: 9 NavFollower, 32 QuoblinHeavy");
}

TEST(Program, AutoplayFightsTheFirstMothershipAndCloses)
{
    // The first boss alone from an empty data folder, the ship flying itself ten times as fast: both
    // roles put the same one boss on the field and the server logs its fight. The boss comes back
    // into view on every loop, so the pilot wears it down and the wave ends by itself (docs/CAMPAIGN.md
    // has its time in a current run), before the autopilot's limit for this fight; then the program
    // closes cleanly. The frame limit (some 640 s of game time at 100 frames a second) only stops a
    // run that hangs.
    ChildRun run("program-boss-9",
                 headless({{"KZ5_START_GAME", "solo"},
                           {"KZ5_AUTOPLAY", "10"},
                           {"KZ5_START_WAVE", "9"},
                           {"KZ5_STOP_AFTER_WAVE", "9"},
                           {"KZ5_QUIT_AFTER_FRAMES", "64000"}}),
                 {}, programPath(), WINDOWED);
    ASSERT_EQ(run.wait(2.0 * WAVE_RUN_LIMIT), 0) << run.output();
    const auto lines = run.logLines();
    const std::string formation = "Wave::logFormation(): Wave 9 (WaveBossMothershipA): 1 objects: 1 BossMothershipA";
    ASSERT_EQ(countLines(lines, "Wave::logFormation(): "), 2);
    const int server = lineWith(lines, formation);
    ASSERT_GE(server, 0);
    const int client = lineWith(lines, formation, server + 1);
    ASSERT_GT(client, server);
    EXPECT_GT(lineWith(lines, "Boss BossMothershipA: state"), 0);
    EXPECT_EQ(countLines(lines, "is not built"), 0);
    EXPECT_GT(lineWith(lines, "Autoplay: done with wave 9 (WaveBossMothershipA) after", client), client);
    EXPECT_EQ(countLines(lines, "still running after"), 0);
    EXPECT_GT(lineWith(lines, "Wave is now 10", client), client);
    expectCleanShutdown(lines);
}

TEST(Program, AutoplayPlaysTheOneCreatureTestWaveByItsClassId)
{
    // Started by its class id, the test wave is wave 0 with one young creature; the pilot shoots it
    // (or the 180 s limit ends the wave), and the program closes after wave 0.
    ChildRun run("program-test-quobling",
                 headless({{"KZ5_START_GAME", "solo"},
                           {"KZ5_AUTOPLAY", "10"},
                           {"KZ5_START_WAVE", "0x8fc48f73"},
                           {"KZ5_STOP_AFTER_WAVE", "0"}}),
                 {}, programPath(), WINDOWED);
    ASSERT_EQ(run.wait(WAVE_RUN_LIMIT), 0) << run.output();
    const auto lines = run.logLines();
    const std::string formation = "Wave::logFormation(): Wave 0 (WaveTestQuobling): 1 objects: 1 Quobling";
    ASSERT_EQ(countLines(lines, "Wave::logFormation(): "), 2);
    const int server = lineWith(lines, formation);
    ASSERT_GE(server, 0);
    const int client = lineWith(lines, formation, server + 1);
    ASSERT_GT(client, server);
    EXPECT_GT(lineWith(lines, "GameController::enterWaveEnd(): Wave 0 has ended; closing.", client + 1), client);
    expectCleanShutdown(lines);
}

TEST(Program, AutoplayStartsTheCaveBossTestWaveByItsClassId)
{
    // Started by its class id, the cave-boss test wave is wave 0 with the boss and one young
    // creature alike on both roles. The boss lives far longer than the run: the frame limit closes
    // the program some 20 s of game time into the fight (the frames before the wave vary from run
    // to run by a few hundred), after the boss has entered at 4 s and spat its first pollen at 9 s.
    ChildRun run("program-test-cave",
                 headless({{"KZ5_START_GAME", "solo"},
                           {"KZ5_AUTOPLAY", "10"},
                           {"KZ5_START_WAVE", "0xf5bb296a"},
                           {"KZ5_STOP_AFTER_WAVE", "0"},
                           {"KZ5_QUIT_AFTER_FRAMES", "4500"}}),
                 {}, programPath(), WINDOWED);
    ASSERT_EQ(run.wait(WAVE_RUN_LIMIT), 0) << run.output();
    const auto lines = run.logLines();
    const std::string formation =
        "Wave::logFormation(): Wave 0 (WaveTestCaveSpitter): 2 objects: 1 BossCaveSpitter, 1 Quobling";
    const int server = lineWith(lines, formation);
    ASSERT_GE(server, 0);
    const int client = lineWith(lines, formation, server + 1);
    ASSERT_GT(client, server);
    EXPECT_GT(lineWith(lines, "Boss BossCaveSpitter: state 1 at 4.0", client), client);
    EXPECT_GT(lineWith(lines, "Boss BossCaveSpitter: state 3 at 9.0", client), client);
    EXPECT_EQ(countLines(lines, "Could not find resource"), 0);
    expectCleanShutdown(lines);
}
