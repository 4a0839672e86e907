// Shared helpers of the tests.
#pragma once

#include "engine/core/ErrorManager.h"

#include <gtest/gtest.h>

#include <string>

// Expects the statement to end in the fatal reporter with a message containing `needle`.
#define EXPECT_FATAL(statement, needle)                                                   \
    do {                                                                                  \
        try {                                                                             \
            statement;                                                                    \
            ADD_FAILURE() << "expected a fatal error containing: " << (needle);          \
        } catch (const FatalError& e) {                                                   \
            EXPECT_NE(std::string(e.what()).find(needle), std::string::npos) << e.what(); \
        }                                                                                 \
    } while (0)

namespace testsupport {
// A fresh empty folder under the test binary folder, removed at exit of the test program.
std::string makeTempDir(const std::string& name);
} // namespace testsupport
