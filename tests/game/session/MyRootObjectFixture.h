// The fixture of the root object's tests: a test's games run on an engine named after the test.
#pragma once

#include "game/session/GameSessionHarness.h"

#include <gtest/gtest.h>

namespace sessiontest
{

struct MyRootObjectTest : ::testing::Test {
    MyRootObjectTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
    NetTestEngine engine;
};

} // namespace sessiontest
