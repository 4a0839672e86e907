// The keyboard and the mouse cursor on SDL2, and the event watch that also counts the game
// controllers' button presses (the controllers themselves are in InputDevicesControllers.cpp).
#include "platform/InputDevices.h"

#include "platform/Events.h"
#include "platform/Headless.h"
#include "platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace platform
{

namespace
{

// One row of the mapping: `sdl` becomes the index into SCAN_CODE_TABLE and `pc` the value found
// there.
struct ScanCodePair {
    SDL_Scancode sdl;
    uint8_t pc;
};

// SDL names keys by their USB usage; key bindings store PC scan codes. Keys that share a PC scan
// code (the ISO key beside Enter and the backslash, for one) both press it.
constexpr ScanCodePair SCAN_CODES[] = {
    {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
    {SDL_SCANCODE_1, DIK_1},
    {SDL_SCANCODE_2, DIK_2},
    {SDL_SCANCODE_3, DIK_3},
    {SDL_SCANCODE_4, DIK_4},
    {SDL_SCANCODE_5, DIK_5},
    {SDL_SCANCODE_6, DIK_6},
    {SDL_SCANCODE_7, DIK_7},
    {SDL_SCANCODE_8, DIK_8},
    {SDL_SCANCODE_9, DIK_9},
    {SDL_SCANCODE_0, DIK_0},
    {SDL_SCANCODE_MINUS, DIK_MINUS},
    {SDL_SCANCODE_EQUALS, DIK_EQUALS},
    {SDL_SCANCODE_BACKSPACE, DIK_BACK},
    {SDL_SCANCODE_TAB, DIK_TAB},
    {SDL_SCANCODE_Q, DIK_Q},
    {SDL_SCANCODE_W, DIK_W},
    {SDL_SCANCODE_E, DIK_E},
    {SDL_SCANCODE_R, DIK_R},
    {SDL_SCANCODE_T, DIK_T},
    {SDL_SCANCODE_Y, DIK_Y},
    {SDL_SCANCODE_U, DIK_U},
    {SDL_SCANCODE_I, DIK_I},
    {SDL_SCANCODE_O, DIK_O},
    {SDL_SCANCODE_P, DIK_P},
    {SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET},
    {SDL_SCANCODE_RETURN, DIK_RETURN},
    {SDL_SCANCODE_LCTRL, DIK_LCONTROL},
    {SDL_SCANCODE_A, DIK_A},
    {SDL_SCANCODE_S, DIK_S},
    {SDL_SCANCODE_D, DIK_D},
    {SDL_SCANCODE_F, DIK_F},
    {SDL_SCANCODE_G, DIK_G},
    {SDL_SCANCODE_H, DIK_H},
    {SDL_SCANCODE_J, DIK_J},
    {SDL_SCANCODE_K, DIK_K},
    {SDL_SCANCODE_L, DIK_L},
    {SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, DIK_GRAVE},
    {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
    {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH},
    {SDL_SCANCODE_NONUSHASH, DIK_BACKSLASH},
    {SDL_SCANCODE_Z, DIK_Z},
    {SDL_SCANCODE_X, DIK_X},
    {SDL_SCANCODE_C, DIK_C},
    {SDL_SCANCODE_V, DIK_V},
    {SDL_SCANCODE_B, DIK_B},
    {SDL_SCANCODE_N, DIK_N},
    {SDL_SCANCODE_M, DIK_M},
    {SDL_SCANCODE_COMMA, DIK_COMMA},
    {SDL_SCANCODE_PERIOD, DIK_PERIOD},
    {SDL_SCANCODE_SLASH, DIK_SLASH},
    {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY},
    {SDL_SCANCODE_LALT, DIK_LMENU},
    {SDL_SCANCODE_SPACE, DIK_SPACE},
    {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL},
    {SDL_SCANCODE_F1, DIK_F1},
    {SDL_SCANCODE_F2, DIK_F2},
    {SDL_SCANCODE_F3, DIK_F3},
    {SDL_SCANCODE_F4, DIK_F4},
    {SDL_SCANCODE_F5, DIK_F5},
    {SDL_SCANCODE_F6, DIK_F6},
    {SDL_SCANCODE_F7, DIK_F7},
    {SDL_SCANCODE_F8, DIK_F8},
    {SDL_SCANCODE_F9, DIK_F9},
    {SDL_SCANCODE_F10, DIK_F10},
    {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL},
    {SDL_SCANCODE_KP_7, DIK_NUMPAD7},
    {SDL_SCANCODE_KP_8, DIK_NUMPAD8},
    {SDL_SCANCODE_KP_9, DIK_NUMPAD9},
    {SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT},
    {SDL_SCANCODE_KP_4, DIK_NUMPAD4},
    {SDL_SCANCODE_KP_5, DIK_NUMPAD5},
    {SDL_SCANCODE_KP_6, DIK_NUMPAD6},
    {SDL_SCANCODE_KP_PLUS, DIK_ADD},
    {SDL_SCANCODE_KP_1, DIK_NUMPAD1},
    {SDL_SCANCODE_KP_2, DIK_NUMPAD2},
    {SDL_SCANCODE_KP_3, DIK_NUMPAD3},
    {SDL_SCANCODE_KP_0, DIK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102},
    {SDL_SCANCODE_F11, DIK_F11},
    {SDL_SCANCODE_F12, DIK_F12},
    {SDL_SCANCODE_F13, DIK_F13},
    {SDL_SCANCODE_F14, DIK_F14},
    {SDL_SCANCODE_F15, DIK_F15},
    {SDL_SCANCODE_INTERNATIONAL2, DIK_KANA},
    {SDL_SCANCODE_LANG3, DIK_KANA},
    {SDL_SCANCODE_INTERNATIONAL1, DIK_ABNT_C1},
    {SDL_SCANCODE_INTERNATIONAL4, DIK_CONVERT},
    {SDL_SCANCODE_INTERNATIONAL5, DIK_NOCONVERT},
    {SDL_SCANCODE_INTERNATIONAL3, DIK_YEN},
    {SDL_SCANCODE_KP_EQUALS, DIK_NUMPADEQUALS},
    {SDL_SCANCODE_AUDIOPREV, DIK_PREVTRACK},
    {SDL_SCANCODE_STOP, DIK_STOP},
    {SDL_SCANCODE_AUDIONEXT, DIK_NEXTTRACK},
    {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
    {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
    {SDL_SCANCODE_MUTE, DIK_MUTE},
    {SDL_SCANCODE_AUDIOMUTE, DIK_MUTE},
    {SDL_SCANCODE_CALCULATOR, DIK_CALCULATOR},
    {SDL_SCANCODE_AUDIOPLAY, DIK_PLAYPAUSE},
    {SDL_SCANCODE_AUDIOSTOP, DIK_MEDIASTOP},
    {SDL_SCANCODE_VOLUMEDOWN, DIK_VOLUMEDOWN},
    {SDL_SCANCODE_VOLUMEUP, DIK_VOLUMEUP},
    {SDL_SCANCODE_AC_HOME, DIK_WEBHOME},
    {SDL_SCANCODE_WWW, DIK_WEBHOME},
    {SDL_SCANCODE_KP_COMMA, DIK_NUMPADCOMMA},
    {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
    {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ},
    {SDL_SCANCODE_SYSREQ, DIK_SYSRQ},
    {SDL_SCANCODE_RALT, DIK_RMENU},
    {SDL_SCANCODE_PAUSE, DIK_PAUSE},
    {SDL_SCANCODE_HOME, DIK_HOME},
    {SDL_SCANCODE_UP, DIK_UP},
    {SDL_SCANCODE_PAGEUP, DIK_PRIOR},
    {SDL_SCANCODE_LEFT, DIK_LEFT},
    {SDL_SCANCODE_RIGHT, DIK_RIGHT},
    {SDL_SCANCODE_END, DIK_END},
    {SDL_SCANCODE_DOWN, DIK_DOWN},
    {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
    {SDL_SCANCODE_INSERT, DIK_INSERT},
    {SDL_SCANCODE_DELETE, DIK_DELETE},
    {SDL_SCANCODE_LGUI, DIK_LWIN},
    {SDL_SCANCODE_RGUI, DIK_RWIN},
    {SDL_SCANCODE_APPLICATION, DIK_APPS},
    {SDL_SCANCODE_POWER, DIK_POWER},
    {SDL_SCANCODE_SLEEP, DIK_SLEEP},
    {SDL_SCANCODE_AC_SEARCH, DIK_WEBSEARCH},
    {SDL_SCANCODE_AC_BOOKMARKS, DIK_WEBFAVORITES},
    {SDL_SCANCODE_AC_REFRESH, DIK_WEBREFRESH},
    {SDL_SCANCODE_AC_STOP, DIK_WEBSTOP},
    {SDL_SCANCODE_AC_FORWARD, DIK_WEBFORWARD},
    {SDL_SCANCODE_AC_BACK, DIK_WEBBACK},
    {SDL_SCANCODE_COMPUTER, DIK_MYCOMPUTER},
    {SDL_SCANCODE_MAIL, DIK_MAIL},
    {SDL_SCANCODE_MEDIASELECT, DIK_MEDIASELECT},
};

// Turns the pair list into a table indexed by SDL's scan code, at compile time, so that the event
// watch finds a key with one read. Codes missing from the list keep 0, which callers take as "no
// PC key".
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> buildScanCodeTable()
{
    std::array<uint8_t, SDL_NUM_SCANCODES> table{};
    for (const ScanCodePair& p : SCAN_CODES)
        table[p.sdl] = p.pc;
    return table;
}

constexpr std::array<uint8_t, SDL_NUM_SCANCODES> SCAN_CODE_TABLE = buildScanCodeTable();

} // namespace

// Any int may be passed: values outside SDL's range give 0, the same answer as for a key without a
// PC code.
uint8_t scanCodeForSdl(int sdlScancode)
{
    if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) return 0;
    return SCAN_CODE_TABLE[static_cast<size_t>(sdlScancode)];
}

// The event watch holds a bare pointer to this object, so it must be removed before the object
// goes.
InputDevices::~InputDevices()
{
    stop();
}

bool InputDevices::start(std::string& error)
{
    if (bStarted) return true;
    // SDL reads its driver choice from the environment when it starts, so this has to come before
    // the first SDL call.
    applyHeadlessEnvironment();
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    {
        // The tables are sized and cleared before the watch is added: watchEvent indexes
        // `sdlKeyDown` without checking its size, and that vector is empty until here.
        std::lock_guard<std::mutex> lock(keyLock);
        sdlKeyDown.assign(SDL_NUM_SCANCODES, 0);
        std::fill(std::begin(keysHolding), std::end(keysHolding), 0);
        keyEvents.clear();
        keyEvents.reserve(KEYBOARD_EVENT_LIMIT);
        typingKey = 0;
        std::fill(std::begin(keyDropped), std::end(keyDropped), false);
    }
    SDL_AddEventWatch(&InputDevices::watchEvent, this);
    bStarted = true;
    return true;
}

void InputDevices::stop()
{
    if (!bStarted) return;
    // Controllers are closed while their subsystem still runs, and the watch is removed before the
    // event system is let go. SDL counts subsystem starts, so each one made here is matched by one
    // quit, the controllers' only if they were started.
    for (int slot = 0; slot < MAX_CONTROLLERS; ++slot)
        closeController(slot);
    refused.clear();
    if (bControllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    bControllers = false;
    SDL_DelEventWatch(&InputDevices::watchEvent, this);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    bStarted = false;
}

// Adds a press or release; the caller holds `keyLock`. With 1024 events waiting, a press is
// dropped and its key marked, and the mark later swallows the release, even if a read has emptied
// the record in between. So a reader never gets a release whose press was dropped for want of
// room. The release of a recorded press is still added to a full record, which can therefore pass
// the limit by a few entries.
void InputDevices::recordKey(uint8_t code, bool bDown)
{
    if (bDown && keyEvents.size() >= KEYBOARD_EVENT_LIMIT) {
        keyDropped[code] = true;
        return;
    }
    if (!bDown && keyDropped[code]) {
        keyDropped[code] = false;
        return;
    }
    keyEvents.push_back(KeyboardEvent{bDown ? KeyboardEvent::PRESS : KeyboardEvent::RELEASE, code, 0});
}

// Adds what the event typed as one CHARACTER entry per 16-bit unit, stopping when the record is
// full. A key whose press was dropped types nothing until it is released, so no character appears
// without its press. The caller holds `keyLock`.
void InputDevices::recordCharacters(const SDL_Event& event, uint8_t code)
{
    uint16_t typed[MAX_TYPED_UNITS];
    const int count = typedCharacters(event, typed);
    for (int i = 0; i < count && keyEvents.size() < KEYBOARD_EVENT_LIMIT && !keyDropped[code]; ++i)
        keyEvents.push_back(KeyboardEvent{KeyboardEvent::CHARACTER, code, typed[i]});
}

// SDL calls this as an event is queued, before the program polls it, with the pointer that start()
// registered. Keys pass through two levels: `sdlKeyDown` filters out repeats of one SDL key, and
// `keysHolding` counts the SDL keys that share a PC code. Only a count leaving or reaching zero is
// recorded as a press or release.
int InputDevices::watchEvent(void* self, SDL_Event* event)
{
    InputDevices* devices = static_cast<InputDevices*>(self);
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int sc = event->key.keysym.scancode;
        if (sc <= 0 || sc >= SDL_NUM_SCANCODES) break;
        const bool bDown = event->type == SDL_KEYDOWN;
        const uint8_t pc = SCAN_CODE_TABLE[static_cast<size_t>(sc)];
        std::lock_guard<std::mutex> lock(devices->keyLock);
        uint8_t& held = devices->sdlKeyDown[static_cast<size_t>(sc)];
        // A repeat, or a second release, changes no state; a repeat still types (a held Backspace
        // goes on taking characters back), and so does the text that follows it.
        if (held != (bDown ? 1 : 0) && pc != 0) {
            // Example with the two keys mapped to DIK_BACKSLASH: the first press takes the count
            // from 0 to 1 and records PRESS, the second makes it 2 silently. The first release
            // brings it to 1 silently, the last to 0 and records RELEASE.
            uint8_t& holding = devices->keysHolding[pc];
            if (bDown) {
                if (holding++ == 0) devices->recordKey(pc, true);
            } else if (holding > 0 && --holding == 0) {
                devices->recordKey(pc, false);
            }
        }
        // Updated for keys without a PC code too, and only after the comparison above, which needs
        // the previous state.
        held = bDown ? 1 : 0;
        if (bDown) {
            // A text event does not name its key, so the last key pressed is remembered for it. A
            // key without a PC code sets 0 here, and its text is then recorded with no known key.
            devices->typingKey = pc;
            devices->recordCharacters(*event, pc);
        } else if (devices->typingKey == pc && devices->keysHolding[pc] == 0) {
            // Only the key that typed last clears this: after A down, S down, A up, text still
            // belongs to S. It also stays while another SDL key holds the same PC code.
            devices->typingKey = 0;
        }
        break;
    }
    case SDL_TEXTINPUT: {
        std::lock_guard<std::mutex> lock(devices->keyLock);
        devices->recordCharacters(*event, devices->typingKey);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
        // The flag tells countButton which numbering the button follows: SDL's pad buttons here,
        // the device's own numbers in the joystick case below.
        devices->countButton(event->cbutton.which, true, event->cbutton.button);
        break;
    case SDL_JOYBUTTONDOWN:
        devices->countButton(event->jbutton.which, false, event->jbutton.button);
        break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
        // Only a flag is raised inside the callback; controllersChanged() hands it over once, and
        // opening or closing is left to the caller.
        devices->bChanged = true;
        break;
    default:
        break;
    }
    // SDL ignores the result of an event watch, so this does not keep the event from the queue.
    return 0;
}

// SDL reports no focused window when the keyboard belongs to another program. A headless run
// counts as focused whatever SDL says.
bool InputDevices::hasFocus() const
{
    return isHeadless() || SDL_GetKeyboardFocus() != nullptr;
}

bool InputDevices::readKeyboard(uint8_t state[KEY_CODES], std::vector<KeyboardEvent>* events)
{
    if (!bStarted) return false;
    // SDL is asked before `keyLock` is taken, so this read makes no SDL call while holding a lock
    // that watchEvent needs.
    const bool bFocus = hasFocus();
    uint8_t down[KEY_CODES];
    // States and events are taken under one lock, so both describe the same moment and no key
    // event can slip in between.
    std::lock_guard<std::mutex> lock(keyLock);
    for (int code = 0; code < KEY_CODES; ++code)
        down[code] = keysHolding[code] ? DOWN : 0;
    if (bFocus) {
        std::copy(down, down + KEY_CODES, state);
        // Swapped rather than copied, so that neither side allocates once both have grown.
        if (events) {
            // Emptied before the swap, so that `keyEvents` goes on with an empty vector and the
            // caller's old entries do not come back as new events.
            events->clear();
            events->swap(keyEvents);
        }
    }
    // Needed when there is no focus or no `events`, where nothing was swapped out. `keysHolding`
    // is kept, so a key still held shows as down at the next read although its press was
    // discarded.
    keyEvents.clear();
    return bFocus;
}

void hideSystemCursor()
{
    // Without SDL's video system there is no cursor to hide, and the call does nothing; it has to
    // be made again once video runs.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_DISABLE);
}

void warpMouse(Window* window, int x, int y)
{
    // The desktop has one pointer: a window in the background that moved it would move it under
    // the window the player works in (a second copy of the game on the same desktop among them),
    // and that one would take the move for the player's hand on the mouse.
    if (!window || !(SDL_GetWindowFlags(window->handle()) & SDL_WINDOW_INPUT_FOCUS)) return;
    // The position is relative to the window, and SDL queues a motion event for the move as it
    // would for a real one.
    SDL_WarpMouseInWindow(window->handle(), x, y);
}

} // namespace platform
