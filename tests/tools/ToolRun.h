// Running a tool of the build as the content build runs it: the program itself, started with
// arguments, judged by its exit status, its output and the files it writes.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace toolrun
{

struct Result {
    int status = -1; // exit status; -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

} // namespace toolrun
