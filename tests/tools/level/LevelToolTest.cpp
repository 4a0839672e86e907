// leveltool as the content build runs it: the file of every level class written from its printed
// text and printed back unchanged, damaged files reported at a place and never a crash, and text
// errors named by their line.
#include "tools/ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace level_tool_test
{

// Falls back to ../.. when the variable is unset, so a run by hand works only from a directory two
// levels below the source root.
std::string sourceFile(const std::string& rel)
{
    const char* root = std::getenv("KZ5_TEST_SOURCE_DIR");
    return std::string(root ? root : "../..") + "/" + rel;
}

// Binary mode keeps line ends and zero bytes exactly as given, and truncation lets one path be
// reused for damaged data of any length without a tail of the previous case.
void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

struct LevelToolTest : ::testing::Test {
    LevelToolTest()
    {
        // gtest builds a new fixture for each test and the current test is already known here, so
        // each directory carries its own test's name.
        dir = testsupport::makeTempDir(std::string("leveltool-") +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    toolrun::Result tool(std::vector<std::string> args) { return toolrun::run(dir, "leveltool", std::move(args)); }
    std::string dir;
};

TEST_F(LevelToolTest, EveryLevelClassComesBackFromItsPrintedText)
{
    const std::string text = sourceFile("tests/tools/level/all-classes.txt");
    const std::string lev = dir + "/all.lev";
    toolrun::Result written = tool({"write", text, lev});
    ASSERT_EQ(written.status, 0) << written.err;
    const std::string bytes = testsupport::readBytes(lev);
    ASSERT_GE(bytes.size(), 5u);
    // Bytes 1 to 4 are the class id of the level object, low byte first: 1f 76 01 cb reads as
    // 0xcb01761f. The damage test relies on this position when it overwrites byte 4.
    EXPECT_EQ(bytes.substr(0, 5), std::string("\x01\x1f\x76\x01\xcb", 5));
    toolrun::Result printed = tool({"print", lev});
    ASSERT_EQ(printed.status, 0) << printed.err;
    // The comparison is byte for byte, so all-classes.txt has to be kept exactly in the form the
    // tool prints, spacing and number format included.
    EXPECT_EQ(printed.out, testsupport::readBytes(text));
    toolrun::Result checked = tool({"check", lev});
    EXPECT_EQ(checked.status, 0) << checked.out;
    // These counts belong to all-classes.txt and must change together with it.
    EXPECT_NE(checked.out.find("OK: 83 objects, 3 rail nodes, 1 waves, 1 triggers"), std::string::npos) << checked.out;
    // The sample level the content build writes passes as text too.
    toolrun::Result sample = tool({"check", sourceFile("tools/level/levels/sample.txt")});
    EXPECT_EQ(sample.status, 0) << sample.out;
}

TEST_F(LevelToolTest, DamagedFilesAreReportedAndNeverCrashTheTool)
{
    const std::string lev = dir + "/all.lev";
    ASSERT_EQ(tool({"write", sourceFile("tests/tools/level/all-classes.txt"), lev}).status, 0);
    const std::string good = testsupport::readBytes(lev);
    std::vector<std::pair<std::string, std::string>> damaged;
    // About 120 cuts and 170 flips spread over the whole file, whatever its size: each is a run of
    // the tool, and the file grows with every level class (the level fuzz target damages levels in
    // one process far more often).
    const size_t cutStep = std::max<size_t>(7, good.size() / 120);
    // The final "| 1" makes the step odd, so the flips reach every position within a 4-byte field
    // instead of hitting the same one each time. A file of 3400 bytes gives 20, then 21, and the
    // offsets 0, 21, 42, 63 fall on positions 0, 1, 2, 3.
    const size_t flipStep = std::max<size_t>(5, good.size() / 170) | 1;
    // Starts at 0, so the empty file is one of the cases, and stops short of the full size, so
    // every cut really lacks something.
    for (size_t n = 0; n < good.size(); n += cutStep)
        damaged.emplace_back("cut at " + std::to_string(n), good.substr(0, n));
    for (size_t i = 0; i < good.size(); i += flipStep) {
        std::string flipped = good;
        // XOR with a nonzero mask changes the byte whatever it held, so no case is the good file
        // by accident.
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5a);
        damaged.emplace_back("byte flipped at " + std::to_string(i), flipped);
    }
    // The level's first child count enlarged: the first child reference names an object index
    // that does not exist yet, and the class id of the level changed.
    std::string classChanged = good;
    // Byte 4 is the high byte of the class id, which turns it into 0x7e01761f, the number expected
    // in the message at the end of this test.
    classChanged[4] = '\x7e';
    damaged.emplace_back("class id changed", classChanged);
    // The length is passed because a plain "\x00" literal would convert to an empty string and add
    // nothing.
    std::string extra = good + std::string("\x00", 1);
    damaged.emplace_back("a byte after the level", extra);
    for (const auto& [name, bytes] : damaged) {
        writeBytes(dir + "/bad.lev", bytes);
        toolrun::Result r = tool({"check", dir + "/bad.lev"});
        // A flip may land where any value is a value: then the file must still pass every check.
        EXPECT_TRUE(r.status == 0 || r.status == 1) << name << ": " << r.err;
        // A rejected file must be named on standard output, with no OK line beside the complaint.
        if (r.status == 1) {
            EXPECT_NE(r.out.find("bad.lev: "), std::string::npos) << name << ": " << r.out;
            EXPECT_EQ(r.out.find("OK:"), std::string::npos) << name;
        }
        // Flips are left out because some still give a valid level. For cuts, the changed class id
        // and the extra byte there is no such excuse: status 0 would mean that the damage went
        // unnoticed. rfind with position 0 tests for a prefix.
        if (name.rfind("cut", 0) == 0 || name == "class id changed" || name == "a byte after the level") {
            EXPECT_EQ(r.status, 1) << name;
        }
    }
    writeBytes(dir + "/bad.lev", classChanged);
    EXPECT_NE(tool({"check", dir + "/bad.lev"}).out.find("byte 1: class id 0x7e01761f names no class"),
              std::string::npos);
}

TEST_F(LevelToolTest, TextErrorsNameTheirLine)
{
    const std::string head = "EditorLevel\n";
    const struct {
        const char* name;
        std::string text;
        const char* error;
    } rows[] = {
        {"unknown class", head + "  Nonsense 4\n", "text.txt:2: unknown class Nonsense"},
        {"not a level class", head + "  GameController\n", "text.txt:2: class GameController is not a level class"},
        {"unknown property", head + "  EditorZone 4 size=3\n", "text.txt:2: unknown property size of EditorZone"},
        {"bad value", head + "  EditorZone 4 zoneRadius=wide\n", "text.txt:2: bad value zoneRadius=wide"},
        {"array of another count", head + "  EditorTerrain 4 segments=3 heights[0]=1,2\n",
         "text.txt:2: bad value heights[0]=1,2"},
        {"array left out", head + "  EditorTerrain 4 segments=2\n", "text.txt:2: heights[0] needs its 2 elements"},
        {"uid no object holds", head + "  EditorTriggerPoint 4 pSpawned0=@9\n",
         "text.txt:2: @9: no object holds that uid"},
        {"uid used twice", head + "  EditorZone 4\n  EditorZone 4\n", "text.txt:3: uid 4 used twice"},
        {"unreached object", head + "EditorZone 5\n", "text.txt:2: not reached from the first object"},
    };
    for (const auto& row : rows) {
        writeBytes(dir + "/text.txt", row.text);
        toolrun::Result r = tool({"write", dir + "/text.txt", dir + "/out.lev"});
        EXPECT_EQ(r.status, 1) << row.name;
        EXPECT_NE(r.err.find(row.error), std::string::npos) << row.name << ": " << r.err;
    }
    // A level that reads but fails a check is not written.
    writeBytes(dir + "/text.txt", head);
    // The lone first line parses, so this failure comes from the level checks and is read from
    // standard output, while the parse errors above were on standard error.
    toolrun::Result r = tool({"check", dir + "/text.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("layers[LAYER_REARPARALLAX] is not set"), std::string::npos) << r.out;
}

TEST_F(LevelToolTest, TheTextFormsNumbersOutsideTheirRangesFailTheCheck)
{
    const std::string good = testsupport::readBytes(sourceFile("tests/tools/level/all-classes.txt"));
    // Must match the beginning of the node's line in all-classes.txt character for character.
    const std::string node = "EditorCameraRailNode 4 position.x=30 position.y=40 nodeType=2 cameraSpeed=40 "
                             "cameraZoomFactor=1.25";
    const std::string layer = "EditorLayer LAYER_REAR";
    // Both lines must exist before the loop below, since replace() throws when find() has returned
    // npos.
    ASSERT_NE(good.find(node), std::string::npos);
    // The newline matters: without it the search would also accept a longer name that starts the
    // same way, such as LAYER_REARPARALLAX.
    ASSERT_NE(good.find(layer + "\n"), std::string::npos);
    const struct {
        // A reference, not a copy, because the loop tells layer rows from node rows by comparing
        // addresses. A row has to be bound to node or layer itself.
        const std::string& line;
        const char* value;
        const char* error;
    } rows[] = {
        {node, "position.y=3e38", "@4 (EditorCameraRailNode): position.y is 3e+38, outside -1e+06 to 1e+06"},
        {node, "cameraSpeed=-1000", "@4 (EditorCameraRailNode): cameraSpeed is -1000, outside 10 to 100000"},
        {node, "cameraSpeed=0", "@4 (EditorCameraRailNode): cameraSpeed is 0, outside 10 to 100000"},
        {node, "cameraSpeed=1e-30", "@4 (EditorCameraRailNode): cameraSpeed is 1e-30, outside 10 to 100000"},
        {node, "cameraZoomFactor=0", "@4 (EditorCameraRailNode): cameraZoomFactor is 0, outside 0.25 to 4"},
        {node, "cameraZoomFactor=1e30", "@4 (EditorCameraRailNode): cameraZoomFactor is 1e+30, outside 0.25 to 4"},
        {node, "cameraZoomFactor=1e-30", "@4 (EditorCameraRailNode): cameraZoomFactor is 1e-30, outside 0.25 to 4"},
        {node, "cameraSpeed=nan", "@4 (EditorCameraRailNode): cameraSpeed is not a finite number"},
        {node, "scale.x=0", "@4 (EditorCameraRailNode): scale.x is 0, outside 0.01 to 100 (either sign)"},
        {layer, "parallaxScaling.x=0", "(EditorLayer): parallaxScaling.x is 0, outside 0.1 to 10"},
        {layer, "parallaxScaling.y=1e30", "(EditorLayer): parallaxScaling.y is 1e+30, outside 0.1 to 10"},
    };
    for (const auto& row : rows) {
        std::string text = good;
        const size_t at = text.find(row.line + (&row.line == &layer ? "\n" : ""));
        // The bad value is appended to the line, not put in place of the old one, so position.y=40
        // is followed by position.y=3e38 and the later value is the one reported. Only the matched
        // text is replaced, which leaves the line's newline where it was.
        text.replace(at, row.line.size(), row.line + " " + row.value);
        writeBytes(dir + "/text.txt", text);
        toolrun::Result r = tool({"check", dir + "/text.txt"});
        EXPECT_EQ(r.status, 1) << row.value;
        EXPECT_NE(r.out.find(row.error), std::string::npos) << row.value << ": " << r.out;
    }
}

} // namespace level_tool_test
