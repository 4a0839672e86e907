// What the window system reports to the program, as our own records: focus, mouse, wheel, touch
// contacts and close requests. The main window turns SDL's events into these, so the engine's hooks
// never see SDL and tests can feed them directly. Keys and typed characters are the keyboard's
// (InputDevices), which keeps them in one record in the order they happened.
#pragma once

#include <cstdint>
#include <deque>

union SDL_Event;

namespace platform
{

// One touch contact, as the touch hooks expect it: the position in hundredths of a pixel of the
// screen (desktop) coordinate space, a contact id that stays the same from down to up, and which
// of the three things happened.
struct TouchInput {
    enum : uint32_t { TOUCH_DOWN = 1, TOUCH_MOVE = 2, TOUCH_UP = 4 };
    int32_t x = 0;
    int32_t y = 0;
    int32_t id = 0;
    uint32_t flags = 0;
};

struct WindowEvent {
    enum Type {
        CLOSE,        // the user (or the program) asked the window to close
        FOCUS_GAINED, // the window became the one that takes keys
        FOCUS_LOST,   //
        MOUSE_MOVE,   // x, y in window pixels
        MOUSE_DOWN,   // x, y, button 0 left, 1 right, 2 middle
        MOUSE_UP,     //
        MOUSE_WHEEL,  // wheelDelta: 120 per notch away from the user, negative towards
        TOUCH,        // touch: flags say down, move or up
    };
    Type type = CLOSE;
    int x = 0;
    int y = 0;
    int button = 0;
    int wheelDelta = 0;
    TouchInput touch;
};

// Appends the records for one SDL event that concerns the window `windowId` (or the whole
// application, such as a quit request) to `out`. Mouse events that SDL made up from touch contacts
// are dropped while touch is available, since the touch records already carry those contacts.
void translateEvent(const SDL_Event& event, uint32_t windowId, bool touchAvailable, std::deque<WindowEvent>& out);

// The 16-bit characters an SDL event types, written to `out` (MAX_TYPED_UNITS at most), and how many:
// a key going down gives its control character where it has one (Backspace 8, Tab 9, Enter 13,
// Escape 27; its repeats too), typed text its characters, one outside the basic plane as its two
// surrogates. Broken UTF-8 sequences are dropped.
constexpr int MAX_TYPED_UNITS = 32;
int typedCharacters(const SDL_Event& event, uint16_t out[MAX_TYPED_UNITS]);

// Wheel units per notch, as the wheel hook expects them.
constexpr int WHEEL_NOTCH = 120;

} // namespace platform
