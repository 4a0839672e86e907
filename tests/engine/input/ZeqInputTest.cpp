// The input service on scripted SDL events: settings, modifier states, key repeat, keys tapped and
// mouse buttons clicked between frames, input modes, the pointer position, and the window's events
// reaching the service through the hooks. The controllers are in ZeqInputControllersTest.cpp.
#include "support/InputTestEngine.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/language/Language.h"
#include "engine/runtime/WMhooks.h"
#include "platform/MainWindow.h"
#include "support/TestEngine.h"

#include <cstdlib>
#include <filesystem>

namespace
{

using inputtest::InputEngine;

using ZeqInputTest = InputEngine;

TEST_F(ZeqInputTest, RegisteredAsARootWithoutFactory)
{
    ClassRecord* record = RuntimeClassManager::getInstance()->findClassId(classIdOf(u"ZeqInput"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getName(), u"ZeqInput");
    EXPECT_EQ(record->parent, nullptr);
    EXPECT_FALSE(record->hasFactory());
}

TEST_F(ZeqInputTest, WritesItsDefaultsAndLogsItsStart)
{
    start();
    MemoryIniFile& c = *engine->pConfig;
    EXPECT_EQ(c.getString(u"ZeqInput", u"bTrackKeyboard"), u"Yes");
    EXPECT_EQ(c.getString(u"ZeqInput", u"bTrackJoystick"), u"Yes");
    EXPECT_DOUBLE_EQ(c.getDouble(u"ZeqInput", u"joystickDeadZone"), 0.2);
    EXPECT_DOUBLE_EQ(c.getDouble(u"ZeqInput", u"repeatRate"), 0.1);
    EXPECT_DOUBLE_EQ(c.getDouble(u"ZeqInput", u"repeatDelay"), 0.25);
    EXPECT_EQ(input->inputMode, INPUT_MODE_NONE);
    EXPECT_EQ(input->mouseButtonFrame[3], -1);
    std::string text = log();
    size_t starting = text.find("ZeqInput::ZeqInput(): Starting...");
    size_t keyboard = text.find("ZeqInput::ZeqInput(): Grabbing keyboard.");
    size_t none = text.find("ZeqInput::ZeqInput(): Did not find any joysticks.");
    size_t started = text.find("ZeqInput::ZeqInput(): Started.");
    ASSERT_NE(started, std::string::npos) << text;
    EXPECT_LT(starting, keyboard);
    EXPECT_LT(keyboard, none);
    EXPECT_LT(none, started);
}

TEST_F(ZeqInputTest, SettingsAreTakenFromTheDocument)
{
    configure({{u"bTrackKeyboard", u"No"}, {u"bTrackJoystick", u"No"}, {u"repeatRate", u"0.5"}});
    start();
    EXPECT_FALSE(input->bTrackKeyboard);
    EXPECT_FALSE(input->bTrackJoystick);
    EXPECT_DOUBLE_EQ(input->repeatRate, 0.5);
    EXPECT_EQ(log().find("Grabbing keyboard."), std::string::npos);
    EXPECT_EQ(log().find("joysticks"), std::string::npos);
}

TEST_F(ZeqInputTest, LendsItsKeyNamesToTheTextTable)
{
    start();
    EXPECT_EQ(engine->pKeyNames, input->keyNames);
    EXPECT_TRUE(input->keyNames[1].empty());
    {
        Language language;
        language.setCurrentLanguage(0);
    }
    EXPECT_EQ(input->keyNames[DIK_ESCAPE], u"Esc");
    EXPECT_EQ(input->keyNames[277], u"JOYBUTTON5");
    EXPECT_EQ(input->keyNames[258], u"JOYLEFT");
    stop();
    EXPECT_EQ(engine->pKeyNames, nullptr);
}

TEST_F(ZeqInputTest, ModifierStates)
{
    start();
    struct Row {
        std::vector<SDL_Scancode> keys;
        int32_t expected;
    } rows[] = {
        {{}, MODIFIERS_NONE},
        {{SDL_SCANCODE_LSHIFT}, MODIFIERS_SHIFT},
        {{SDL_SCANCODE_RSHIFT}, MODIFIERS_SHIFT},
        {{SDL_SCANCODE_RCTRL}, MODIFIERS_CTRL},
        {{SDL_SCANCODE_LALT}, MODIFIERS_ALT},
        {{SDL_SCANCODE_LCTRL, SDL_SCANCODE_RALT}, MODIFIERS_CTRL_ALT},
        {{SDL_SCANCODE_LSHIFT, SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT}, MODIFIERS_CTRL_ALT},
        {{SDL_SCANCODE_LCTRL, SDL_SCANCODE_RSHIFT}, MODIFIERS_CTRL_SHIFT},
        {{SDL_SCANCODE_RALT, SDL_SCANCODE_LSHIFT}, MODIFIERS_ALT_SHIFT},
        {{SDL_SCANCODE_A, SDL_SCANCODE_SPACE}, MODIFIERS_NONE},
    };
    for (const Row& r : rows) {
        for (SDL_Scancode k : r.keys)
            key(k, true);
        frame();
        EXPECT_EQ(input->modifierState, r.expected) << "row " << (&r - rows);
        // Released in a frame of their own: a key pressed again before a frame showed its release
        // would be shown up for a frame first.
        releaseKeys();
        frame();
    }
    key(SDL_SCANCODE_LSHIFT, true);
    key(SDL_SCANCODE_C, true);
    frame();
    EXPECT_TRUE(input->wasKeyPressedWithModifiers(DIK_C, MODIFIERS_SHIFT));
    EXPECT_FALSE(input->wasKeyPressedWithModifiers(DIK_C, MODIFIERS_NONE));
    EXPECT_TRUE(input->isKeyDownWithModifiers(DIK_C, MODIFIERS_SHIFT));
    frame();
    EXPECT_FALSE(input->wasKeyPressedWithModifiers(DIK_C, MODIFIERS_SHIFT));
    EXPECT_TRUE(input->isKeyDownWithModifiers(DIK_C, MODIFIERS_SHIFT));
}

TEST_F(ZeqInputTest, HeldKeyRepeatsAfterTheDelayThenAtTheRate)
{
    start();
    key(SDL_SCANCODE_A, true);
    std::vector<int> repeats;
    double t = 0.0;
    std::vector<double> times;
    for (int f = 1; f <= 20; ++f) {
        frame(nullptr, 0.03);
        int32_t code = input->getRepeatedKey();
        EXPECT_EQ(input->getRepeatedKey(), code) << "a second call in the same frame answers the same";
        if (code) {
            EXPECT_EQ(code, DIK_A);
            repeats.push_back(f);
            times.push_back(t);
        }
        t += 0.03;
    }
    // Frames of 30 ms: the first frame, then once 0.25 s have passed, then every 0.1 s rounded up
    // to whole frames.
    EXPECT_EQ(repeats, (std::vector<int>{1, 10, 14, 18}));
    EXPECT_GE(times[1] - times[0], 0.25);
    key(SDL_SCANCODE_A, false);
    frame(nullptr, 0.5);
    EXPECT_EQ(input->getRepeatedKey(), 0);
}

TEST_F(ZeqInputTest, DebugKeysWarpTheRepeatClockOnlyInDebugMode)
{
    start();
    // Frames until the held B first repeats, with F11 held since the frame before B went down.
    auto framesToRepeat = [&] {
        key(SDL_SCANCODE_F11, true);
        frame(nullptr, 0.012);
        key(SDL_SCANCODE_B, true);
        frame(nullptr, 0.012);
        EXPECT_EQ(input->getRepeatedKey(), DIK_B);
        int frames = 0;
        do {
            frame(nullptr, 0.012);
            ++frames;
        } while (input->getRepeatedKey() == 0 && frames < 100);
        releaseKeys();
        frame(nullptr, 0.012);
        return frames;
    };
    engine->bRelease = false;
    EXPECT_EQ(framesToRepeat(), 5); // 0.25 s at five times 12 ms a frame
    engine->bRelease = true;
    EXPECT_EQ(framesToRepeat(), 21);
}

TEST_F(ZeqInputTest, ClickBetweenTwoFramesIsDownForOneUpdate)
{
    start();
    input->onMouseButtonDown(0);
    input->onMouseButtonUp(0);
    frame();
    EXPECT_TRUE(input->wasMouseButtonPressed(0));
    EXPECT_FALSE(input->wasMouseButtonReleased(0));
    frame();
    EXPECT_FALSE(input->wasMouseButtonPressed(0));
    EXPECT_TRUE(input->wasMouseButtonReleased(0));
    frame();
    EXPECT_FALSE(input->wasMouseButtonReleased(0));

    // Held across a frame: down while held, released in the update after the release.
    input->onMouseButtonDown(1);
    frame();
    frame();
    EXPECT_EQ(input->mouseButtons[1], 1);
    input->onMouseButtonUp(1);
    frame();
    EXPECT_TRUE(input->wasMouseButtonReleased(1));

    // Buttons beyond the fourth are not the service's.
    input->onMouseButtonDown(4);
    input->onMouseButtonDown(-1);
    frame();
    EXPECT_FALSE(input->wasMouseButtonPressed(4));
    EXPECT_FALSE(input->wasMouseButtonReleased(-1));
}

// A key pressed and released again between two frames, as a quick player's tap on a slow machine:
// every reader sees it, the ones that ask for the key gone down and the ones that ask for it held,
// and in the next frame it goes up.
TEST_F(ZeqInputTest, KeyTappedBetweenTwoFramesIsPressedAndDownForOneUpdate)
{
    start();
    frame();
    key(SDL_SCANCODE_T, true);
    key(SDL_SCANCODE_T, false);
    frame();
    EXPECT_TRUE(input->wasKeyPressed(DIK_T));
    EXPECT_TRUE(input->isKeyDown(DIK_T)) << "a reader of the held key sees the tap for one update";
    EXPECT_EQ(input->getRepeatedKey(), DIK_T);
    EXPECT_TRUE(input->wasKeyPressedWithModifiers(DIK_T, MODIFIERS_NONE));
    frame();
    EXPECT_FALSE(input->wasKeyPressed(DIK_T));
    EXPECT_FALSE(input->isKeyDown(DIK_T));
    EXPECT_TRUE(input->previousKeyState[DIK_T] & 0x80) << "its release is seen in the update after";
    EXPECT_EQ(input->getRepeatedKey(), 0);
    frame();
    EXPECT_FALSE(input->previousKeyState[DIK_T] & 0x80);

    // Shift held over a tapped key: the tap has its modifier.
    key(SDL_SCANCODE_LSHIFT, true);
    key(SDL_SCANCODE_C, true);
    key(SDL_SCANCODE_C, false);
    frame();
    EXPECT_TRUE(input->wasKeyPressedWithModifiers(DIK_C, MODIFIERS_SHIFT));
    releaseKeys();
    frame();

    // Keys tapped together between two frames are all pressed in the next.
    for (SDL_Scancode k : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN, SDL_SCANCODE_SPACE}) {
        key(k, true);
        key(k, false);
    }
    frame();
    for (int32_t code : {DIK_ESCAPE, DIK_DOWN, DIK_RETURN, DIK_SPACE})
        EXPECT_TRUE(input->wasKeyPressed(code)) << code;
    frame();
    for (int32_t code : {DIK_ESCAPE, DIK_DOWN, DIK_RETURN, DIK_SPACE})
        EXPECT_FALSE(down(code)) << code;
}

// Taps of one key faster than the frames: each is a press of its own, down in one update and up in
// the next, in the frames that follow.
TEST_F(ZeqInputTest, EveryTapOfAKeyBetweenTwoFramesIsAPressOfItsOwn)
{
    start();
    for (int i = 0; i < 3; ++i) {
        key(SDL_SCANCODE_DOWN, true);
        key(SDL_SCANCODE_DOWN, false);
    }
    std::string shown;
    int presses = 0;
    for (int f = 0; f < 8; ++f) {
        frame();
        shown += down(DIK_DOWN) ? 'D' : '.';
        presses += input->wasKeyPressed(DIK_DOWN) ? 1 : 0;
    }
    EXPECT_EQ(shown, "D.D.D...");
    EXPECT_EQ(presses, 3);

    // A held key let go and pressed again between two frames: up for one update, then down.
    key(SDL_SCANCODE_SPACE, true);
    frame();
    EXPECT_TRUE(input->wasKeyPressed(DIK_SPACE));
    key(SDL_SCANCODE_SPACE, false);
    key(SDL_SCANCODE_SPACE, true);
    frame();
    EXPECT_FALSE(down(DIK_SPACE));
    frame();
    EXPECT_TRUE(input->wasKeyPressed(DIK_SPACE));
    frame();
    EXPECT_TRUE(down(DIK_SPACE)) << "held on";
    EXPECT_FALSE(input->wasKeyPressed(DIK_SPACE));

    // A key held down repeats without being pressed again.
    testsupport::pushKeyEvent(SDL_SCANCODE_SPACE, true);
    testsupport::pushKeyEvent(SDL_SCANCODE_SPACE, true);
    frame();
    EXPECT_TRUE(down(DIK_SPACE));
    EXPECT_FALSE(input->wasKeyPressed(DIK_SPACE));
    releaseKeys();
    frame();
    EXPECT_FALSE(down(DIK_SPACE));
    frame();
    EXPECT_FALSE(down(DIK_SPACE));

    // The backlog of one key is bounded: a key hammered between two frames is not replayed for long.
    for (int i = 0; i < 100; ++i) {
        key(SDL_SCANCODE_A, true);
        key(SDL_SCANCODE_A, false);
    }
    presses = 0;
    for (int f = 0; f < 40; ++f) {
        frame();
        presses += input->wasKeyPressed(DIK_A) ? 1 : 0;
    }
    EXPECT_EQ(presses, int(ZeqInput::PENDING_PRESS_LIMIT));
}

// Taps of several keys between two frames play out in the order they came: a key's next press
// waits while its press before is shown, and the presses behind it wait with it, so that a menu
// reading the keys frame by frame sees them in the player's order.
TEST_F(ZeqInputTest, PressesOfDifferentKeysPlayOutInTheOrderTheyCame)
{
    start();
    const struct Row {
        const char* what;
        std::vector<SDL_Scancode> held; // down in a frame before the taps
        std::vector<std::pair<SDL_Scancode, bool>> events;
        std::vector<std::string> pressed; // the keys gone down in each update, by their letters
    } rows[] = {
        {"Down Down Down Return",
         {},
         {{SDL_SCANCODE_DOWN, true},
          {SDL_SCANCODE_DOWN, false},
          {SDL_SCANCODE_DOWN, true},
          {SDL_SCANCODE_DOWN, false},
          {SDL_SCANCODE_DOWN, true},
          {SDL_SCANCODE_DOWN, false},
          {SDL_SCANCODE_RETURN, true},
          {SDL_SCANCODE_RETURN, false}},
         {"D", "", "D", "", "DR", ""}},
        {"Escape Escape Return",
         {},
         {{SDL_SCANCODE_ESCAPE, true},
          {SDL_SCANCODE_ESCAPE, false},
          {SDL_SCANCODE_ESCAPE, true},
          {SDL_SCANCODE_ESCAPE, false},
          {SDL_SCANCODE_RETURN, true},
          {SDL_SCANCODE_RETURN, false}},
         {"E", "", "ER", ""}},
        {"a held Space let go and pressed again, then X",
         {SDL_SCANCODE_SPACE},
         {{SDL_SCANCODE_SPACE, false},
          {SDL_SCANCODE_SPACE, true},
          {SDL_SCANCODE_X, true},
          {SDL_SCANCODE_X, false},
          {SDL_SCANCODE_SPACE, false}},
         {"", "SX", ""}},
        {"different keys together",
         {},
         {{SDL_SCANCODE_A, true},
          {SDL_SCANCODE_A, false},
          {SDL_SCANCODE_B, true},
          {SDL_SCANCODE_C, true},
          {SDL_SCANCODE_B, false},
          {SDL_SCANCODE_C, false}},
         {"ABC", ""}},
    };
    const std::pair<int32_t, char> letters[] = {{DIK_DOWN, 'D'}, {DIK_ESCAPE, 'E'}, {DIK_RETURN, 'R'}, {DIK_SPACE, 'S'},
                                                {DIK_X, 'X'},    {DIK_A, 'A'},      {DIK_B, 'B'},      {DIK_C, 'C'}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (SDL_Scancode k : row.held)
            testsupport::pushKeyEvent(k, true);
        frame();
        frame();
        for (const auto& [k, bDown] : row.events)
            testsupport::pushKeyEvent(k, bDown);
        std::vector<std::string> pressed;
        for (size_t f = 0; f < row.pressed.size(); ++f) {
            frame();
            std::string keys;
            for (const auto& [code, letter] : letters)
                if (input->wasKeyPressed(code)) keys += letter;
            pressed.push_back(keys);
        }
        EXPECT_EQ(pressed, row.pressed);
        frame();
        frame();
    }
}

// The characters typed between two frames come in the update that plays the presses that typed
// them, so that a text line that takes them takes exactly those presses.
TEST_F(ZeqInputTest, TypedCharactersComeWithThePressesThatTypedThem)
{
    platform::MainWindow window;
    ASSERT_TRUE(window.create("input", 0, 0, 800, 480)) << window.lastError();
    engine->hWindowHandle = window.window();
    start();
    const uint32_t id = window.window()->id();
    // The window's records reach the hooks before each frame, as the message loop brings them.
    const auto pumpedFrame = [&] {
        platform::WindowEvent e;
        while (window.pollEvent(e))
            WMhooks::dispatch(e);
        ++engine->frameCount;
        input->update();
    };
    pumpedFrame();
    testsupport::pushTypedKey(id, SDL_SCANCODE_O, SDLK_o, "o");
    testsupport::pushTypedKey(id, SDL_SCANCODE_T, SDLK_t, "t");
    testsupport::pushTypedKey(id, SDL_SCANCODE_T, SDLK_t, "t");
    testsupport::pushTypedKey(id, SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr);
    std::vector<std::string> typed, pressed;
    for (int f = 0; f < 4; ++f) {
        pumpedFrame();
        typed.push_back(wideToUtf8(input->typedCharacters()));
        std::string keys;
        for (const auto& [code, letter] : {std::pair{DIK_O, 'O'}, std::pair{DIK_T, 'T'}, std::pair{DIK_RETURN, 'R'}})
            if (input->wasKeyPressed(code)) keys += letter;
        pressed.push_back(keys);
        input->lastChar = 0;
        input->typedText.clear();
    }
    EXPECT_EQ(typed, (std::vector<std::string>{"ot", "", "t\r", ""}));
    EXPECT_EQ(pressed, (std::vector<std::string>{"OT", "", "TR", ""}));
    stop();
    engine->hWindowHandle = nullptr;
}

// A key whose character a text line took is the line's: shown up from then on, held or not, until
// it is let go; its next press is a key again. Taking a character no key typed changes nothing.
TEST_F(ZeqInputTest, AKeyATextLineTookIsShownUpUntilItIsLetGo)
{
    start();
    // An update whose characters stay to be read, and the end of its frame.
    const auto update = [&] {
        ++engine->frameCount;
        input->update();
    };
    const auto endFrame = [&] {
        input->lastChar = 0;
        input->typedText.clear();
    };
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    e.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&e);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "a", sizeof(text.text.text));
    SDL_PushEvent(&text);
    update();
    ASSERT_EQ(input->typedCharacters(), u"a");
    EXPECT_TRUE(input->wasKeyPressed(DIK_A));
    input->takeTypedKey(0);
    EXPECT_FALSE(down(DIK_A)) << "at once, for the readers after the line";
    EXPECT_EQ(input->getRepeatedKey(), 0);
    endFrame();
    for (int f = 0; f < 20; ++f) {
        frame(nullptr, 0.05);
        EXPECT_FALSE(down(DIK_A)) << "held, frame " << f;
        EXPECT_EQ(input->getRepeatedKey(), 0);
    }
    testsupport::pushKeyEvent(SDL_SCANCODE_A, false);
    frame();
    EXPECT_FALSE(down(DIK_A));
    EXPECT_FALSE(input->previousKeyState[DIK_A] & 0x80);
    testsupport::pushKeyEvent(SDL_SCANCODE_A, true);
    frame();
    EXPECT_TRUE(input->wasKeyPressed(DIK_A)) << "pressed again, a key again";
    testsupport::pushKeyEvent(SDL_SCANCODE_A, false);
    frame();

    // A tap taken: its next press need not wait for an update that shows it up.
    testsupport::pushTypedKey(0, SDL_SCANCODE_T, SDLK_t, "t");
    testsupport::pushTypedKey(0, SDL_SCANCODE_T, SDLK_t, "t");
    update();
    ASSERT_EQ(input->typedCharacters(), u"t");
    input->takeTypedKey(0);
    EXPECT_FALSE(down(DIK_T));
    endFrame();
    update();
    EXPECT_TRUE(input->wasKeyPressed(DIK_T)) << "the second T at once";
    EXPECT_EQ(input->typedCharacters(), u"t");
    endFrame();
    frame();

    // Characters from the hook have no key to take.
    testsupport::pushKeyEvent(SDL_SCANCODE_Z, true);
    WMhooks::keyChar('z');
    update();
    input->takeTypedKey(0);
    input->takeTypedKey(5);
    EXPECT_TRUE(down(DIK_Z));
    endFrame();
    testsupport::pushKeyEvent(SDL_SCANCODE_Z, false);
    frame();
}

// A key hammered into a text line faster than the frames: the presses past the key's backlog are
// no game keys, but every character they typed reaches the line, in order (nine Backspaces in one
// slow frame take nine characters back).
TEST_F(ZeqInputTest, EveryCharacterOfAKeyHammeredBetweenTwoFramesReachesATextLine)
{
    start();
    const int taps = int(ZeqInput::PENDING_PRESS_LIMIT) + 4;
    for (int i = 0; i < taps; ++i)
        testsupport::pushTypedKey(0, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, nullptr);
    testsupport::pushTypedKey(0, SDL_SCANCODE_X, SDLK_x, "x");
    std::u16string typed;
    for (int f = 0; f < 4 * taps; ++f) {
        ++engine->frameCount;
        input->update();
        const UString frameText = input->typedCharacters();
        // As a text line does: each character taken with its key.
        for (size_t i = 0; i < frameText.size(); ++i)
            input->takeTypedKey(i);
        typed += frameText;
        input->clearTypedCharacters();
    }
    EXPECT_EQ(typed, std::u16string(size_t(taps), u'\b') + u"x");
}

// While the window has no focus the keyboard and the controllers cannot be read (the system gives
// their events to another window): what was shown down, a key held or one tapped just before, a
// controller's button, is let go in the next update, not kept until the focus returns.
TEST_F(ZeqInputTest, LosingTheFocusLetsGoOfEveryKeyShownDown)
{
    SDL_Joystick* pad = plugPad();
    start();
    key(SDL_SCANCODE_LEFT, true);
    key(SDL_SCANCODE_LSHIFT, true);
    testsupport::pushKeyEvent(SDL_SCANCODE_SPACE, true);
    testsupport::pushKeyEvent(SDL_SCANCODE_SPACE, false);
    SDL_JoystickSetVirtualButton(pad, 0, 1);
    frame();
    ASSERT_TRUE(down(DIK_LEFT));
    ASSERT_TRUE(down(DIK_SPACE));
    ASSERT_TRUE(down(272));
    ASSERT_EQ(input->modifierState, MODIFIERS_SHIFT);
    {
        // Without the headless switch, a run without a focused window has no focus.
        const std::string headless = std::getenv("KZ5_HEADLESS") ? std::getenv("KZ5_HEADLESS") : "";
        unsetenv("KZ5_HEADLESS");
        for (int f = 0; f < 2; ++f) {
            frame();
            for (int32_t code : {int32_t(DIK_LEFT), int32_t(DIK_SPACE), int32_t(DIK_LSHIFT), int32_t(272)})
                EXPECT_FALSE(down(code)) << code << ", frame " << f;
            EXPECT_EQ(input->modifierState, MODIFIERS_NONE);
        }
        EXPECT_FALSE(input->previousKeyState[DIK_LEFT] & 0x80);
        if (!headless.empty()) setenv("KZ5_HEADLESS", headless.c_str(), 1);
    }
    // Back in front, what is held still is pressed again.
    frame();
    EXPECT_TRUE(input->wasKeyPressed(DIK_LEFT));
    EXPECT_TRUE(input->wasKeyPressed(272));
    EXPECT_FALSE(down(DIK_SPACE));
    SDL_JoystickSetVirtualButton(pad, 0, 0);
    releaseKeys();
    frame();
}

namespace
{
struct ModeWatcher : ZeqBase {
    int changes = 0;
    void onInputModeChange() override { ++changes; }
};
} // namespace

TEST_F(ZeqInputTest, InputModeChangesTellEveryObjectOnce)
{
    start();
    ModeWatcher a, b;
    input->setInputMode(INPUT_MODE_MOUSE);
    EXPECT_EQ(a.changes, 1);
    EXPECT_EQ(b.changes, 1);
    EXPECT_EQ(count("ZeqInput::setInputMode(): Setting input mode to 1"), 1u);
    std::string notify =
        "ZeqInput::setInputMode(): Notifying " + std::to_string(engine->masterList.countChildren()) + " objects.";
    EXPECT_EQ(count(notify), 1u) << log();

    input->setInputMode(INPUT_MODE_MOUSE);
    EXPECT_EQ(a.changes, 1);
    EXPECT_EQ(count("Setting input mode"), 1u);

    input->centerPointer();
    EXPECT_EQ(input->inputMode, INPUT_MODE_TOUCH);
    EXPECT_EQ(input->pointerPosition, V3(400.0f, 240.0f, 0.0f));
    EXPECT_EQ(input->pointerMotion, V3());
    EXPECT_EQ(a.changes, 2);
}

TEST_F(ZeqInputTest, PointerFollowsTheMouseAndItsWheel)
{
    start();
    input->setInputMode(INPUT_MODE_MOUSE);
    input->onMouseMove(100, 80);
    frame();
    EXPECT_EQ(input->pointerPosition, V3(100.0f, 400.0f, 0.0f));
    input->onMouseWheel(120);
    input->onMouseWheel(120);
    frame();
    EXPECT_EQ(input->pointerPosition, V3(100.0f, 400.0f, 240.0f));
    EXPECT_EQ(input->pointerMotion, V3(0.0f, 0.0f, 240.0f));
    input->onMouseMove(-40, 900); // outside the window
    frame();
    EXPECT_EQ(input->pointerPosition, V3(0.0f, 0.0f, 240.0f));
    EXPECT_EQ(input->pointerMotion, V3(-100.0f, -400.0f, 0.0f));
}

TEST_F(ZeqInputTest, TouchModeWithoutRecordsKeepsThePointer)
{
    start();
    input->centerPointer();
    input->onMouseMove(10, 10); // raw mouse moves do not count in touch mode
    frame();
    frame();
    EXPECT_EQ(input->pointerPosition, V3(400.0f, 240.0f, 0.0f));
    EXPECT_EQ(input->pointerMotion, V3());
}

TEST_F(ZeqInputTest, PausingDropsRecordsAndMouseButtons)
{
    start();
    input->addTouchPoint(V3(1, 2, 0), 5, 1, 0.0);
    input->addTouchPoint(V3(3, 4, 0), 6, 1, 0.0);
    input->onMouseButtonDown(0);
    frame();
    EXPECT_EQ(input->mouseButtons[0], 1);
    input->onZEQmodeChange(MODE_PAUSED, MODE_OK);
    input->onZEQmodeChange(MODE_FROZEN, MODE_PAUSED);
    EXPECT_EQ(input->pointerList.countChildren(), 2);
    input->onZEQmodeChange(MODE_OK, MODE_PAUSED);
    EXPECT_EQ(input->pointerList.countChildren(), 0);
    EXPECT_EQ(input->mouseButtons[0], 0);
    EXPECT_EQ(input->previousMouseButtons[0], 0);
}

// The window's records, from SDL events in the real queue, reach the service through the hooks; the
// typed text comes with the keyboard's record in the next update, once.
TEST_F(ZeqInputTest, WindowEventsReachTheServiceThroughTheHooks)
{
    platform::MainWindow window;
    ASSERT_TRUE(window.create("input", 0, 0, 800, 480)) << window.lastError();
    engine->hWindowHandle = window.window();
    start();
    uint32_t id = window.window()->id();
    auto pump = [&] {
        platform::WindowEvent e;
        while (window.pollEvent(e))
            WMhooks::dispatch(e);
    };
    pump();

    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = 200;
    e.motion.y = 100;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 200;
    e.button.y = 100;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = id;
    e.wheel.y = 1;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = id;
    std::snprintf(e.text.text, sizeof(e.text.text), "%s", "\xc3\xa9"); // é
    SDL_PushEvent(&e);
    pump();

    EXPECT_EQ(input->inputMode, INPUT_MODE_MOUSE);
    EXPECT_EQ(input->mouseWheel, 120);
    ++engine->frameCount;
    input->update();
    EXPECT_EQ(input->lastChar, 0xE9);
    EXPECT_EQ(input->typedCharacters(), u"\u00e9") << "once";
    EXPECT_TRUE(input->wasMouseButtonPressed(0));
    EXPECT_EQ(input->pointerPosition, V3(200.0f, 380.0f, 120.0f));
    ASSERT_NE(input->getTouchPoint(0), nullptr);
    EXPECT_TRUE(input->isPointerDown(0));
    ++engine->frameCount;
    input->update();
    EXPECT_TRUE(input->wasMouseButtonReleased(0));
    EXPECT_TRUE(input->isPointerUp(0));
    EXPECT_TRUE(input->getTouchPoint(0)->bTapped);

    stop();
    engine->hWindowHandle = nullptr;
}

} // namespace

namespace
{

std::vector<std::string> filesIn(const std::string& folder, const std::string& suffix)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    }
    return names;
}

using testsupport::pushKeyEvent;

} // namespace

// The engine brings the service up between the resource manager and the graphics device, runs it
// in every frame and takes it down after the graphics device.
TEST(ZeqInputInTheEngine, RunsWithTheEngineFrames)
{
    testsupport::TestEngine engine("input-engine");
    ZeqInput* input = engine->pZeqInput;
    ASSERT_NE(input, nullptr);
    ASSERT_NE(engine->pPointerDispatcher, nullptr);
    EXPECT_EQ(input->inputMode, INPUT_MODE_TOUCH);
    EXPECT_EQ(input->pointerPosition, V3(400.0f, 240.0f, 0.0f));
    std::vector<std::string> lines = engine.logLines();
    int inputStarted = testsupport::findLine(lines, "ZeqInput::ZeqInput(): Started.");
    ASSERT_GE(inputStarted, 0);
    EXPECT_LT(inputStarted, testsupport::findLine(lines, "ZeqGraphics::ZeqGraphics(): Starting..."));
    EXPECT_GT(testsupport::findLine(lines, "ZeqInput::setInputMode(): Setting input mode to 2"),
              testsupport::findLine(lines, "ZeqGraphics::ZeqGraphics(): Started."));

    // Characters last one frame, every one of them in order; a held key is seen by the frame.
    WMhooks::keyChar('w');
    WMhooks::keyChar('q');
    EXPECT_EQ(input->lastChar, 'q');
    EXPECT_EQ(input->typedCharacters(), u"wq");
    pushKeyEvent(SDL_SCANCODE_Q, true);
    engine->frame(nullptr);
    EXPECT_EQ(input->lastChar, 0);
    EXPECT_EQ(input->typedCharacters(), u"");
    EXPECT_TRUE(input->isKeyDown(DIK_Q));
    EXPECT_EQ(input->getRepeatedKey(), DIK_Q);
    pushKeyEvent(SDL_SCANCODE_Q, false);

    // F9 saves one screenshot per press: a BMP, or a TGA with the right Shift key.
    pushKeyEvent(SDL_SCANCODE_F9, true);
    engine->frame(nullptr);
    engine->frame(nullptr);
    EXPECT_EQ(filesIn(engine.dataFolder, ".bmp").size(), 1u);
    pushKeyEvent(SDL_SCANCODE_F9, false);
    pushKeyEvent(SDL_SCANCODE_RSHIFT, true);
    engine->frame(nullptr);
    pushKeyEvent(SDL_SCANCODE_F9, true);
    engine->frame(nullptr);
    std::vector<std::string> tga = filesIn(engine.dataFolder, ".tga");
    ASSERT_EQ(tga.size(), 1u);
    EXPECT_EQ(tga[0].rfind("KZ5 ", 0), 0u) << tga[0];
    pushKeyEvent(SDL_SCANCODE_F9, false);
    pushKeyEvent(SDL_SCANCODE_RSHIFT, false);

    // Losing the focus pauses the engine, and the pointer records go.
    input->addTouchPoint(V3(10, 10, 0), 4, engine->frameCount + 1, 0.0);
    engine->frame(nullptr);
    EXPECT_EQ(input->pointerList.countChildren(), 1);
    engine->bFocus = false;
    engine->frame(nullptr);
    EXPECT_EQ(engine->zeqMode, MODE_PAUSED);
    EXPECT_EQ(input->pointerList.countChildren(), 0);

    lines = engine.shutdown();
    EXPECT_GE(testsupport::findLine(lines, "Zeq::~Zeq(): 8..."), 0);
}
