// The input service on scripted SDL events: settings, modifier states, mouse buttons clicked
// between frames, input modes, the pointer position, and the window's events reaching the service
// through the hooks. The keyboard is in ZeqInputKeyboardTest.cpp, the controllers in
// ZeqInputControllersTest.cpp.
#include "support/InputTestEngine.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/language/Language.h"
#include "engine/runtime/WMhooks.h"
#include "platform/MainWindow.h"
#include "support/TestEngine.h"

#include <filesystem>

namespace
{

using inputtest::InputEngine;

using ZeqInputTest = InputEngine;

// The class can be looked up by the id of its name, but its record has no parent and no factory,
// so the record offers no way to create an instance.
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
    // Nothing is configured before the start, so the values read back below are the ones the
    // service itself put into the document.
    start();
    MemoryIniFile& c = *engine->pConfig;
    EXPECT_EQ(c.getString(u"ZeqInput", u"bTrackKeyboard"), u"Yes");
    EXPECT_EQ(c.getString(u"ZeqInput", u"bTrackJoystick"), u"Yes");
    EXPECT_DOUBLE_EQ(c.getDouble(u"ZeqInput", u"joystickDeadZone"), 0.2);
    EXPECT_DOUBLE_EQ(c.getDouble(u"ZeqInput", u"repeatRate"), 0.1);
    EXPECT_DOUBLE_EQ(c.getDouble(u"ZeqInput", u"repeatDelay"), 0.25);
    EXPECT_EQ(input->inputMode, INPUT_MODE_NONE);
    // Index 3 is the fourth and last button the service keeps. -1 marks it as not yet touched in a
    // frame.
    EXPECT_EQ(input->mouseButtonFrame[3], -1);
    std::string text = log();
    size_t starting = text.find("ZeqInput::ZeqInput(): Starting...");
    size_t keyboard = text.find("ZeqInput::ZeqInput(): Grabbing keyboard.");
    size_t none = text.find("ZeqInput::ZeqInput(): Did not find any joysticks.");
    size_t started = text.find("ZeqInput::ZeqInput(): Started.");
    // Asserting the last position is enough. A missing earlier line gives npos, the largest
    // size_t, and then the EXPECT_LT that has it on the left fails.
    ASSERT_NE(started, std::string::npos) << text;
    EXPECT_LT(starting, keyboard);
    EXPECT_LT(keyboard, none);
    EXPECT_LT(none, started);
}

TEST_F(ZeqInputTest, SettingsAreTakenFromTheDocument)
{
    // The settings must be in the document before start(), since the service takes them as it
    // comes up. They are given as text, so "0.5" also has to be read as a number.
    configure({{u"bTrackKeyboard", u"No"}, {u"bTrackJoystick", u"No"}, {u"repeatRate", u"0.5"}});
    start();
    EXPECT_FALSE(input->bTrackKeyboard);
    EXPECT_FALSE(input->bTrackJoystick);
    EXPECT_DOUBLE_EQ(input->repeatRate, 0.5);
    EXPECT_EQ(log().find("Grabbing keyboard."), std::string::npos);
    // The bare word matches the line about finding no joysticks as well as the one about too many,
    // so its absence shows that the controllers were not looked for.
    EXPECT_EQ(log().find("joysticks"), std::string::npos);
}

TEST_F(ZeqInputTest, LendsItsKeyNamesToTheTextTable)
{
    start();
    // Both are the same array, not copies: the text table writes the names straight into the
    // service's storage. The entries are empty until a Language has set its language.
    EXPECT_EQ(engine->pKeyNames, input->keyNames);
    EXPECT_TRUE(input->keyNames[1].empty());
    {
        // The Language is gone before the names are read, which shows that they live in the
        // service and do not depend on the text table's lifetime.
        Language language;
        language.setCurrentLanguage(0);
    }
    EXPECT_EQ(input->keyNames[DIK_ESCAPE], u"Esc");
    EXPECT_EQ(input->keyNames[277], u"JOYBUTTON5");
    EXPECT_EQ(input->keyNames[258], u"JOYLEFT");
    stop();
    // Stopping takes the loan back, so that no later Language writes through a pointer to an array
    // that has gone.
    EXPECT_EQ(engine->pKeyNames, nullptr);
}

TEST_F(ZeqInputTest, ModifierStates)
{
    start();
    // Left and right keys count alike. The states name at most two modifiers, and Ctrl with Alt
    // wins over Shift: LSHIFT, LCTRL and LALT together give MODIFIERS_CTRL_ALT. Ordinary keys such
    // as A and Space do not count.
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
        // The subtraction gives the row's index because r is a reference into the array; a copy
        // would have an unrelated address.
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
    // The modifiers must match exactly: with Shift held, asking for the key with MODIFIERS_NONE
    // fails instead of ignoring the Shift.
    EXPECT_FALSE(input->wasKeyPressedWithModifiers(DIK_C, MODIFIERS_NONE));
    EXPECT_TRUE(input->isKeyDownWithModifiers(DIK_C, MODIFIERS_SHIFT));
    // C is still held in this second update, so it is down but no longer newly pressed.
    frame();
    EXPECT_FALSE(input->wasKeyPressedWithModifiers(DIK_C, MODIFIERS_SHIFT));
    EXPECT_TRUE(input->isKeyDownWithModifiers(DIK_C, MODIFIERS_SHIFT));
}

TEST_F(ZeqInputTest, ClickBetweenTwoFramesIsDownForOneUpdate)
{
    start();
    // Both calls come before an update, so the release must not wipe out the press. The first
    // update shows the button down, the second shows its release and the third shows neither.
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
    // Indexes on both sides of the range 0 to 3 are ignored when reported, and the queries below
    // answer false for them.
    input->onMouseButtonDown(-1);
    frame();
    EXPECT_FALSE(input->wasMouseButtonPressed(4));
    EXPECT_FALSE(input->wasMouseButtonReleased(-1));
}

namespace
{
// Deriving from ZeqBase is all a watcher needs to be told of a mode change; the test registers it
// nowhere.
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
    // The number is read after the call, so it matches the log as long as telling the objects
    // neither creates nor destroys one.
    std::string notify =
        "ZeqInput::setInputMode(): Notifying " + std::to_string(engine->masterList.countChildren()) + " objects.";
    EXPECT_EQ(count(notify), 1u) << log();

    // Setting the mode that is already in force does nothing: no second notice and no second log
    // line.
    input->setInputMode(INPUT_MODE_MOUSE);
    EXPECT_EQ(a.changes, 1);
    EXPECT_EQ(count("Setting input mode"), 1u);

    // Centring also changes the mode to touch, which tells the watchers a second time. The middle
    // of the 800 by 480 window is (400, 240), and the pointer gets there without reporting any
    // motion.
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
    // The window counts y downwards and the pointer upwards: 80 from the top of a window 480 high
    // becomes 480 - 80 = 400.
    input->onMouseMove(100, 80);
    frame();
    EXPECT_EQ(input->pointerPosition, V3(100.0f, 400.0f, 0.0f));
    // Wheel steps add up between updates, 120 + 120 = 240. The position's z keeps the running
    // total, while the motion's z holds just what this update brought.
    input->onMouseWheel(120);
    input->onMouseWheel(120);
    frame();
    EXPECT_EQ(input->pointerPosition, V3(100.0f, 400.0f, 240.0f));
    EXPECT_EQ(input->pointerMotion, V3(0.0f, 0.0f, 240.0f));
    // The position is clamped to the window: x = -40 becomes 0, and y = 480 - 900 = -420 becomes
    // 0. The motion is taken between clamped positions, so it is 0 - 100 = -100 and 0 - 400 =
    // -400, not the full travel of the mouse.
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
    // The first argument is the mode left, the second the mode entered. Resuming from a pause, or
    // going from frozen to paused, keeps both records; going from MODE_OK to MODE_PAUSED clears
    // them.
    input->onZEQmodeChange(MODE_PAUSED, MODE_OK);
    input->onZEQmodeChange(MODE_FROZEN, MODE_PAUSED);
    EXPECT_EQ(input->pointerList.countChildren(), 2);
    input->onZEQmodeChange(MODE_OK, MODE_PAUSED);
    EXPECT_EQ(input->pointerList.countChildren(), 0);
    EXPECT_EQ(input->mouseButtons[0], 0);
    // The previous state is cleared with the present one, so no difference is left between them
    // that could read as a release.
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
    // Empties the window's queue into the hooks. This only delivers the events; the buttons and
    // the pointer change in the update that follows.
    auto pump = [&] {
        platform::WindowEvent e;
        while (window.pollEvent(e))
            WMhooks::dispatch(e);
    };
    // Takes away whatever creating the window queued, so that the next pump starts with the
    // scripted events.
    pump();

    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = 200;
    e.motion.y = 100;
    SDL_PushEvent(&e);
    // SDL_Event is a union, so it is cleared before it becomes another kind of event. The button
    // release below keeps the fields of the press on purpose and changes just the type.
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
    // The two UTF-8 bytes C3 A9 are the single character U+00E9, which is the 0xE9 expected in
    // lastChar.
    std::snprintf(e.text.text, sizeof(e.text.text), "%s", "\xc3\xa9"); // é
    SDL_PushEvent(&e);
    pump();

    // The mouse events switched the mode by themselves, before any update. One wheel step counts
    // as 120 and waits in mouseWheel.
    EXPECT_EQ(input->inputMode, INPUT_MODE_MOUSE);
    EXPECT_EQ(input->mouseWheel, 120);
    // The frame is counted and updated by hand, so that the typed characters are still there to be
    // read afterwards.
    ++engine->frameCount;
    input->update();
    EXPECT_EQ(input->lastChar, 0xE9);
    EXPECT_EQ(input->typedCharacters(), u"\u00e9") << "once";
    EXPECT_TRUE(input->wasMouseButtonPressed(0));
    EXPECT_EQ(input->pointerPosition, V3(200.0f, 380.0f, 120.0f));
    // The left button also makes a touch record, with id 0. It must still exist after the next
    // update, where its release marks it as tapped.
    ASSERT_NE(input->getTouchPoint(0), nullptr);
    EXPECT_TRUE(input->isPointerDown(0));
    ++engine->frameCount;
    input->update();
    EXPECT_TRUE(input->wasMouseButtonReleased(0));
    EXPECT_TRUE(input->isPointerUp(0));
    EXPECT_TRUE(input->getTouchPoint(0)->bTapped);

    // The service stops while the window still exists, and the engine's handle is cleared because
    // the local window is destroyed at the end of this test.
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
        // The length is checked first: for a name shorter than the suffix the subtraction would
        // wrap around, and compare would throw.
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
    // In the whole engine the pointer starts centred in touch mode, whereas the service started
    // alone stays in INPUT_MODE_NONE.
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
    // lastChar holds just the newest character, while typedCharacters() keeps both. The engine's
    // frame empties them at its end, but the key state stays readable after it.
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
    // F9 is held through both frames, yet a single file appears, because the second frame sees no
    // new press.
    engine->frame(nullptr);
    engine->frame(nullptr);
    EXPECT_EQ(filesIn(engine.dataFolder, ".bmp").size(), 1u);
    pushKeyEvent(SDL_SCANCODE_F9, false);
    pushKeyEvent(SDL_SCANCODE_RSHIFT, true);
    // This frame shows F9 released, so that the next event is a new press, and has the right Shift
    // down before F9.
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

    // The shutdown returns the log up to the engine's destructor, so input and the engine's other
    // objects must not be used after it.
    lines = engine.shutdown();
    EXPECT_GE(testsupport::findLine(lines, "Zeq::~Zeq(): 8..."), 0);
}
