// The game's global object without screens: its configuration and profiles (in the test data
// folder) for code that reads them through `global`, for as long as it lives.
#pragma once

#include "game/shell/Global.h"

namespace testsupport
{

struct TestGlobal : Global {
    TestGlobal() { global = this; }
    ~TestGlobal() override { global = nullptr; }
    void createFirstScreens() override {}
};

} // namespace testsupport
