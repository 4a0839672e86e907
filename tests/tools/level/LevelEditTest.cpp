// leveltool edit as a person runs it, headless with a script: the picture it saves of a level with
// every level class (the background grid, the level's inspector, and each object's icon and
// label), and an edit made with the pointer and the keys, saved with F5 and read back.
#include "tools/ToolRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace level_edit_test
{

namespace fs = std::filesystem;

std::string levelEditSource(const std::string& rel)
{
    const char* root = std::getenv("KZ5_TEST_SOURCE_DIR");
    return std::string(root ? root : "../..") + "/" + rel;
}

// One run of `leveltool edit <file>` in its own folder, headless, with a script and a frame limit.
struct EditRun {
    int status = -1;
    std::vector<std::string> log;
    fs::path data;

    EditRun(const fs::path& dir, const std::string& file, const std::string& script, int frames)
    {
        data = dir / "data" / "Velmoran" / "KZ5" / "0.01BETA";
        testsupport::writeBytes(dir / "script.txt", script);
        // Game time ten times as fast: a script's seconds then count frames of the normal period,
        // so each key lands in the same frame however busy the machine is (the tests run beside
        // others), and the run does not wait a real second for each.
        std::vector<std::string> env = {
            "KZ5_HEADLESS=1",
            "KZ5_AUTOPLAY=10",
            "KZ5_INPUT_SCRIPT=" + (dir / "script.txt").string(),
            "KZ5_QUIT_AFTER_FRAMES=" + std::to_string(frames),
            "HOME=" + dir.string(),
            "XDG_DATA_HOME=" + (dir / "data").string(),
        };
        for (const char* inherited : {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(inherited)) env.push_back(std::string(inherited) + "=" + value);
        std::string program = toolrun::toolPath("leveltool");
        std::vector<std::string> args = {program, "edit", file};
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(120);
            const int out = open((dir / "output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(out, 2);
            std::vector<char*> argv, envp;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            for (std::string& e : env)
                envp.push_back(e.data());
            envp.push_back(nullptr);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(121);
        }
        int raw = 0;
        if (pid > 0 && waitpid(pid, &raw, 0) == pid && WIFEXITED(raw)) status = WEXITSTATUS(raw);
        log = testsupport::readLogEntries(data / "KZ5.log");
    }

    bool logHas(const std::string& text) const
    {
        for (const std::string& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

// A screenshot as rows from the top, 0x00RRGGBB.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    static int brightness(uint32_t p) { return int(p & 0xFF) + int((p >> 8) & 0xFF) + int((p >> 16) & 0xFF); }
};

bool readBmp(const std::string& bytes, Picture& picture)
{
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    const uint32_t offset = u32(10);
    const auto w = int32_t(u32(18)), h = int32_t(u32(22));
    const int bpp = uint8_t(bytes[28]) | uint8_t(bytes[29]) << 8;
    if (w <= 0 || h == 0 || (bpp != 24 && bpp != 32)) return false;
    const int rows = h < 0 ? -h : h;
    const size_t stride = (size_t(w) * size_t(bpp / 8) + 3) & ~size_t(3);
    if (bytes.size() < offset + stride * size_t(rows)) return false;
    picture.width = w;
    picture.height = rows;
    picture.pixels.resize(size_t(w) * size_t(rows));
    for (int y = 0; y < rows; ++y) {
        const size_t row = offset + stride * size_t(h < 0 ? y : rows - 1 - y);
        for (int x = 0; x < w; ++x) {
            const size_t p = row + size_t(x) * size_t(bpp / 8);
            picture.pixels[size_t(y) * size_t(w) + size_t(x)] = uint32_t(uint8_t(bytes[p])) |
                                                                uint32_t(uint8_t(bytes[p + 1])) << 8 |
                                                                uint32_t(uint8_t(bytes[p + 2])) << 16;
        }
    }
    return true;
}

struct LevelEditTest : ::testing::Test {
    LevelEditTest()
    {
        dir = testsupport::makeTempDir(std::string("leveledit-") +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    toolrun::Result tool(std::vector<std::string> args) { return toolrun::run(dir, "leveltool", std::move(args)); }
    std::string dir;
};

TEST_F(LevelEditTest, ThePictureShowsTheGridTheLevelsInspectorAndEveryObject)
{
    const std::string lev = dir + "/all.lev";
    ASSERT_EQ(tool({"write", levelEditSource("tests/tools/level/all-classes.txt"), lev}).status, 0);
    EditRun run(dir, lev, "0.5 F2\n1.5 F9\n", 240);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.logHas("Editing " + lev + ".")) << testsupport::readBytes(fs::path(dir) / "output.txt");
    EXPECT_TRUE(run.logHas("Now editing")) << "F2 opens the level's inspector";
    EXPECT_TRUE(run.logHas("(EditorLevel)"));
    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(run.data))
        if (entry.path().extension() == ".bmp") shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u);
    Picture picture;
    ASSERT_TRUE(readBmp(testsupport::readBytes(shots[0]), picture));

    // The grid: the level's axes cross at the middle of the view; off the objects, the line
    // x = 0 is lit where the columns beside it are dark, from the view's top to its bottom, which
    // gives the view's scale.
    const int cx = picture.width / 2;
    int lineTop = -1, lineBottom = -1;
    for (int y = 0; y < picture.height; ++y)
        if (Picture::brightness(picture.at(cx, y)) > 0 || Picture::brightness(picture.at(cx - 1, y)) > 0) {
            if (lineTop < 0) lineTop = y;
            lineBottom = y;
        }
    ASSERT_GT(lineBottom - lineTop, picture.height / 2) << "the grid line x = 0";
    const float scale = float(lineBottom - lineTop + 1) / 480.0f;
    const int cy = (lineTop + lineBottom) / 2;
    auto pixelOf = [&](float x, float y) { return picture.at(cx + int(x * scale), cy - int(y * scale)); };
    int onLine = 0, beside = 0, rows = 0;
    for (float y = -100.0f; y > -230.0f; y -= 5.0f) {
        ++rows;
        const int line = std::max(Picture::brightness(pixelOf(0.0f, y)),
                                  Picture::brightness(picture.at(cx - 1, cy - int(y * scale))));
        if (line > 0) ++onLine;
        if (Picture::brightness(pixelOf(8.0f, y)) < line) ++beside;
    }
    EXPECT_GT(onLine, rows * 9 / 10) << "the grid line x = 0 below the objects";
    EXPECT_GT(beside, rows * 9 / 10);
    int across = 0, columns = 0;
    for (float x = -390.0f; x < -300.0f; x += 5.0f, ++columns) {
        const int px = cx + int(x * scale);
        if (Picture::brightness(picture.at(px, cy - 1)) > 0 || Picture::brightness(picture.at(px, cy)) > 0 ||
            Picture::brightness(picture.at(px, cy + 1)) > 0)
            ++across;
    }
    EXPECT_GT(across, columns * 9 / 10) << "the grid line y = 0";

    // The level's inspector opens at its home, centred 290 units right of the middle with its
    // top 230 up, 200 wide: its frames and texts light that corner, and below it the view keeps
    // only the level's own translucent areas.
    int lit = 0, total = 0;
    for (float y = 225.0f; y > 140.0f; y -= 3.0f)
        for (float x = 200.0f; x < 380.0f; x += 4.0f, ++total)
            if (Picture::brightness(pixelOf(x, y)) > 300) ++lit;
    EXPECT_GT(lit, total / 20) << "the inspector's rows";
    int darkBelow = 0, below = 0;
    for (float y = -120.0f; y > -200.0f; y -= 4.0f)
        for (float x = 200.0f; x < 380.0f; x += 6.0f, ++below)
            if (Picture::brightness(pixelOf(x, y)) < 300) ++darkBelow;
    EXPECT_GT(darkBelow, below * 9 / 10);

    // Each object without a skin of its own shows its icon and label: away from the skins in the
    // middle, the icons stand out of the translucent areas behind them.
    const struct {
        const char* name;
        float x, y;
    } objects[] = {{"curve 11", -60.0f, -40.0f}, {"curve 10", -60.0f, 20.0f}, {"grid 7200", -40.0f, 60.0f}};
    for (const auto& object : objects) {
        int drawn = 0;
        for (float dy = -6.0f; dy <= 6.0f; dy += 3.0f)
            for (float dx = -6.0f; dx <= 6.0f; dx += 3.0f)
                if (Picture::brightness(pixelOf(object.x + dx, object.y + dy)) >
                    Picture::brightness(pixelOf(-300.0f, 120.0f)) + 60)
                    ++drawn;
        EXPECT_GT(drawn, 3) << object.name;
    }
}

TEST_F(LevelEditTest, AFileWithoutAnEditorContextGetsOneWhichF5Saves)
{
    const std::string lev = dir + "/plain.lev";
    ASSERT_EQ(tool({"write", levelEditSource("tools/level/levels/sample.txt"), lev}).status, 0);
    const std::string before = testsupport::readBytes(fs::path(lev));
    ASSERT_EQ(tool({"print", lev}).out.find("EditorContext"), std::string::npos);
    EditRun run(dir, lev, "0.5 F5\n", 120);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.logHas("Saved " + lev + "."));
    toolrun::Result printed = tool({"print", lev});
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_NE(printed.out.find("editor=editor"), std::string::npos) << printed.out;
    EXPECT_NE(printed.out.find("\n  EditorContext editor"), std::string::npos) << printed.out;
    EXPECT_NE(testsupport::readBytes(fs::path(lev)), before);
    toolrun::Result checked = tool({"check", lev});
    EXPECT_EQ(checked.status, 0) << checked.out;
    // A file that is not a level is refused before the window opens a level.
    testsupport::writeBytes(fs::path(dir) / "bad.lev", std::string("\x01\x7e\x76\x01\xcb", 5));
    EditRun bad(dir, dir + "/bad.lev", "", 60);
    EXPECT_EQ(bad.status, 1);
}

TEST_F(LevelEditTest, AScriptedEditMovesAndCopiesAnObjectAndF5SavesIt)
{
    const std::string text = dir + "/small.txt", lev = dir + "/small.lev";
    testsupport::writeBytes(fs::path(text),
                            "EditorLevel editor=editor layers[LAYER_REARPARALLAX]=LAYER_REARPARALLAX "
                            "layers[LAYER_REAR]=LAYER_REAR layers[LAYER_FRONT]=LAYER_FRONT "
                            "layers[LAYER_FRONTPARALLAX]=LAYER_FRONTPARALLAX terrainList=terrainList "
                            "triggerList=triggerList collisionList=collisionList "
                            "cameraRailNodeList=cameraRailNodeList bezierList=bezierList "
                            "miscList=miscList\n"
                            "  ZeqBase terrainList\n"
                            "  EditorLayer LAYER_REARPARALLAX parallaxScaling.x=0.5 parallaxScaling.y=0.5\n"
                            "  EditorLayer LAYER_REAR\n"
                            "  EditorLayer LAYER_FRONT\n"
                            "    A99Object 5 position.x=100 position.y=50 pSkin=\"velmorans:0\"\n"
                            "  EditorLayer LAYER_FRONTPARALLAX parallaxScaling.x=2 parallaxScaling.y=2\n"
                            "  ZeqBase cameraRailNodeList\n"
                            "    EditorCameraRailNode 1 position.x=-300\n"
                            "    EditorCameraRailNode 2 position.x=300 nodeType=2\n"
                            "  ZeqBase miscList\n"
                            "  ZeqBase collisionList\n"
                            "  ZeqBase triggerList\n"
                            "  ZeqBase bezierList\n"
                            "  EditorContext editor nextEditorObjectUID=10\n");
    toolrun::Result written = tool({"write", text, lev});
    ASSERT_EQ(written.status, 0) << written.err;

    // The object at (100, 50) of the level is at (500, 290) of the screen. The pointer rests there
    // a while before the click: a press in the frame of the pointer's move drags the object by it.
    EditRun run(dir, lev,
                "0.3 pointer 500 290\n1.0 MouseLeft\n1.5 Right\n1.7 Right\n1.9 Right\n2.1 LControl down\n2.2 V\n"
                "2.3 LControl up\n2.5 F5\n",
                400);
    EXPECT_EQ(run.status, 0);
    for (const char* line : {"Now editing", "Saving time=", "Creation time=", "Loading time=", "Saved "})
        EXPECT_TRUE(run.logHas(line)) << line;

    toolrun::Result printed = tool({"print", lev});
    ASSERT_EQ(printed.status, 0) << printed.err;
    // The object's line and its copy's (the editor's clock also stands in their records).
    const auto lineOf = [&](const std::string& start) {
        const size_t at = printed.out.find(start);
        return at == std::string::npos ? std::string() : printed.out.substr(at, printed.out.find('\n', at) - at);
    };
    EXPECT_NE(lineOf("A99Object 5 ").find("position.x=103 position.y=50"), std::string::npos) << printed.out;
    EXPECT_NE(lineOf("A99Object 10 ").find("position.x=113 position.y=40"), std::string::npos) << printed.out;
    EXPECT_NE(printed.out.find("nextEditorObjectUID=11"), std::string::npos) << printed.out;
    toolrun::Result checked = tool({"check", lev});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_EQ(checked.out.rfind("OK: ", 0), 0u) << checked.out;
    testsupport::writeBytes(fs::path(dir) / "printed.txt", printed.out);
    ASSERT_EQ(tool({"write", dir + "/printed.txt", dir + "/again.lev"}).status, 0);
    EXPECT_EQ(testsupport::readBytes(fs::path(dir) / "again.lev"), testsupport::readBytes(fs::path(lev)));
}

} // namespace level_edit_test
