// Shared helpers of the tests.
#include "TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace testsupport
{

// The process id keeps test programs running side by side apart. Within one program a repeated
// `name` gives the same path and wipes what the earlier call left there.
std::string makeTempDir(const std::string& name)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("kz5-test-" + std::to_string(getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// Returns full paths, oldest stamp first. A folder that can't be opened gives an empty list, since
// the error code takes the place of an exception.
std::vector<std::string> keptDamagedCopies(const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path file(path);
    const std::string prefix = file.filename().string() + ".damaged-";
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(file.parent_path(), error))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path().string());
    // The stamps sort by time; "-2", "-3"... of one second sort after the stamp alone.
    std::sort(found.begin(), found.end());
    return found;
}

// A file that is missing or can't be opened reads as an empty string.
std::string readBytes(const std::string& path)
{
    // In blocks: tests read the engine's log again at every step they wait on, and a character at
    // a time through the stream's iterators was most of their run in the unoptimised sanitized pass.
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    char block[1 << 16];
    // The last, short block makes read() fail but still leaves a count. A file of 70000 bytes
    // gives 65536, then 4464 through gcount(), then 0, which ends the loop.
    while (in.read(block, sizeof block) || in.gcount() > 0)
        bytes.append(block, static_cast<size_t>(in.gcount()));
    return bytes;
}

std::vector<uint8_t> readByteVector(const std::string& path)
{
    std::string bytes = readBytes(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent, and there is no folder to create for it.
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    writeBytes(path, std::string(bytes.begin(), bytes.end()));
}

std::vector<std::string> logEntries(const std::string& logText)
{
    std::vector<std::string> lines;
    std::stringstream s(logText);
    std::string line;
    while (std::getline(s, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only the first tab ends the time stamp, so later ones stay in the entry: "12:00\tA\tB"
        // becomes "A\tB". A line without a tab is kept whole.
        size_t tab = line.find('\t');
        lines.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return lines;
}

std::vector<std::string> readLogEntries(const std::string& path)
{
    return logEntries(readBytes(path));
}

// Matches the start of an entry, not its middle. Passing the last result plus one as `from` finds
// the next match; -1 means none.
int findLine(const std::vector<std::string>& lines, const std::string& text, int from)
{
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
        if (lines[i].rfind(text, 0) == 0) return i;
    }
    return -1;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // One more check at the deadline counts a condition that came true during the last sleep.
        // Even a limit of zero tests it.
        if (std::chrono::steady_clock::now() >= deadline) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace testsupport
