// Shared helpers of the tests.
#pragma once

#include "engine/core/system/ErrorManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Expects the statement to end in the fatal reporter with a message containing `needle`.
#define EXPECT_FATAL(statement, needle)                                                                                \
    do {                                                                                                               \
        try {                                                                                                          \
            statement;                                                                                                 \
            ADD_FAILURE() << "expected a fatal error containing: " << (needle);                                        \
        } catch (const FatalError& e) {                                                                                \
            EXPECT_NE(std::string(e.what()).find(needle), std::string::npos) << e.what();                              \
        }                                                                                                              \
    } while (0)

namespace testsupport
{
// A fresh empty folder under the test binary folder, removed at exit of the test program.
std::string makeTempDir(const std::string& name);
// A file's bytes; empty when it cannot be read.
std::string readBytes(const std::string& path);
// The same as a byte vector.
std::vector<uint8_t> readByteVector(const std::string& path);
// Writes the file's bytes anew, making its folders first.
void writeBytes(const std::string& path, const std::string& bytes);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// The copies kept aside of the damaged file at `path` ("<path>.damaged-<stamp>..."), oldest first.
std::vector<std::string> keptDamagedCopies(const std::string& path);
// The entries of a log file's text, one a line, without their time stamps.
std::vector<std::string> logEntries(const std::string& logText);
// The entries of the log file at `path`.
std::vector<std::string> readLogEntries(const std::string& path);
// Index of the first entry at or after `from` that starts with `text`, or -1.
int findLine(const std::vector<std::string>& lines, const std::string& text, int from = 0);
// Polls `done` until it holds or `limit` has passed (a bound far above any normal wait, so that
// only a real fault reaches it); whether it held.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
} // namespace testsupport
