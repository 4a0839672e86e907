// The content manifest as the tests read it: a reader of their own, so that a fault in the
// tools' reader cannot hide itself.
#pragma once

#include "support/TestSupport.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace contentmanifest
{

// Splits the manifest into one record per row: three leading words, then key=value words looked up
// by key. Rows keep their file order, and nothing is cached between reads.
struct Line {
    std::string kind, name, file;
    std::map<std::string, std::string> keys;

    // A key present with an empty value returns that empty string, not the fallback.
    std::string key(const std::string& k, const std::string& fallback = "") const
    {
        auto it = keys.find(k);
        return it == keys.end() ? fallback : it->second;
    }
};

inline std::string sourcePath()
{
    const char* source = std::getenv("KZ5_TEST_SOURCE_DIR");
    // Without the variable, the path depends on the working directory.
    return std::string(source ? source : "..") + "/tools/content/manifest.txt";
}

inline std::string binaryDir()
{
    const char* binary = std::getenv("KZ5_TEST_BINARY_DIR");
    return binary ? binary : "..";
}

inline std::vector<Line> read()
{
    std::vector<Line> lines;
    std::istringstream text(testsupport::readBytes(sourcePath()));
    for (std::string row; std::getline(text, row);) {
        std::istringstream words(row);
        Line line;
        // Skips blank rows, comments and rows with fewer than three words, without reporting them.
        if (!(words >> line.kind) || line.kind[0] == '#' || !(words >> line.name >> line.file)) continue;
        for (std::string w; words >> w;) {
            const size_t eq = w.find('=');
            // Splits at the first '=', so a=b=c stores b=c under a; a repeated key keeps its last
            // value.
            if (eq != std::string::npos) line.keys[w.substr(0, eq)] = w.substr(eq + 1);
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace contentmanifest
