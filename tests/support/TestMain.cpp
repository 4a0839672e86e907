// Test entry: headless environment, and fatal errors turned into FatalError exceptions so a
// test can observe them without ending the test program.
#include "engine/core/ErrorManager.h"
#include "platform/Headless.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    setenv("KZ5_HEADLESS", "1", 0);
    platform::applyHeadlessEnvironment();
    ErrorManager::setTestHook([](const UString& message) { throw FatalError(message); });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
