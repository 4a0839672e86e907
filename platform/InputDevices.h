// The input devices on SDL2: the keyboard as a 256-byte table of scan-code states (SDL's scan
// codes mapped onto the PC scan codes of KeyCodes.h) and a record of its presses, releases and
// typed characters in the order they happened, up to four game controllers read as one fixed
// record each with the presses of their buttons since the last read (through SDL's game-controller
// mapping where one exists, so common gamepads need no set-up), controllers plugged in or pulled
// out while the game runs, and the system mouse cursor. Everything here runs on the main thread,
// between and inside engine frames.
#pragma once

#include "platform/KeyCodes.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Joystick;

namespace platform
{

class Window;

// One controller as the engine reads it. Axes run from -1000 to 1000 (X right, Y down); the
// dead zone applies to X and Y. A pad's D-pad also moves X and Y while its stick rests there.
// POV directions are hundredths of degrees clockwise from up, 0xFFFFFFFF when centred; buttons
// are 0x80 while down. With a gamepad mapping: A 0, B 1, X 2, Y 3, left shoulder 4, right
// shoulder 5, back 6, start 7, left stick 8, right stick 9, left trigger 10, right trigger 11
// (each past half its travel), guide 12, misc 13, paddles 14-17, touch pad 18; Z is the left
// trigger less the right one, RX and RY the right stick. Without a mapping the device's own
// axes, hats and buttons are taken in order.
struct JoystickState {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t rx = 0;
    int32_t ry = 0;
    int32_t rz = 0;
    int32_t sliders[2] = {};
    uint32_t pov[4] = {};
    uint8_t buttons[32] = {};
};
static_assert(sizeof(JoystickState) == 80);

// SDL's scan code to the PC scan code of the same key; 0 for keys that have none.
uint8_t scanCodeForSdl(int sdlScancode);

// One thing the keyboard did. A press or a release is of a PC scan code as the key states show it:
// a key's repeats are none, and neither is a second key of a scan code that another holds down. A
// character is one 16-bit unit of what was typed (Backspace 8, Tab 9, Enter 13 and Escape 27
// included), with the key whose press typed it, or 0 where no key is known (an input method's
// text typed after the key went up).
struct KeyboardEvent {
    enum Kind : uint8_t { PRESS, RELEASE, CHARACTER };
    Kind kind = PRESS;
    uint8_t code = 0;
    uint16_t character = 0;
};

class InputDevices
{
public:
    static constexpr int KEY_CODES = 256;
    // A key's or a button's state byte while it is held.
    static constexpr uint8_t DOWN = 0x80;
    static constexpr int MAX_CONTROLLERS = 4;
    // Dead zones are in ten-thousandths of an axis' travel from its centre.
    static constexpr int32_t DEAD_ZONE_UNITS = 10000;

    InputDevices() = default;
    ~InputDevices();
    InputDevices(const InputDevices&) = delete;
    InputDevices& operator=(const InputDevices&) = delete;

    // Starts SDL's event system and watches the keyboard and device changes from then on. False,
    // with the reason in `error`, when SDL cannot deliver events.
    bool start(std::string& error);
    // Starts SDL's game-controller system. False, with the reason, when it cannot start; the
    // keyboard works without it.
    bool startControllers(std::string& error);
    // Closes the controllers and lets go of SDL.
    void stop();

    // The 256 key states (0x80 down) and, where `events` is given, what the keyboard did since the
    // last read, in order (at most KEYBOARD_EVENT_LIMIT: past it presses and characters are dropped,
    // a dropped press with its release). False while the game has no keyboard focus (a headless run
    // always has it); `state` and `events` are then left alone. Every read, failed or not, starts
    // the record anew: what was pressed while the game could not read the keyboard is not the
    // game's.
    static constexpr size_t KEYBOARD_EVENT_LIMIT = 1024;
    bool readKeyboard(uint8_t state[KEY_CODES], std::vector<KeyboardEvent>* events = nullptr);

    // A controller attached to the system, by the id SDL gives it for as long as it stays
    // attached. `name` says what it is (the gamepad mapping's name where one exists), `product`
    // what the device calls itself.
    struct Attached {
        int32_t deviceId = -1;
        std::string name;
        std::string product;
        bool bMapped = false;
    };
    // Controllers attached now that are neither open nor refused.
    std::vector<Attached> newControllers();
    // Opens the controller into the empty slot (0 to 3); false, with the reason, when it cannot
    // be opened (it is then refused from now on).
    bool openController(int slot, int32_t deviceId, std::string& error);
    // True (once) after a controller was plugged in or pulled out.
    bool controllersChanged() { return bChanged.exchange(false); }
    // Closes the slots whose controller has gone and returns their numbers.
    std::vector<int> closeRemovedControllers();
    bool isOpen(int slot) const;
    // Reads the slot's controller (call pollControllers first in each frame) and, where `presses`
    // is given, how often each of its 32 buttons went down since the last read (up to 255): a
    // button pressed and let go again between two reads is up in `out` but counted. False when
    // the slot is empty or the game has no focus; `out` and `presses` are then left alone, and
    // the count starts anew.
    bool readController(int slot, int32_t deadZone, JoystickState& out, uint8_t presses[32] = nullptr);
    // Lets SDL read the controllers' latest values.
    void pollControllers();

    // An SDL axis value (-32768 to 32767) on the -1000 to 1000 scale, with the dead zone applied
    // as a controller driver does: nothing inside it, the rest of the travel stretched to the
    // whole scale.
    static int32_t scaleAxis(int32_t raw, int32_t deadZone);

private:
    static int watchEvent(void* self, SDL_Event* event);
    bool hasFocus() const;
    void closeController(int slot);

    struct Slot {
        _SDL_GameController* pad = nullptr;
        _SDL_Joystick* joystick = nullptr;
        int32_t deviceId = -1;
    };
    Slot slots[MAX_CONTROLLERS];
    std::vector<int32_t> refused;
    bool bStarted = false;
    bool bControllers = false;

    // Written by the event watch as SDL queues keyboard and device events: each SDL key's state,
    // how many SDL keys hold each PC scan code down, the keyboard's events since the last read,
    // the key that went down last (it types the text that follows) and the keys whose press was
    // dropped from a full record (their release goes too).
    std::mutex keyLock;
    std::vector<uint8_t> sdlKeyDown;
    uint8_t keysHolding[KEY_CODES] = {};
    std::vector<KeyboardEvent> keyEvents;
    uint8_t typingKey = 0;
    bool keyDropped[KEY_CODES] = {};
    // Also written by the event watch: each slot's controller (its id and whether it is read
    // through a gamepad mapping) and how often each of its buttons went down since the last read.
    struct WatchedSlot {
        int32_t deviceId = -1;
        bool bPad = false;
        uint8_t presses[32] = {};
    };
    WatchedSlot watched[MAX_CONTROLLERS];
    void watchSlot(int slot, const Slot& s);
    // A press of a controller's button, numbered by SDL (a mapped pad's event: SDL's pad button).
    void countButton(int32_t deviceId, bool bPadEvent, int button);
    void recordKey(uint8_t code, bool bDown);
    void recordCharacters(const SDL_Event& event, uint8_t code);
    std::atomic<bool> bChanged{false};
};

// The system mouse cursor: hidden for good (the game draws its own pointer), and moved to a
// position in the window's client area while the window has the keyboard's focus (a window in the
// background leaves it alone).
void hideSystemCursor();
void warpMouse(Window* window, int x, int y);

} // namespace platform
