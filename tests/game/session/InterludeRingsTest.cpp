// Between planets the screen manager's rings close over the game; the next planet's introduction
// opens them again on the drawing peer.
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/net/NetRole.h"
#include "game/frontend/gui/TransitionRings.h"
#include "game/online/MyServer.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "support/GameFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

struct InterludeRingsTest : testsupport::GameFixture {
};

} // namespace

TEST_F(InterludeRingsTest, TheRingsThatCloseBetweenPlanetsOpenForTheNextPlanet)
{
    RuntimeClassManager::getInstance()->sortClasses();
    auto client = std::make_unique<MyClient>(NetRole::GAME_LOCAL, nullptr, u"KZ5", 0.01, u"Ace");
    NetRoleBase::setCurrent(client.get());
    // As the body of the state-change call runs on a client.
    client->bExecutesOnServer = client->bExecutesOnClient = true;
    TransitionRings* rings = game->contextManager->transitionRings;
    ASSERT_NE(rings, nullptr);
    // The controller on its own, without the front end's interlude screen.
    const auto interludes = MyRootObject::interludeFactory;
    MyRootObject::interludeFactory = nullptr;
    {
        GameController gc;
        gc.local_setWave(10);
        gc.state = GameController::STATE_BETWEEN_PLANETS;
        gc.local_onStateChange();
        EXPECT_EQ(rings->targetCoverage, 1.0f);
        rings->coverage = 1.0f;
        gc.state = GameController::STATE_PLANET_INTRO;
        gc.local_onStateChange();
        EXPECT_EQ(rings->targetCoverage, 0.0f);
        EXPECT_EQ(rings->coverage, 0.0f);
    }
    client->bExecutesOnServer = client->bExecutesOnClient = false;
    NetRoleBase::setCurrent(nullptr);
    MyRootObject::interludeFactory = interludes;
}
