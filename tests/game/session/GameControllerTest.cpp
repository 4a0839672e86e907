// The game controller's campaign position and the states its flow goes to.
#include "game/session/GameController.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/net/NetRole.h"
#include "game/online/MyServer.h"
#include "support/NetHarness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace testsupport;

namespace
{

struct GameControllerTest : ::testing::Test {
    GameControllerTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
    static MyServer* makeRole()
    {
        RuntimeClassManager::getInstance()->sortClasses();
        return new MyServer(NetRole::GAME_LOCAL, 1, nullptr, u"KZ5", 0.01, u"host");
    }
    ~GameControllerTest() override { NetRoleBase::setCurrent(role.get()); }
    // Enters `state` as the server would and returns the state it schedules and the delay.
    std::pair<int32_t, double> next(int32_t fromState)
    {
        gc.state = fromState;
        gc.stateGoto = 0;
        gc.stateLeft = 0.0;
        // As the body of the state-change call runs it: the calls it makes are not sent again.
        role->bExecutesOnServer = role->bExecutesOnClient = true;
        gc.local_onStateChange();
        role->bExecutesOnServer = role->bExecutesOnClient = false;
        return {gc.stateGoto, gc.stateLeft};
    }
    NetTestEngine engine;
    std::unique_ptr<MyServer> role{makeRole()};
    GameController gc;
};

} // namespace

TEST_F(GameControllerTest, WaveNumberIsClampedAndSplitIntoPlanetAndWave)
{
    struct Case {
        int32_t set, wave, planet, waveInPlanet;
    };
    for (const Case& c : {Case{-5, 0, 0, 0}, Case{120, 119, 11, 9}, Case{37, 37, 3, 7}, Case{0, 0, 0, 0}}) {
        gc.local_setWave(c.set);
        EXPECT_EQ(gc.wave, c.wave) << c.set;
        EXPECT_EQ(gc.planet, c.planet) << c.set;
        EXPECT_EQ(gc.waveInPlanet, c.waveInPlanet) << c.set;
    }
    gc.local_setWave(37);
    EXPECT_FLOAT_EQ(gc.waveProgress, 37.0f / 119.0f);
    EXPECT_FLOAT_EQ(gc.planetProgress, 3.0f / 11.0f);
}

TEST_F(GameControllerTest, WeaponPowerIsToppedUpToThePlanetsMinimum)
{
    gc.local_setWave(0);
    EXPECT_EQ(gc.powerupsToGive(0, false), 0);
    EXPECT_EQ(gc.powerupsToGive(0, true), 3);
    gc.local_setWave(110);
    EXPECT_EQ(gc.powerupsToGive(2, false), 4);
    EXPECT_EQ(gc.powerupsToGive(9, false), 0);
}

TEST_F(GameControllerTest, WaveEndLeadsToTheNextWavePlanetOrVictory)
{
    struct Case {
        int32_t wave;
        int32_t state;
        double delay;
    };
    // A wave inside a planet, the wave before a planet's last, a planet's last, the campaign's last.
    for (const Case& c : {Case{3, 9, 1.5}, Case{8, 9, 3.0}, Case{9, 10, 3.0}, Case{119, 9, 3.0}}) {
        gc.local_setWave(c.wave);
        auto [state, delay] = next(GameController::STATE_WAVE_END);
        EXPECT_EQ(state, c.state) << c.wave;
        EXPECT_DOUBLE_EQ(delay, c.delay) << c.wave;
        EXPECT_EQ(gc.bGameWon, c.wave == 119) << c.wave;
    }
    EXPECT_EQ(gc.wave, 119);
    EXPECT_EQ(next(GameController::STATE_RESULTS).first, GameController::STATE_VICTORY);

    gc.bGameWon = false;
    gc.local_setWave(10);
    EXPECT_EQ(next(GameController::STATE_RESULTS).first, GameController::STATE_LEAVING_PLANET);
    EXPECT_EQ(next(GameController::STATE_LEAVING_PLANET).first, GameController::STATE_BETWEEN_PLANETS);
    EXPECT_EQ(next(GameController::STATE_BETWEEN_PLANETS).first, GameController::STATE_PLANET_INTRO);
    gc.local_setWave(12);
    EXPECT_EQ(next(GameController::STATE_RESULTS).first, GameController::STATE_WAVE_START);

    bool found = false;
    for (const std::string& line : engine.logLines())
        found = found || line.find("Wave is now 1") != std::string::npos;
    EXPECT_TRUE(found);
}

TEST_F(GameControllerTest, TheLastStateEndsTheGameAsGameOver)
{
    gc.state = GameController::STATE_LEAVE;
    gc.local_onStateChange();
    EXPECT_EQ(role->quitReason, NetRole::QUIT_GAME_OVER);
}

TEST_F(GameControllerTest, WorldAreasFollowTheScreenAndTheCameraDepth)
{
    gc.computeWorldAreas(800, 480, -1200.0f);
    auto expectRect = [](const FloatRect& r, float l, float t, float rt, float b) {
        EXPECT_FLOAT_EQ(r.left, l);
        EXPECT_FLOAT_EQ(r.top, t);
        EXPECT_FLOAT_EQ(r.right, rt);
        EXPECT_FLOAT_EQ(r.bottom, b);
    };
    expectRect(gc.visibleArea, -1200, 720, 1200, -720);
    expectRect(gc.playArea, -1140, 660, 1140, -620);
    expectRect(gc.playAreaBorder, -1145, 665, 1145, -625);
    expectRect(gc.cullArea, -1320, 792, 1320, -792);
    // An odd width is halved downwards.
    gc.computeWorldAreas(801, 480, -1200.0f);
    EXPECT_FLOAT_EQ(gc.visibleArea.right, 1200.0f);
    // The view scale divides the world units per pixel.
    gc.viewScale = 2.0f;
    gc.computeWorldAreas(800, 480, -1200.0f);
    EXPECT_FLOAT_EQ(gc.visibleArea.right, 600.0f);
}
