// The input service's keyboard on scripted SDL events: the key repeat, keys tapped between frames,
// presses of several keys played out in the order they came, the characters they typed, the keys a
// text line took, and a lost focus letting go of what is held.
#include "support/InputTestEngine.h"

#include "engine/runtime/WMhooks.h"
#include "platform/MainWindow.h"
#include "support/TestEngine.h"

#include <cstdlib>

namespace
{

using ZeqInputKeyboardTest = inputtest::InputEngine;

TEST_F(ZeqInputKeyboardTest, HeldKeyRepeatsAfterTheDelayThenAtTheRate)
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

TEST_F(ZeqInputKeyboardTest, DebugKeysWarpTheRepeatClockOnlyInDebugMode)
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

// A key pressed and released again between two frames, as a quick player's tap on a slow machine:
// every reader sees it, the ones that ask for the key gone down and the ones that ask for it held,
// and in the next frame it goes up.
TEST_F(ZeqInputKeyboardTest, KeyTappedBetweenTwoFramesIsPressedAndDownForOneUpdate)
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
TEST_F(ZeqInputKeyboardTest, EveryTapOfAKeyBetweenTwoFramesIsAPressOfItsOwn)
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
// reading the keys frame by frame sees them in the player's order. A key let go waits only for its
// own presses: a ship's arrow let go while fire is mashed through a slow frame is up at once.
TEST_F(ZeqInputKeyboardTest, PressesOfDifferentKeysPlayOutInTheOrderTheyCame)
{
    start();
    // Space tapped `taps` times, then what follows.
    const auto spaceTaps = [](int taps, std::vector<std::pair<SDL_Scancode, bool>> then) {
        std::vector<std::pair<SDL_Scancode, bool>> events;
        for (int i = 0; i < taps; ++i) {
            events.push_back({SDL_SCANCODE_SPACE, true});
            events.push_back({SDL_SCANCODE_SPACE, false});
        }
        events.insert(events.end(), then.begin(), then.end());
        return events;
    };
    const struct Row {
        const char* what;
        std::vector<SDL_Scancode> held; // down in a frame before the taps
        std::vector<std::pair<SDL_Scancode, bool>> events;
        std::vector<std::string> pressed; // the keys gone down in each update, by their letters
        std::vector<std::string> down;    // the keys shown down in each update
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
         {"D", "", "D", "", "DR", ""},
         {"D", "", "D", "", "DR", ""}},
        {"Escape Escape Return",
         {},
         {{SDL_SCANCODE_ESCAPE, true},
          {SDL_SCANCODE_ESCAPE, false},
          {SDL_SCANCODE_ESCAPE, true},
          {SDL_SCANCODE_ESCAPE, false},
          {SDL_SCANCODE_RETURN, true},
          {SDL_SCANCODE_RETURN, false}},
         {"E", "", "ER", ""},
         {"E", "", "ER", ""}},
        {"a held Space let go and pressed again, then X",
         {SDL_SCANCODE_SPACE},
         {{SDL_SCANCODE_SPACE, false},
          {SDL_SCANCODE_SPACE, true},
          {SDL_SCANCODE_X, true},
          {SDL_SCANCODE_X, false},
          {SDL_SCANCODE_SPACE, false}},
         {"", "SX", ""},
         {"", "SX", ""}},
        {"different keys together",
         {},
         {{SDL_SCANCODE_A, true},
          {SDL_SCANCODE_A, false},
          {SDL_SCANCODE_B, true},
          {SDL_SCANCODE_C, true},
          {SDL_SCANCODE_B, false},
          {SDL_SCANCODE_C, false}},
         {"ABC", ""},
         {"ABC", ""}},
        {"a held Left let go behind eight taps of Space",
         {SDL_SCANCODE_LEFT},
         spaceTaps(8, {{SDL_SCANCODE_LEFT, false}}),
         {"S", "", "S", "", "S", "", "S", "", "S", "", "S", "", "S", "", "S", ""},
         {"S", "", "S", "", "S", "", "S", "", "S", "", "S", "", "S", "", "S", ""}},
        {"a held Left let go and tapped again behind taps of Space",
         {SDL_SCANCODE_LEFT},
         spaceTaps(2, {{SDL_SCANCODE_LEFT, false}, {SDL_SCANCODE_LEFT, true}, {SDL_SCANCODE_LEFT, false}}),
         {"S", "", "LS", ""},
         {"S", "", "LS", ""}},
        {"Left let go between taps of Space, its tap waiting behind them",
         {},
         {{SDL_SCANCODE_SPACE, true},
          {SDL_SCANCODE_SPACE, false},
          {SDL_SCANCODE_SPACE, true},
          {SDL_SCANCODE_LEFT, true},
          {SDL_SCANCODE_SPACE, false},
          {SDL_SCANCODE_LEFT, false}},
         {"S", "", "LS", ""},
         {"S", "", "LS", ""}},
    };
    const std::pair<int32_t, char> letters[] = {{DIK_DOWN, 'D'},   {DIK_ESCAPE, 'E'}, {DIK_LEFT, 'L'},
                                                {DIK_RETURN, 'R'}, {DIK_SPACE, 'S'},  {DIK_X, 'X'},
                                                {DIK_A, 'A'},      {DIK_B, 'B'},      {DIK_C, 'C'}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (SDL_Scancode k : row.held)
            testsupport::pushKeyEvent(k, true);
        frame();
        frame();
        for (const auto& [k, bDown] : row.events)
            testsupport::pushKeyEvent(k, bDown);
        std::vector<std::string> pressed, down;
        for (size_t f = 0; f < row.pressed.size(); ++f) {
            frame();
            std::string keys, held;
            for (const auto& [code, letter] : letters) {
                if (input->wasKeyPressed(code)) keys += letter;
                if (this->down(code)) held += letter;
            }
            pressed.push_back(keys);
            down.push_back(held);
        }
        EXPECT_EQ(pressed, row.pressed);
        EXPECT_EQ(down, row.down);
        frame();
        frame();
    }
}

// The characters typed between two frames come in the update that plays the presses that typed
// them, so that a text line that takes them takes exactly those presses.
TEST_F(ZeqInputKeyboardTest, TypedCharactersComeWithThePressesThatTypedThem)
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
TEST_F(ZeqInputKeyboardTest, AKeyATextLineTookIsShownUpUntilItIsLetGo)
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
TEST_F(ZeqInputKeyboardTest, EveryCharacterOfAKeyHammeredBetweenTwoFramesReachesATextLine)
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
TEST_F(ZeqInputKeyboardTest, LosingTheFocusLetsGoOfEveryKeyShownDown)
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

} // namespace
