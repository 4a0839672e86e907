// The system information dump: the process tree's shape and drawing, and the real dump.
#include "engine/core/system/SystemInfo.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/Logger.h"
#include "platform/SystemInfo.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
// The tree as "pid(child child ...)" for compact comparison.
std::string shape(const ZeqProcessEntry& e)
{
    std::string s = std::to_string(e.processId);
    // A leaf is its bare id, without empty brackets.
    if (e.children.empty()) return s;
    s += "(";
    for (size_t i = 0; i < e.children.size(); ++i)
        s += (i ? " " : "") + shape(*e.children[i]);
    return s + ")";
}

// The text after the stamp of each log line written after the header.
std::vector<std::string> entries(const std::string& path, size_t skip)
{
    std::vector<std::string> out = testsupport::logEntries(testsupport::readBytes(path));
    // Skipping more lines than there are gives an empty list instead of erasing past the end. With
    // `skip` 0 every entry comes back, which the tests use to count the header lines.
    out.erase(out.begin(), out.begin() + static_cast<long>(std::min(skip, out.size())));
    return out;
}
} // namespace

TEST(SystemInfoTest, BuildsTheTreeInListingOrder)
{
    struct Row {
        const char* name;
        // The first number is the process's id and the second its parent's: {5, 1, 1, "a"} puts 5
        // under 1.
        std::vector<platform::ProcessRecord> processes;
        // The root is a node with id -1 that stands for no process. Whatever names an unlisted
        // parent hangs there: in the third row 10 names 1, which is not in the list, while 20 and
        // 30 move under their parents once these turn up.
        const char* tree;
    } rows[] = {
        {"parents first", {{1, 0, 1, "init"}, {5, 1, 1, "a"}, {6, 1, 1, "b"}, {9, 5, 1, "c"}}, "-1(1(5(9) 6))"},
        {"orphan hangs at the root", {{1, 0, 1, "init"}, {7, 42, 1, "orphan"}}, "-1(1 7)"},
        {"child before parent is adopted", {{30, 20, 1, "c"}, {20, 10, 1, "b"}, {10, 1, 1, "a"}}, "-1(10(20(30)))"},
        {"adoption keeps order", {{8, 4, 1, "x"}, {9, 4, 1, "y"}, {3, 0, 1, "z"}, {4, 3, 1, "p"}}, "-1(3(4(8 9)))"},
        // Read at different instants, two processes can name each other as parent; no loop.
        {"reused ids make no loop", {{5, 6, 1, "a"}, {6, 5, 1, "b"}}, "-1(6(5))"},
    };
    for (const Row& row : rows) {
        std::unique_ptr<ZeqProcessEntry> root = buildProcessTree(row.processes);
        EXPECT_EQ(shape(*root), row.tree) << row.name;
        // The lookup must return the node in the tree itself, so pointers are compared. They stay
        // valid only as long as `root`, which owns the tree.
        EXPECT_EQ(root->findByProcessId(root->children.empty() ? -1 : root->children[0]->processId),
                  root->children.empty() ? root.get() : root->children[0].get());
        // An id that is not in the tree gives null.
        EXPECT_EQ(root->findByProcessId(12345), nullptr);
    }
}

TEST(SystemInfoTest, DrawsTheTreeWithBarsOnlyBeforeLaterSiblings)
{
    std::string path = testsupport::makeTempDir("sysinfo-tree") + "/KZ5.log";
    Logger logger(W(path));
    // Counted before the dump, so that the header can be left out of the comparison below.
    size_t header = entries(path, 0).size();
    // `dump` writes to the global log target, so this logger has to be set first. It is taken out
    // again before it goes out of scope.
    setStandaloneLogger(&logger);
    std::unique_ptr<ZeqProcessEntry> root = buildProcessTree(
        {{1, 0, 1, "init"}, {2, 1, 1, "shell"}, {3, 2, 1, "game"}, {4, 1, 1, "daemon"}, {5, 4, 1, "worker"}});
    root->dump(UString());
    setStandaloneLogger(nullptr);
    // Each level indents by two characters. "game" has a bar before it because its parent "shell"
    // is followed by "daemon"; "worker" has blanks there because "daemon" is the last child. The
    // first line is the root, which has no name.
    EXPECT_EQ(entries(path, header), (std::vector<std::string>{
                                         "ZeqProcessEntry::dump(): |_ ",
                                         "ZeqProcessEntry::dump():   |_ init",
                                         "ZeqProcessEntry::dump():     |_ shell",
                                         "ZeqProcessEntry::dump():     | |_ game",
                                         "ZeqProcessEntry::dump():     |_ daemon",
                                         "ZeqProcessEntry::dump():       |_ worker",
                                     }));
}

TEST(SystemInfoTest, DumpsThisMachine)
{
    std::string path = testsupport::makeTempDir("sysinfo-dump") + "/KZ5.log";
    Logger logger(W(path));
    size_t header = entries(path, 0).size();
    setStandaloneLogger(&logger);
    UString osName = dumpSystemInfo();
    setStandaloneLogger(nullptr);
    EXPECT_EQ(osName, u"Linux");
    std::vector<std::string> lines = entries(path, header);
    // The checks below read up to index 14, so the test must stop here if there are fewer lines.
    ASSERT_GT(lines.size(), 14u);
    // Only the beginnings are fixed, as the values differ from machine to machine. The order
    // matters: entry i is compared with log line i.
    const char* shapes[] = {"Operating system version : Linux",
                            "dwMajorVersion: 0000000",
                            "dwMinorVersion: ",
                            "dwBuildNumber: ",
                            "szCSDVersion: ",
                            "Memory information:",
                            "dwMemoryLoad: ",
                            "dwTotalPhys: ",
                            "dwAvailPhys: ",
                            "dwTotalPageFile: ",
                            "dwAvailPageFile: ",
                            "dwTotalVirtual: ",
                            "dwAvailVirtual: ",
                            "Process tree:"};
    for (size_t i = 0; i < std::size(shapes); ++i)
        EXPECT_EQ(lines[i].rfind(std::string("Zeq::dumpSystemInfo(): ") + shapes[i], 0), 0u) << lines[i];
    EXPECT_EQ(lines[7].back(), 'K');
    // The 14 fixed lines take indexes 0 to 13, so the tree starts at 14 with its nameless root.
    EXPECT_EQ(lines[14], "ZeqProcessEntry::dump(): |_ ");
    // This test program is somewhere in the tree (the kernel keeps 15 characters of a name).
    bool found = false;
    // The depth of this process depends on the machine, so the name is searched for anywhere in a
    // line.
    for (const std::string& line : lines)
        found = found || line.find("|_ test_engine_cor") != std::string::npos;
    EXPECT_TRUE(found);
}
