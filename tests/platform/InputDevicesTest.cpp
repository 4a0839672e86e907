// The input devices on SDL: the scan-code table, the keyboard state from key events pushed into
// SDL's queue, the axis scale with its dead zone, and game controllers on SDL's virtual joysticks,
// plugged in and pulled out while they are read.
#include "platform/InputDevices.h"
#include "support/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

using platform::InputDevices;
using platform::JoystickState;

TEST(ScanCodeTable, MapsSdlKeysToPcScanCodes)
{
    struct Row {
        int sdl;
        uint8_t pc;
    } rows[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},
        {SDL_SCANCODE_1, 0x02},
        {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_Z, 0x2C},
        {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_TAB, 0x0F},
        {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_RSHIFT, 0x36},
        {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_LALT, 0x38},
        {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_F9, 0x43},
        {SDL_SCANCODE_F10, 0x44},
        {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_KP_DIVIDE, 0xB5},
        {SDL_SCANCODE_KP_MULTIPLY, 0x37},
        {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},
        {SDL_SCANCODE_PAGEUP, 0xC9},
        {SDL_SCANCODE_PAGEDOWN, 0xD1},
        {SDL_SCANCODE_DELETE, 0xD3},
        {SDL_SCANCODE_LGUI, 0xDB},
        {SDL_SCANCODE_APPLICATION, 0xDD},
        {SDL_SCANCODE_PRINTSCREEN, 0xB7},
        {SDL_SCANCODE_PAUSE, 0xC5},
        {SDL_SCANCODE_NONUSHASH, 0x2B},
        {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
        {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
        {SDL_SCANCODE_AUDIOPLAY, 0xA2},
        {SDL_SCANCODE_AC_BACK, 0xEA},
        // No PC scan code, or not a key at all.
        {SDL_SCANCODE_F24, 0},
        {SDL_SCANCODE_UNKNOWN, 0},
        {-1, 0},
        {SDL_NUM_SCANCODES, 0},
        {100000, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(platform::scanCodeForSdl(r.sdl), r.pc) << "SDL scan code " << r.sdl;
}

class InputDevicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(devices.start(error)) << error;
    }

    void TearDown() override
    {
        devices.stop();
        for (int index : virtualDevices)
            SDL_JoystickDetachVirtual(index);
    }

    void key(SDL_Scancode code, bool down) { testsupport::pushKeyEvent(code, down); }

    // A virtual controller SDL maps as a gamepad: buttons a b x y back guide start leftstick
    // rightstick leftshoulder rightshoulder dpup dpdown dpleft dpright, axes leftx lefty rightx
    // righty lefttrigger righttrigger.
    int32_t attachPad()
    {
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
        EXPECT_GE(index, 0) << SDL_GetError();
        virtualDevices.push_back(index);
        return SDL_JoystickGetDeviceInstanceID(index);
    }

    SDL_Joystick* joystickOf(int32_t deviceId) { return SDL_JoystickFromInstanceID(deviceId); }

    JoystickState read(int slot, int32_t deadZone = 2000)
    {
        devices.pollControllers();
        JoystickState s;
        EXPECT_TRUE(devices.readController(slot, deadZone, s));
        return s;
    }

    InputDevices devices;
    std::vector<int> virtualDevices;
};

TEST_F(InputDevicesTest, KeyboardFollowsKeyEvents)
{
    uint8_t state[InputDevices::KEY_CODES];
    ASSERT_TRUE(devices.readKeyboard(state));
    EXPECT_TRUE(std::all_of(state, state + InputDevices::KEY_CODES, [](uint8_t b) { return b == 0; }));

    key(SDL_SCANCODE_LSHIFT, true);
    key(SDL_SCANCODE_A, true);
    key(SDL_SCANCODE_KP_ENTER, true);
    ASSERT_TRUE(devices.readKeyboard(state));
    EXPECT_EQ(state[DIK_LSHIFT], 0x80);
    EXPECT_EQ(state[DIK_A], 0x80);
    EXPECT_EQ(state[DIK_NUMPADENTER], 0x80);
    EXPECT_EQ(state[DIK_RETURN], 0);

    key(SDL_SCANCODE_A, false);
    key(SDL_SCANCODE_LSHIFT, false);
    key(SDL_SCANCODE_KP_ENTER, false);
    ASSERT_TRUE(devices.readKeyboard(state));
    EXPECT_EQ(state[DIK_A], 0);
    EXPECT_EQ(state[DIK_LSHIFT], 0);
    EXPECT_EQ(state[DIK_NUMPADENTER], 0);
}

TEST_F(InputDevicesTest, TwoKeysOfOneScanCodeHoldItUntilBothAreUp)
{
    uint8_t state[InputDevices::KEY_CODES];
    key(SDL_SCANCODE_BACKSLASH, true);
    key(SDL_SCANCODE_NONUSHASH, true);
    key(SDL_SCANCODE_BACKSLASH, false);
    ASSERT_TRUE(devices.readKeyboard(state));
    EXPECT_EQ(state[DIK_BACKSLASH], 0x80);
    key(SDL_SCANCODE_NONUSHASH, false);
    ASSERT_TRUE(devices.readKeyboard(state));
    EXPECT_EQ(state[DIK_BACKSLASH], 0);
}

// The events as "+code" (a press), "-code" (a release) and "'character'code" (a character and the
// key that typed it), one word each.
std::string described(const std::vector<platform::KeyboardEvent>& events)
{
    std::string out;
    for (const platform::KeyboardEvent& e : events) {
        if (!out.empty()) out += ' ';
        if (e.kind == platform::KeyboardEvent::CHARACTER)
            out += "'" + std::to_string(e.character) + "'";
        else
            out += e.kind == platform::KeyboardEvent::PRESS ? "+" : "-";
        out += std::to_string(e.code);
    }
    return out;
}

TEST_F(InputDevicesTest, TheKeyboardsEventsBetweenTwoReadsAreRecordedInOrder)
{
    uint8_t state[InputDevices::KEY_CODES];
    std::vector<platform::KeyboardEvent> events;
    ASSERT_TRUE(devices.readKeyboard(state, &events));
    EXPECT_EQ(described(events), "");

    // Tapped twice, and held: its repeats are no presses.
    key(SDL_SCANCODE_T, true);
    key(SDL_SCANCODE_T, false);
    key(SDL_SCANCODE_T, true);
    key(SDL_SCANCODE_T, false);
    key(SDL_SCANCODE_A, true);
    key(SDL_SCANCODE_A, true);
    ASSERT_TRUE(devices.readKeyboard(state, &events));
    EXPECT_EQ(state[DIK_T], 0);
    EXPECT_EQ(state[DIK_A], 0x80);
    EXPECT_EQ(described(events), "+20 -20 +20 -20 +30");

    // Each read starts the record anew; a key held on is not pressed again.
    ASSERT_TRUE(devices.readKeyboard(state, &events));
    EXPECT_EQ(described(events), "");
    EXPECT_EQ(state[DIK_A], 0x80);
    key(SDL_SCANCODE_A, false);

    // The second key of one scan code does not press it again while the first holds it.
    key(SDL_SCANCODE_BACKSLASH, true);
    key(SDL_SCANCODE_NONUSHASH, true);
    key(SDL_SCANCODE_BACKSLASH, false);
    key(SDL_SCANCODE_NONUSHASH, false);
    ASSERT_TRUE(devices.readKeyboard(state, &events));
    EXPECT_EQ(described(events), "-30 +43 -43");
    EXPECT_EQ(state[DIK_BACKSLASH], 0);

    // Typed text comes after the press that typed it, with its key; a key's control character
    // comes with its press and with each repeat; text after the key went up has no key.
    testsupport::pushTypedKey(0, SDL_SCANCODE_H, SDLK_h, "h\xC3\xA9");
    SDL_Event back{};
    back.type = SDL_KEYDOWN;
    back.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
    back.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&back);
    SDL_PushEvent(&back);
    back.type = SDL_KEYUP;
    SDL_PushEvent(&back);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "!", sizeof(text.text.text));
    SDL_PushEvent(&text);
    ASSERT_TRUE(devices.readKeyboard(state, &events));
    EXPECT_EQ(described(events), "+35 '104'35 '233'35 -35 +14 '8'14 '8'14 -14 '33'0");
}

TEST_F(InputDevicesTest, AFullRecordDropsPressesWithTheirReleasesAndCharacters)
{
    uint8_t state[InputDevices::KEY_CODES];
    std::vector<platform::KeyboardEvent> events;
    ASSERT_TRUE(devices.readKeyboard(state, &events));
    key(SDL_SCANCODE_LSHIFT, true);
    // Tapped until well past the limit, typing as it goes.
    for (size_t i = 0; i < InputDevices::KEYBOARD_EVENT_LIMIT; ++i)
        testsupport::pushTypedKey(0, SDL_SCANCODE_Z, SDLK_z, "Z");
    key(SDL_SCANCODE_LSHIFT, false);
    ASSERT_TRUE(devices.readKeyboard(state, &events));
    ASSERT_GE(events.size(), InputDevices::KEYBOARD_EVENT_LIMIT - 2);
    EXPECT_LE(events.size(), InputDevices::KEYBOARD_EVENT_LIMIT + 2);
    // Every recorded press has its release; Shift's release is there though the record was full.
    int presses = 0, releases = 0;
    for (const platform::KeyboardEvent& e : events) {
        if (e.code != DIK_Z) continue;
        presses += e.kind == platform::KeyboardEvent::PRESS ? 1 : 0;
        releases += e.kind == platform::KeyboardEvent::RELEASE ? 1 : 0;
    }
    EXPECT_EQ(presses, releases);
    EXPECT_GT(presses, 300);
    EXPECT_EQ(described({events.back()}), "-42");
    EXPECT_EQ(state[DIK_LSHIFT], 0);
    // The next read starts empty again.
    testsupport::pushTypedKey(0, SDL_SCANCODE_Z, SDLK_z, "z");
    ASSERT_TRUE(devices.readKeyboard(state, &events));
    EXPECT_EQ(described(events), "+44 '122'44 -44");
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST(AxisScale, AppliesTheDeadZoneLikeADriver)
{
    struct Row {
        int32_t raw;
        int32_t deadZone;
        int32_t expected;
    } rows[] = {
        {0, 2000, 0},        {-9830, 0, -300},      // -300 on the engine's scale
        {-9830, 2000, -125},                        // outside a 20 % dead zone: what lies beyond it, stretched
        {9830, 2000, 125},   {6553, 2000, 0},       // 200: the edge of the dead zone still counts as centred
        {32767, 2000, 1000}, {-32768, 2000, -1000}, // SDL's extra negative step stays on the scale
        {16384, 5000, 0},    {32767, 10000, 0},     // all dead zone
        {32767, 20000, 0},                          // more than the travel is clamped to all of it
        {-9830, -50, -300},                         // a negative dead zone is none
    };
    for (const Row& r : rows)
        EXPECT_EQ(InputDevices::scaleAxis(r.raw, r.deadZone), r.expected) << r.raw << " / " << r.deadZone;
}

TEST_F(InputDevicesTest, GamepadThroughItsMapping)
{
    std::string error;
    ASSERT_TRUE(devices.startControllers(error)) << error;
    int32_t id = attachPad();
    std::vector<InputDevices::Attached> found = devices.newControllers();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].deviceId, id);
    EXPECT_TRUE(found[0].bMapped);
    EXPECT_EQ(found[0].name, "Virtual Controller");
    ASSERT_TRUE(devices.openController(0, id, error)) << error;
    EXPECT_TRUE(devices.newControllers().empty());

    SDL_Joystick* j = joystickOf(id);
    SDL_JoystickSetVirtualAxis(j, 0, -9830);
    SDL_JoystickSetVirtualAxis(j, 1, 32767);
    SDL_JoystickSetVirtualAxis(j, 2, 16384);
    SDL_JoystickSetVirtualAxis(j, 4, 32767);
    SDL_JoystickSetVirtualButton(j, 0, 1);  // a
    SDL_JoystickSetVirtualButton(j, 10, 1); // right shoulder
    SDL_JoystickSetVirtualButton(j, 6, 1);  // start
    JoystickState s = read(0);
    EXPECT_EQ(s.x, -125);
    EXPECT_EQ(s.y, 1000);
    EXPECT_EQ(s.rx, 500);
    EXPECT_EQ(s.z, 1000); // the left trigger, fully in
    uint8_t expected[32] = {};
    expected[0] = expected[5] = expected[7] = expected[10] = 0x80;
    for (int b = 0; b < 32; ++b)
        EXPECT_EQ(s.buttons[b], expected[b]) << "button " << b;
    EXPECT_EQ(s.pov[0], 0xFFFFFFFFu);
}

TEST_F(InputDevicesTest, DpadSteersWhileTheStickRests)
{
    std::string error;
    ASSERT_TRUE(devices.startControllers(error)) << error;
    int32_t id = attachPad();
    ASSERT_TRUE(devices.openController(2, id, error)) << error;
    SDL_Joystick* j = joystickOf(id);
    SDL_JoystickSetVirtualButton(j, 13, 1); // left
    SDL_JoystickSetVirtualButton(j, 11, 1); // up
    JoystickState s = read(2);
    EXPECT_EQ(s.x, -1000);
    EXPECT_EQ(s.y, -1000);
    EXPECT_EQ(s.pov[0], 31500u);

    // A stick pushed the other way wins.
    SDL_JoystickSetVirtualAxis(j, 0, 32767);
    s = read(2);
    EXPECT_EQ(s.x, 1000);
    EXPECT_EQ(s.y, -1000);
}

TEST_F(InputDevicesTest, JoystickWithoutMappingTakesItsOwnAxesAndButtons)
{
    std::string error;
    ASSERT_TRUE(devices.startControllers(error)) << error;
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 3, 4, 1);
    ASSERT_GE(index, 0);
    virtualDevices.push_back(index);
    std::vector<InputDevices::Attached> found = devices.newControllers();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0].bMapped);
    ASSERT_TRUE(devices.openController(0, found[0].deviceId, error)) << error;

    SDL_Joystick* j = joystickOf(found[0].deviceId);
    SDL_JoystickSetVirtualAxis(j, 1, 32767);
    SDL_JoystickSetVirtualAxis(j, 2, -32768);
    SDL_JoystickSetVirtualButton(j, 3, 1);
    SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_LEFT);
    JoystickState s = read(0);
    EXPECT_EQ(s.x, -1000); // the hat, the X axis resting
    EXPECT_EQ(s.y, 1000);
    EXPECT_EQ(s.z, -1000);
    EXPECT_EQ(s.buttons[3], 0x80);
    EXPECT_EQ(s.buttons[4], 0);
    EXPECT_EQ(s.pov[0], 27000u);
    EXPECT_EQ(s.pov[1], 0xFFFFFFFFu);
}

TEST_F(InputDevicesTest, ControllersComeAndGoWhileRead)
{
    std::string error;
    ASSERT_TRUE(devices.startControllers(error)) << error;
    int32_t first = attachPad();
    int32_t second = attachPad();
    EXPECT_TRUE(devices.controllersChanged());
    EXPECT_FALSE(devices.controllersChanged());
    ASSERT_TRUE(devices.openController(0, first, error)) << error;
    ASSERT_TRUE(devices.openController(1, second, error)) << error;
    EXPECT_FALSE(devices.openController(1, second, error)); // the slot is taken

    SDL_JoystickDetachVirtual(virtualDevices[0]);
    virtualDevices.erase(virtualDevices.begin());
    EXPECT_TRUE(devices.controllersChanged());
    JoystickState s;
    devices.pollControllers();
    EXPECT_FALSE(devices.readController(0, 2000, s));
    EXPECT_EQ(devices.closeRemovedControllers(), std::vector<int>{0});
    EXPECT_FALSE(devices.isOpen(0));
    EXPECT_TRUE(devices.isOpen(1));
    EXPECT_TRUE(devices.readController(1, 2000, s));
    EXPECT_TRUE(devices.closeRemovedControllers().empty());

    int32_t third = attachPad();
    std::vector<InputDevices::Attached> found = devices.newControllers();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].deviceId, third);
    EXPECT_TRUE(devices.openController(0, third, error)) << error;
}

TEST_F(InputDevicesTest, ControllerGoneBeforeItOpensIsRefused)
{
    std::string error;
    ASSERT_TRUE(devices.startControllers(error)) << error;
    int32_t id = attachPad();
    SDL_JoystickDetachVirtual(virtualDevices.back());
    virtualDevices.pop_back();
    EXPECT_FALSE(devices.openController(0, id, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(devices.isOpen(0));
    JoystickState s;
    EXPECT_FALSE(devices.readController(0, 2000, s));
    EXPECT_FALSE(devices.readController(7, 2000, s));
    EXPECT_FALSE(devices.readController(-1, 2000, s));
}

} // namespace
