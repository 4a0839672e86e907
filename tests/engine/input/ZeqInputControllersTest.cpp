// The input service's game controllers, virtual ones on SDL: directions and buttons as input
// codes, the dead zone, controllers plugged in and pulled out while the game runs, and the slots
// they take.
#include "support/InputTestEngine.h"

namespace
{

using ZeqInputControllersTest = inputtest::InputEngine;

TEST_F(ZeqInputControllersTest, ControllerDirectionsAndButtonsBecomeCodes)
{
    SDL_Joystick* pad = plugPad();
    start();
    EXPECT_EQ(input->numJoysticks, 1);
    EXPECT_NE(
        log().find("ZeqInput::enumerateCallback(): Enumerating joystick: Virtual Controller (Virtual Controller)"),
        std::string::npos)
        << log();
    EXPECT_NE(log().find("Using 'Virtual Controller' as joystick 0."), std::string::npos);

    SDL_JoystickSetVirtualAxis(pad, 0, -9830); // X = -300 with the default dead zone of 0.2
    SDL_JoystickSetVirtualButton(pad, 10, 1);  // the right shoulder: button 5
    frame();
    EXPECT_TRUE(down(258));
    EXPECT_FALSE(down(256));
    EXPECT_FALSE(down(257));
    EXPECT_FALSE(down(259));
    EXPECT_TRUE(down(277));
    EXPECT_TRUE(input->wasKeyPressed(258));
    EXPECT_EQ(input->joystickState[0].x, -125);

    // Inside the dead zone the stick is centred.
    SDL_JoystickSetVirtualAxis(pad, 0, -6000);
    SDL_JoystickSetVirtualAxis(pad, 1, 32767);
    SDL_JoystickSetVirtualButton(pad, 10, 0);
    frame();
    EXPECT_FALSE(down(258));
    EXPECT_TRUE(down(257));
    EXPECT_FALSE(down(277));
    EXPECT_EQ(input->previousJoystickState[0].x, -125);
}

// A button tapped between two frames, as a quick player's on a slow machine (the controller reports
// it going down and up before the frame reads it), is down for one update; tapped twice, it is
// pressed twice, in two updates with one between that shows it up.
TEST_F(ZeqInputControllersTest, ControllerButtonsKeepTheirTapsAsKeysDo)
{
    SDL_Joystick* pad = plugPad();
    start();
    frame();
    const auto tap = [&](int button) {
        SDL_JoystickSetVirtualButton(pad, button, 1);
        SDL_GameControllerUpdate();
        SDL_JoystickSetVirtualButton(pad, button, 0);
        SDL_GameControllerUpdate();
    };
    tap(0); // A: button 0
    tap(0);
    tap(10); // the right shoulder: button 5
    std::string a, shoulder;
    int presses = 0;
    for (int f = 0; f < 5; ++f) {
        frame();
        a += down(272) ? 'D' : '.';
        shoulder += down(277) ? 'D' : '.';
        presses += input->wasKeyPressed(272) ? 1 : 0;
    }
    EXPECT_EQ(a, "D.D..");
    EXPECT_EQ(shoulder, "D....");
    EXPECT_EQ(presses, 2);

    // Held, it stays down and is pressed once.
    SDL_JoystickSetVirtualButton(pad, 0, 1);
    presses = 0;
    for (int f = 0; f < 3; ++f) {
        frame();
        EXPECT_TRUE(down(272));
        presses += input->wasKeyPressed(272) ? 1 : 0;
    }
    EXPECT_EQ(presses, 1);
    SDL_JoystickSetVirtualButton(pad, 0, 0);
    frame();
    EXPECT_FALSE(down(272));
}

TEST_F(ZeqInputControllersTest, WithoutKeyboardAHeldControllerCodeIsNewInEveryUpdate)
{
    configure({{u"bTrackKeyboard", u"No"}});
    SDL_Joystick* pad = plugPad();
    start();
    key(SDL_SCANCODE_A, true);
    SDL_JoystickSetVirtualButton(pad, 0, 1);
    for (int f = 0; f < 3; ++f) {
        frame();
        EXPECT_TRUE(input->wasKeyPressed(272)) << "frame " << f;
        EXPECT_EQ(input->getRepeatedKey(), 272);
        EXPECT_FALSE(down(DIK_A));
    }
}

TEST_F(ZeqInputControllersTest, ControllersPluggedInAndPulledOutWhileRunning)
{
    start();
    EXPECT_EQ(input->numJoysticks, 0);
    SDL_Joystick* first = plugPad();
    frame();
    EXPECT_EQ(input->numJoysticks, 1);
    SDL_JoystickSetVirtualButton(first, 1, 1);
    SDL_JoystickSetVirtualAxis(first, 1, -32768);
    frame();
    EXPECT_TRUE(down(256 + 17));
    EXPECT_TRUE(down(256));

    SDL_Joystick* second = plugPad();
    frame();
    EXPECT_EQ(input->numJoysticks, 2);
    SDL_JoystickSetVirtualButton(second, 3, 1);
    frame();
    EXPECT_TRUE(down(304 + 19));

    // Pulling the first out lets go of its codes and keeps the second where it was.
    unplug(0);
    frame();
    EXPECT_NE(log().find("Joystick 0 removed."), std::string::npos);
    EXPECT_FALSE(down(256 + 17));
    EXPECT_FALSE(down(256));
    EXPECT_TRUE(down(304 + 19));
    EXPECT_EQ(input->numJoysticks, 2);
    frame();

    // A new one takes the free slot.
    SDL_Joystick* third = plugPad();
    frame();
    SDL_JoystickSetVirtualButton(third, 2, 1);
    frame();
    EXPECT_TRUE(down(256 + 18));
    EXPECT_NE(log().find("Using 'Virtual Controller' as joystick 0."),
              log().rfind("Using 'Virtual Controller' as joystick 0."));

    unplug(0);
    unplug(0);
    frame();
    frame();
    EXPECT_EQ(input->numJoysticks, 0);
    for (int code = 256; code < 448; ++code)
        EXPECT_FALSE(down(code)) << code;
}

TEST_F(ZeqInputControllersTest, AFifthControllerIsLeftOut)
{
    for (int i = 0; i < 5; ++i)
        plugPad();
    start();
    EXPECT_EQ(input->numJoysticks, 4);
    EXPECT_EQ(count("Too many joysticks."), 1u);
    EXPECT_NE(log().find("Using 'Virtual Controller' as joystick 3."), std::string::npos);
    // When one goes, the one left out takes its place.
    unplug(1);
    frame();
    EXPECT_EQ(input->numJoysticks, 4);
    EXPECT_EQ(count("Using 'Virtual Controller' as joystick 1."), 2u);
}

TEST_F(ZeqInputControllersTest, ADeadZoneBeyondTheTravelRemovesTheController)
{
    configure({{u"joystickDeadZone", u"1.5"}});
    plugPad();
    start();
    EXPECT_EQ(input->numJoysticks, 0);
    std::string text = log();
    size_t x = text.find("Error: Can't set deadzone X.");
    size_t y = text.find("Error: Can't set deadzone Y.");
    size_t removed = text.find("Joystick initialization failed. Removing joystick...");
    size_t none = text.find("Did not find any joysticks.");
    ASSERT_NE(none, std::string::npos) << text;
    EXPECT_LT(x, y);
    EXPECT_LT(y, removed);
    EXPECT_LT(removed, none);
    frame();
}

} // namespace
