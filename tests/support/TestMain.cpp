// Test entry: headless environment, and fatal errors turned into FatalError exceptions so a
// test can observe them without ending the test program.
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/net/NetRole.h"
#include "platform/Headless.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

// Game classes this program never creates, generated from tests/CMakeLists.txt's table of
// withdrawn classes (empty for most programs).
extern const char16_t* const kz5WithdrawnClasses[];

int main(int argc, char** argv)
{
    // A role refuses more classes than its tables hold. The game's classes and this program's own
    // must fit together; a program over the limit withdraws game classes it never creates.
    RuntimeClassManager* registry = RuntimeClassManager::getInstance();
    registry->withdraw(kz5WithdrawnClasses);
    if (registry->countRegistered() >= NetRole::RPCCOUNT) {
        std::fprintf(stderr,
                     "%s registers %d classes; a role takes at most %d. Withdraw game classes it never creates "
                     "(tests/CMakeLists.txt, test_withdrawn_classes).\n",
                     argv[0], registry->countRegistered(), NetRole::RPCCOUNT - 1);
        return 1;
    }
    setenv("KZ5_HEADLESS", "1", 0);
    platform::applyHeadlessEnvironment();
    // Tests never touch the user's own data folder. A death test's child re-runs this and
    // keeps its parent's folder.
    if (!std::getenv("KZ5_TEST_DATA_HOME")) {
        setenv("KZ5_TEST_DATA_HOME", testsupport::makeTempDir("data-home").c_str(), 1);
        setenv("XDG_DATA_HOME", std::getenv("KZ5_TEST_DATA_HOME"), 1);
    }
    ErrorManager::setTestHook([](const UString& message) { throw FatalError(message); });
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The program's scratch folders go with it (a death test's child leaves its parent's alone).
    const bool bDeathTestChild =
        std::getenv("KZ5_TEST_DATA_HOME") != nullptr &&
        std::string(std::getenv("KZ5_TEST_DATA_HOME")).find("kz5-test-" + std::to_string(getpid()) + "/") ==
            std::string::npos;
    if (!bDeathTestChild) {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("kz5-test-" + std::to_string(getpid())),
                                    ignored);
    }
    return result;
}
