// A sample of the campaign played by the real program, one child run a wave: one wave of every
// planet (the level planets' waves at both ends of their rail among them, and waves played again
// with a repeat index above 0), each started and stopped by the test switches with the ship flying
// itself ten times as fast. Every run builds the same formation on both roles, ends its wave,
// closes with status 0 and never loses the game. The level waves need the level file in the
// content's levels archive; without it they are skipped, saying so.
#include "engine/core/files/WadArchive.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace campaign_sample_test
{

namespace fs = std::filesystem;

// The build's program folder (ctest names it; run by hand, the test program sits in <build>/tests).
fs::path programFolder()
{
    const char* bin = std::getenv("KZ5_TEST_BINARY_DIR");
    fs::path build = bin ? fs::path(bin) : fs::canonical("/proc/self/exe").parent_path().parent_path();
    return build / "bin";
}

// Whether the levels archive beside the program holds the campaign's level file.
bool contentHasTheLevel()
{
    const fs::path path = programFolder() / "KZ5.dat.levels.hq2x";
    const std::string archive = testsupport::readBytes(path);
    if (archive.empty()) return false;
    WadArchive wad(W(path.string()));
    if (!wad.parseDirectory(reinterpret_cast<const uint8_t*>(archive.data()), archive.size(),
                            static_cast<int64_t>(archive.size())))
        return false;
    return std::any_of(wad.entries.begin(), wad.entries.end(),
                       [](const WadEntry& e) { return e.filename == u"levels/editorstate.lev"; });
}

// One wave played alone by the program, from an empty data folder.
struct WaveRun {
    explicit WaveRun(int32_t wave) : wave(wave)
    {
        dir = testsupport::makeTempDir("campaign-wave-" + std::to_string(wave));
        const std::string n = std::to_string(wave);
        std::vector<std::string> env = {"KZ5_HEADLESS=1",
                                        "KZ5_START_GAME=solo",
                                        "KZ5_AUTOPLAY=10",
                                        "KZ5_START_WAVE=" + n,
                                        "KZ5_STOP_AFTER_WAVE=" + n,
                                        "HOME=" + dir.string(),
                                        "XDG_DATA_HOME=" + (dir / "data").string()};
        for (const char* inherited : {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(inherited)) env.push_back(std::string(inherited) + "=" + value);
        std::string program = (programFolder() / "kz5").string();
        pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(120);
            const int out = open((dir / "output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(out, 2);
            std::vector<char*> argv{program.data(), nullptr};
            std::vector<char*> envp;
            for (std::string& e : env)
                envp.push_back(e.data());
            envp.push_back(nullptr);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(121);
        }
    }
    WaveRun(const WaveRun&) = delete;
    WaveRun& operator=(const WaveRun&) = delete;
    ~WaveRun()
    {
        if (pid <= 0 || bReaped) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    // The exit status; -1 after killing a run that did not end within `seconds`.
    int wait(double seconds)
    {
        int status = 0;
        bReaped = true;
        const auto limit =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds));
        if (testsupport::waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit))
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    std::vector<std::string> logLines() const
    {
        return testsupport::readLogEntries((dir / "data" / "Velmoran" / "KZ5" / "0.01BETA" / "KZ5.log").string());
    }
    std::string output() const { return testsupport::readBytes(dir / "output.txt"); }

    int32_t wave;
    fs::path dir;
    pid_t pid = -1;
    bool bReaped = false;
};

size_t countLines(const std::vector<std::string>& lines, const std::string& text)
{
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                             [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// A wave's run at ten times speed: its 180 s limit, the planet's arrival and the shut-down, with
// room for a loaded machine. A level wave that the pilot does not finish runs to the limit over the
// whole level, which takes longer.
constexpr double RUN_LIMIT = 120.0;
constexpr double LEVEL_RUN_LIMIT = 300.0;
// Runs side by side: the sample is meant for two cores.
constexpr size_t SIDE_BY_SIDE = 2;

// Plays the waves, two at a time, and checks each run.
void playSample(const std::vector<int32_t>& waves, double runLimit = RUN_LIMIT)
{
    for (size_t first = 0; first < waves.size(); first += SIDE_BY_SIDE) {
        std::vector<std::unique_ptr<WaveRun>> runs;
        for (size_t i = first; i < std::min(first + SIDE_BY_SIDE, waves.size()); ++i)
            runs.push_back(std::make_unique<WaveRun>(waves[i]));
        for (auto& run : runs) {
            SCOPED_TRACE("wave " + std::to_string(run->wave));
            const std::string n = std::to_string(run->wave);
            ASSERT_EQ(run->wait(runLimit), 0) << run->output();
            const std::vector<std::string> lines = run->logLines();
            const std::string formation = "Wave::logFormation(): Wave " + n + " (";
            EXPECT_EQ(countLines(lines, formation), 2u) << "both roles built the wave";
            EXPECT_EQ(countLines(lines, "Wave is now " + std::to_string(run->wave + 1)), 2u);
            EXPECT_EQ(countLines(lines, "Wave " + n + " has ended; closing."), 2u) << "each role closes";
            EXPECT_EQ(countLines(lines, "is not built"), 0u);
            EXPECT_EQ(countLines(lines, "Game over in wave"), 0u) << "a lost last life comes back in a test run";
            EXPECT_EQ(countLines(lines, "Cannot find editor UID"), 0u);
            EXPECT_EQ(countLines(lines, "fired at rail") % 2, 0u) << "each trigger fires once on each role";
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), "Zeq::~Zeq(): Done. Clean exit.");
        }
    }
}

TEST(CampaignSampleTest, PlaysOneWaveOfEveryPlanetWithoutALevel)
{
    // Planets 0, 1, 2, 4, 6, 8, 9 and 11; 14, 85 and 113 are waves played again (repeat index 1).
    playSample({1, 14, 22, 41, 63, 85, 93, 113});
}

TEST(CampaignSampleTest, PlaysTheLevelPlanetsWavesAtBothEndsOfTheRail)
{
    if (!contentHasTheLevel())
        GTEST_SKIP() << "levels/editorstate.lev is not in the content's levels archive: the level waves 30 and 79 "
                        "are not played";
    // The first wave of the first level planet and the last of the third: both ends of the rail.
    playSample({30, 79}, LEVEL_RUN_LIMIT);
}

} // namespace campaign_sample_test
