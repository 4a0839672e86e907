// The main window's records, from SDL events pushed into the real queue of an offscreen window:
// what each hook will be told, and what is dropped.
#include "platform/InputDevices.h"
#include "platform/MainWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

using platform::TouchInput;
using platform::WindowEvent;

class EventsTest : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, so the tests can rely on an open
    // window and a valid id.
    void SetUp() override
    {
        ASSERT_TRUE(window.create("events", 50, 50, 200, 100)) << window.lastError();
        id = SDL_GetWindowID(window.window()->handle());
        // Creating a window may queue events of its own. They are emptied out first, so that what
        // a test reads later comes from what it pushed.
        WindowEvent drain;
        while (window.pollEvent(drain)) {
        }
    }

    // Pushes one event and polls until the queue is empty, so the result holds every record the
    // event led to. An empty vector means the window dropped it.
    std::vector<WindowEvent> deliver(SDL_Event event)
    {
        SDL_PushEvent(&event);
        std::vector<WindowEvent> out;
        WindowEvent e;
        while (window.pollEvent(e))
            out.push_back(e);
        return out;
    }

    // The window's id is a parameter so that a test can also address an event to a window other
    // than its own.
    SDL_Event windowEvent(uint8_t what, uint32_t windowId)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId;
        e.window.event = what;
        return e;
    }

    SDL_Event key(SDL_Keycode sym)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = id;
        e.key.keysym.sym = sym;
        return e;
    }

    // Here which is the button, while SDL's field of that name holds the mouse the event came
    // from, filled from mouseId. The position is fixed at 12, 34 for the tests to find again.
    SDL_Event button(uint32_t type, uint8_t which, uint32_t mouseId = 0)
    {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id;
        e.button.which = mouseId;
        e.button.button = which;
        e.button.x = 12;
        e.button.y = 34;
        return e;
    }

    platform::MainWindow window;
    uint32_t id = 0;
};

TEST_F(EventsTest, CloseAndFocus)
{
    struct Row {
        uint8_t what;
        WindowEvent::Type expected;
    } rows[] = {
        {SDL_WINDOWEVENT_CLOSE, WindowEvent::CLOSE},
        {SDL_WINDOWEVENT_FOCUS_GAINED, WindowEvent::FOCUS_GAINED},
        {SDL_WINDOWEVENT_FOCUS_LOST, WindowEvent::FOCUS_LOST},
    };
    for (const Row& row : rows) {
        auto out = deliver(windowEvent(row.what, id));
        ASSERT_EQ(out.size(), 1u) << int(row.what);
        EXPECT_EQ(out[0].type, row.expected);
        // With an id of 1 this event is addressed to window 101, so no record may come out.
        EXPECT_TRUE(deliver(windowEvent(row.what, id + 100)).empty()) << "another window's event";
    }
    // SDL_QUIT carries no window id, yet it must arrive as the same close record.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    auto out = deliver(quit);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, WindowEvent::CLOSE);
}

TEST_F(EventsTest, RequestCloseQueuesACloseRecord)
{
    window.requestClose();
    WindowEvent e;
    ASSERT_TRUE(window.pollEvent(e));
    EXPECT_EQ(e.type, WindowEvent::CLOSE);
}

// The characters are the keyboard's, which records them in step with its keys: the window's
// records leave them out, so that none arrives twice.
TEST_F(EventsTest, ControlKeysAndTypedTextBecomeCharactersOfTheKeyboardAlone)
{
    struct Row {
        SDL_Keycode sym;
        int expected; // -1: no character
    } rows[] = {
        {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9}, {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13},
        {SDLK_ESCAPE, 27},   {SDLK_a, -1},  {SDLK_F9, -1},
    };
    uint16_t chars[platform::MAX_TYPED_UNITS];
    for (const Row& row : rows) {
        // The same event goes both ways: typedCharacters turns it into characters, and the
        // window's queue must give nothing for it.
        const int count = platform::typedCharacters(key(row.sym), chars);
        EXPECT_TRUE(deliver(key(row.sym)).empty()) << row.sym;
        if (row.expected < 0) {
            EXPECT_EQ(count, 0) << row.sym;
            continue;
        }
        ASSERT_EQ(count, 1) << row.sym;
        EXPECT_EQ(chars[0], row.expected);
    }

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = id;
    // a, e-acute, euro sign, a character outside the basic plane (two surrogates), a broken byte.
    std::strcpy(text.text.text, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF");
    // Ten bytes of four characters become five units, and the broken byte adds none. The last
    // character is U+1F600: less 0x10000 that is 0xF600, whose upper ten bits give 0xD83D and
    // lower ten 0xDE00.
    const int count = platform::typedCharacters(text, chars);
    EXPECT_EQ(std::vector<uint16_t>(chars, chars + count), (std::vector<uint16_t>{0x61, 0xE9, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_TRUE(deliver(text).empty());
    // A field without its closing zero ends at the field's end, a sequence cut off there is dropped.
    std::memset(text.text.text, 'x', sizeof(text.text.text));
    // 30 bytes of x and a two-byte e-acute fill the 32 bytes exactly, which makes 31 units with
    // 0xE9 at index 30.
    text.text.text[sizeof(text.text.text) - 2] = '\xC3';
    text.text.text[sizeof(text.text.text) - 1] = '\xA9';
    ASSERT_EQ(platform::typedCharacters(text, chars), 31);
    EXPECT_EQ(chars[30], 0xE9);
    // Now 31 bytes of x are followed by the first byte of a three-byte sequence. Reading on for
    // the rest would leave the field, so the count stays 31 and the last unit is an x.
    text.text.text[sizeof(text.text.text) - 2] = 'x';
    text.text.text[sizeof(text.text.text) - 1] = '\xE2';
    ASSERT_EQ(platform::typedCharacters(text, chars), 31);
    EXPECT_EQ(chars[30], 'x');
}

TEST_F(EventsTest, MouseButtonsMotionAndWheel)
{
    // The records number the buttons left 0, right 1, middle 2, while SDL counts left 1, middle 2,
    // right 3. Subtracting one would therefore swap right and middle.
    struct Row {
        uint32_t type;
        uint8_t sdlButton;
        WindowEvent::Type expected;
        int button;
    } rows[] = {
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, WindowEvent::MOUSE_DOWN, 0},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, WindowEvent::MOUSE_DOWN, 1},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, WindowEvent::MOUSE_DOWN, 2},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, WindowEvent::MOUSE_UP, 0},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, WindowEvent::MOUSE_UP, 1},
    };
    for (const Row& row : rows) {
        auto out = deliver(button(row.type, row.sdlButton));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].type, row.expected);
        EXPECT_EQ(out[0].button, row.button);
        EXPECT_EQ(out[0].x, 12);
        EXPECT_EQ(out[0].y, 34);
    }
    EXPECT_TRUE(deliver(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1)).empty()) << "side buttons have no hook";
    // Mouse events SDL makes up from a touch contact: the touch record already carries it.
    EXPECT_TRUE(deliver(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)).empty());

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = id;
    motion.motion.x = 7;
    motion.motion.y = 9;
    auto out = deliver(motion);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, WindowEvent::MOUSE_MOVE);
    EXPECT_EQ(out[0].x, 7);
    EXPECT_EQ(out[0].y, 9);

    // One wheel step is 120 units, so -2 steps give -240. A flipped direction reverses the sign: 1
    // step becomes -120.
    struct WheelRow {
        int y;
        uint32_t direction;
        int expected;
    } wheels[] = {
        {1, SDL_MOUSEWHEEL_NORMAL, 120}, {-2, SDL_MOUSEWHEEL_NORMAL, -240}, {1, SDL_MOUSEWHEEL_FLIPPED, -120}};
    for (const WheelRow& row : wheels) {
        SDL_Event wheel{};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.windowID = id;
        wheel.wheel.y = row.y;
        wheel.wheel.direction = row.direction;
        auto w = deliver(wheel);
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0].type, WindowEvent::MOUSE_WHEEL);
        EXPECT_EQ(w[0].wheelDelta, row.expected);
    }
}

// An offscreen window never has the keyboard's focus: it stands for a copy of the game in the
// background, whose menus must not move the pointer the player uses in another window.
TEST_F(EventsTest, AWindowWithoutTheKeyboardsFocusLeavesTheDesktopsPointerAlone)
{
    // The rest proves something only while the window lacks the focus, so the test stops here if
    // it has it.
    ASSERT_FALSE(SDL_GetWindowFlags(window.window()->handle()) & SDL_WINDOW_INPUT_FOCUS);
    int x0 = 0, y0 = 0;
    SDL_GetMouseState(&x0, &y0);
    // The target differs from the current position on both axes, so a pointer that did move would
    // show in x and y.
    platform::warpMouse(window.window(), x0 + 40, y0 + 30);
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
    // Pumping first brings waiting system events into the queue. The peek without an array then
    // only counts the motion events and removes none.
    SDL_PumpEvents();
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION), 0) << "no motion made up";
}

TEST_F(EventsTest, TouchContactsCarryScreenHundredthsAndAStableId)
{
    // The expected values come from the window's real place and size, since the ones asked for in
    // SetUp need not be granted.
    int wx = 0, wy = 0, ww = 0, wh = 0;
    SDL_GetWindowPosition(window.window()->handle(), &wx, &wy);
    SDL_GetWindowSize(window.window()->handle(), &ww, &wh);
    struct Row {
        uint32_t type;
        uint32_t flags;
    } rows[] = {{SDL_FINGERDOWN, TouchInput::TOUCH_DOWN},
                {SDL_FINGERMOTION, TouchInput::TOUCH_MOVE},
                {SDL_FINGERUP, TouchInput::TOUCH_UP}};
    // 0 stands for no id seen yet, which works because each contact's id is checked to be above 0.
    int firstId = 0;
    for (const Row& row : rows) {
        SDL_Event f{};
        f.type = row.type;
        f.tfinger.windowID = id;
        // The same finger in all three rows: down, motion and up must give one id, or the parts of
        // a contact could not be matched.
        f.tfinger.fingerId = 5;
        f.tfinger.x = 0.5f;
        f.tfinger.y = 0.25f;
        auto out = deliver(f);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].type, WindowEvent::TOUCH);
        EXPECT_EQ(out[0].touch.flags, row.flags);
        // SDL gives touch positions as fractions of the window. At 200 by 100 pixels, 0.5 is 100
        // pixels or 10000 hundredths, the width times 50, and 0.25 is 25 pixels or 2500, the
        // height times 25. The window's own position is added in hundredths too.
        EXPECT_EQ(out[0].touch.x, (wx * 100) + ww * 50);
        EXPECT_EQ(out[0].touch.y, (wy * 100) + wh * 25);
        // 0 and -1 mean the mouse and a released record to the pointer records.
        EXPECT_GT(out[0].touch.id, 0);
        if (!firstId) firstId = out[0].touch.id;
        EXPECT_EQ(out[0].touch.id, firstId);
    }
    // Unlike the touch records, screenToClient works in whole pixels. It changes x and y in place,
    // taking off the window's position, so 30 and 40 must come back.
    int x = (wx + 30), y = (wy + 40);
    platform::screenToClient(window.window(), x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
}

} // namespace
