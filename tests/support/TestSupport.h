// Shared helpers of the tests.
#pragma once

#include "engine/core/system/ErrorManager.h"

#include <gtest/gtest.h>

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
// The entries of a log file's text, one a line, without their time stamps.
std::vector<std::string> logEntries(const std::string& logText);
} // namespace testsupport
