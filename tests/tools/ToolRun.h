// Running a tool of the build as the content build runs it: the program itself, started with
// arguments, judged by its exit status, its output and the files it writes, and the content
// steps with the data archive they end in.
#pragma once

#include "engine/core/files/WadArchive.h"
#include "engine/core/text/UString.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace toolrun
{

struct Result {
    int status = -1; // exit status; -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

// The tool's path in the build's program folder.
inline std::string toolPath(const std::string& name)
{
    const char* bin = std::getenv("KZ5_TEST_BINARY_DIR");
    return std::string(bin ? bin : "..") + "/bin/" + name;
}

// Runs the tool with the arguments; its output goes through files in `folder`.
inline Result run(const std::string& folder, const std::string& tool, std::vector<std::string> args)
{
    const std::string outPath = folder + "/.stdout", errPath = folder + "/.stderr";
    args.insert(args.begin(), toolPath(tool));
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen(outPath.c_str(), "w", stdout) || !std::freopen(errPath.c_str(), "w", stderr)) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Result result;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.out = testsupport::readBytes(outPath);
    result.err = testsupport::readBytes(errPath);
    return result;
}

// Every file below `root` by its path relative to it, with its bytes.
inline std::map<std::string, std::string> filesUnder(const std::string& root)
{
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file())
            out[e.path().lexically_relative(root).generic_string()] = testsupport::readBytes(e.path());
    return out;
}

// A drawing step of the content build and the steps after it, as the build runs them: `tool`
// into `root`/data with its list `root`/list, the sheet compiler over that list, then the
// archive `root`/KZ5.dat.hq2x. The tools' output goes through files in `folder`.
inline void buildContent(const std::string& folder, const std::string& tool, const std::string& root)
{
    Result drawn = run(folder, tool, {"--out", root + "/data", "--list", root + "/list"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    Result sheets = run(folder, "sheetc", {"--root", root + "/data", "--list", root + "/list"});
    ASSERT_EQ(sheets.status, 0) << sheets.err;
    Result packed = run(folder, "wadtool", {"build", root + "/data", root + "/KZ5.dat.hq2x"});
    ASSERT_EQ(packed.status, 0) << packed.err;
}

// Every entry of the archive at `path`, unpacked, by its name.
inline void unpackArchive(const std::string& path, std::map<std::string, std::string>& contents)
{
    const std::string archive = testsupport::readBytes(path);
    ASSERT_FALSE(archive.empty()) << path;
    WadArchive wad(W(path));
    const auto* bytes = reinterpret_cast<const uint8_t*>(archive.data());
    ASSERT_TRUE(wad.parseDirectory(bytes, archive.size(), int64_t(archive.size()))) << N(wad.error);
    for (const WadEntry& entry : wad.entries) {
        std::string out(size_t(entry.size), '\0');
        ASSERT_TRUE(wad.unpackEntry(entry, bytes + entry.offset, reinterpret_cast<uint8_t*>(out.data())));
        contents[N(entry.filename)] = out;
    }
}

} // namespace toolrun
