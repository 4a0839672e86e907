// The local player's controls as the game's configuration binds them: keys of the control set,
// mouse buttons, fingers, satellite auto-fire, and nothing while an in-game menu is open.
#include "engine/input/TouchPoint.h"
#include "engine/input/ZeqInput.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "support/NetHarness.h"
#include "support/TestGlobal.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{

constexpr int32_t KEY_A = 30, KEY_D = 32, KEY_W = 17, KEY_SPACE = 57, KEY_X = 45, KEY_Z = 44;

struct PlayerInfoControlsTest : ::testing::Test {
    PlayerInfoControlsTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name()), keys(engine)
    {
        GameConfiguration& c = game.configuration;
        c.keys[KEYACTION_LEFT][0] = KEY_A;
        c.keys[KEYACTION_RIGHT][0] = KEY_D;
        c.keys[KEYACTION_UP][0] = KEY_W;
        c.keys[KEYACTION_DOWN][0] = 0;
        c.keys[KEYACTION_FIRE][0] = KEY_SPACE;
        c.keys[KEYACTION_ALTFIRE][0] = KEY_Z;
        c.keys[KEYACTION_MISSILE][0] = KEY_X;
        c.sensitivity = 0;
        c.touchSensitivity = 1;
        c.controlMethod = 1;
        c.bSatelliteAutoFire = false;
        c.mouseButtonFire = 0;
        c.mouseButtonAltFire = 1;
        c.mouseButtonMissile = 2;
        gc.pixelScale = 2.0f;
        input().inputMode = INPUT_MODE_NONE;
    }
    ZeqInput& input() { return *zeq->pZeqInput; }
    NetTestEngine engine;
    HeldKeys keys;
    TestGlobal game;
    GameControllerView gc;
    PlayerInfo record;
};

} // namespace

TEST_F(PlayerInfoControlsTest, TheBoundKeysSteerPressTheButtonsAndGiveTheFirstNewKey)
{
    keys.next({KEY_D, KEY_SPACE, KEY_X});
    record.readControls(0.1);
    // 2048 px/s² for a tenth of a second, half of it back towards rest, times the pixel scale.
    EXPECT_NEAR(record.keyboardVelocity.x, 102.4f, 1e-3f);
    EXPECT_NEAR(record.localWantedPosition.x, 102.4f * 0.1f * 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(record.keyboardVelocity.y, 0.0f);
    EXPECT_TRUE(record.pendingFire);
    EXPECT_TRUE(record.pendingMissile);
    EXPECT_FALSE(record.pendingSatelliteFire);
    EXPECT_EQ(record.pendingKey, KEY_D); // the lowest code that went down
    // Held keys are no new key; the pending one stays until it is sent.
    keys.next({KEY_D, KEY_SPACE, KEY_X, KEY_W});
    record.pendingKey = 0;
    record.readControls(0.1);
    EXPECT_EQ(record.pendingKey, KEY_W);
    EXPECT_GT(record.keyboardVelocity.y, 0.0f);
    // The keyboard took the steering from the pointer.
    EXPECT_FALSE(record.bPointerControl);
}

TEST_F(PlayerInfoControlsTest, SatelliteAutoFireFollowsTheFireButton)
{
    for (bool bAuto : {false, true}) {
        game.configuration.bSatelliteAutoFire = bAuto;
        record.pendingFire = record.pendingSatelliteFire = false;
        keys.next({KEY_SPACE});
        record.readControls(0.02);
        EXPECT_TRUE(record.pendingFire);
        EXPECT_EQ(record.pendingSatelliteFire, bAuto);
    }
}

TEST_F(PlayerInfoControlsTest, AnOpenInGameMenuOrChatLineKeepsTheControlsFromTheShip)
{
    for (bool bChat : {false, true}) {
        SCOPED_TRACE(bChat ? "chat line" : "menu");
        gc.bMenuOverlayOpen = !bChat;
        gc.bChatEntryOpen = bChat;
        keys.next({KEY_A, KEY_SPACE});
        record.readControls(0.1);
        EXPECT_FALSE(record.pendingFire);
        EXPECT_EQ(record.pendingKey, 0);
        EXPECT_EQ(record.localWantedPosition, V3());
        keys.next({});
    }
}

TEST_F(PlayerInfoControlsTest, TheMouseSteersAtOnceAndItsBoundButtonsPress)
{
    input().inputMode = INPUT_MODE_MOUSE;
    input().pointerPosition = V3(500.0f, 400.0f, 0.0f); // (100, 100) from the centre of 800 x 600
    input().mouseButtons[2] = 1;
    keys.next({});
    record.readControls(0.02);
    EXPECT_EQ(record.pointerPosition, V3(100.0f, 100.0f, 0.0f));
    EXPECT_EQ(record.localWantedPosition, V3(200.0f, 200.0f, 0.0f));
    EXPECT_TRUE(record.pendingMissile);
    EXPECT_FALSE(record.pendingFire);
    // A button number outside 0 to 3 (a damaged file) binds nothing.
    game.configuration.mouseButtonFire = 99;
    game.configuration.mouseButtonMissile = -5;
    record.pendingMissile = false;
    input().mouseButtons[0] = 1;
    record.readControls(0.02);
    EXPECT_FALSE(record.pendingFire);
    EXPECT_FALSE(record.pendingMissile);
}

TEST_F(PlayerInfoControlsTest, FingersAreSortedByTheTouchButtonTheyFirstTouch)
{
    input().inputMode = INPUT_MODE_TOUCH;
    game.configuration.firingMethod = 0; // automatic: the steering finger fires
    game.configuration.controlMethod = 1;
    gc.touchButtons[0] = V3(-300.0f, -200.0f, 0.0f);
    gc.touchButtons[1] = V3(300.0f, -200.0f, 0.0f);
    gc.touchButtons[2] = V3(0.0f, -250.0f, 0.0f);
    auto finger = [&](int32_t id, const V3& about) {
        TouchPoint* p = input().addTouchPoint(V3(), id, 0, 0.0);
        p->screenPosition = p->downScreenPosition = V3(about.x + 400.0f, about.y + 300.0f, 0.0f);
        p->bPressed = true;
        return p;
    };
    TouchPoint* missile = finger(1, V3(310.0f, -190.0f, 0.0f));
    TouchPoint* steering = finger(2, V3(50.0f, 60.0f, 0.0f));
    steering->motion = V3(10.0f, 0.0f, 0.0f);
    keys.next({});
    record.readControls(0.02);
    EXPECT_EQ(missile->usage, 2);
    EXPECT_EQ(steering->usage, 3);
    EXPECT_TRUE(record.pendingMissile);
    EXPECT_TRUE(record.pendingFire);
    EXPECT_TRUE(record.pendingSatelliteFire); // follows the fire button on a touch screen
    EXPECT_EQ(record.pointerPosition, V3(50.0f, 60.0f, 0.0f));
    // Dragged by its movement times the sensitivity factor (setting 1: 1) and the pixel scale.
    EXPECT_FLOAT_EQ(record.localWantedPosition.x, 20.0f);
}

TEST_F(PlayerInfoControlsTest, TheSecondPlayerOnTheSameMachineUsesTheSecondKeySetAndNoPointer)
{
    for (int32_t action = 0; action < KEYACTION_COUNT; ++action)
        game.configuration.keys[action][1] = 0;
    game.configuration.keys[KEYACTION_LEFT][1] = KEY_D;
    game.configuration.keys[KEYACTION_FIRE][1] = KEY_X;
    LocalGame local(engine);
    Client& second = local.addClient();
    second.bSecondaryClient = true;
    input().inputMode = INPUT_MODE_MOUSE;
    input().pointerPosition = V3(700.0f, 300.0f, 0.0f);
    keys.next({KEY_D, KEY_SPACE});
    local.asClient(second, [&] { record.readControls(0.1); });
    // The first set's right and fire keys mean left and nothing here.
    EXPECT_LT(record.keyboardVelocity.x, 0.0f);
    EXPECT_FALSE(record.pendingFire);
    EXPECT_EQ(record.pendingKey, 0);
    EXPECT_LT(record.localWantedPosition.x, 0.0f); // not moved to the pointer
    keys.next({KEY_X});
    local.asClient(second, [&] { record.readControls(0.1); });
    EXPECT_TRUE(record.pendingFire);
}

TEST_F(PlayerInfoControlsTest, FedKeysSteerAndFireAsTheBoundKeysWould)
{
    struct Feed {
        Feed()
        {
            PlayerInfo::keyFeed = [](const PlayerInfo&) {
                PlayerInfo::FedKeys k;
                k.right = true;
                k.fire = true;
                return k;
            };
        }
        ~Feed() { PlayerInfo::keyFeed = nullptr; }
    } feed;
    keys.next({});
    record.readControls(0.1);
    // As the right key held for a tenth of a second.
    EXPECT_NEAR(record.keyboardVelocity.x, 102.4f, 1e-3f);
    EXPECT_TRUE(record.pendingFire);
    EXPECT_FALSE(record.pendingMissile);
    // The keyboard still counts beside them.
    keys.next({KEY_A});
    record.readControls(0.1);
    EXPECT_NEAR(record.keyboardVelocity.x, 0.0f, 1e-3f);
    // Nothing is fed while an in-game menu is open.
    gc.bMenuOverlayOpen = true;
    record.pendingFire = false;
    record.readControls(0.1);
    EXPECT_FALSE(record.pendingFire);
}
