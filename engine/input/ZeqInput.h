// The engine's input service: once per frame it plays the keyboard's record of presses, releases
// and typed characters onward and reads up to four game controllers, with the taps of their
// buttons, into one state byte per input code, works out the modifier keys and the key repeat, turns the mouse
// position, buttons and wheel that the window hooks report into one pointer on the virtual screen, and keeps the
// pointer records of mouse and touch contacts and the characters typed in the frame. It also holds the display name of
// every input code, which the text table writes.
#pragma once

#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/UString.h"
#include "engine/core/text/V3.h"
#include "platform/InputDevices.h"
#include "platform/KeyCodes.h"

#include <cstdint>
#include <vector>

class MemoryIniFile;
class TouchPoint;

namespace platform
{
class Window;
}

// Input codes: 0 none (never down), 1-255 the keyboard's scan codes (KeyCodes.h), four joysticks
// of 48 codes from 256 (up, down, left, right, twelve unused codes, then buttons 0-31), and the
// mouse's four directions and four buttons at 448-455, which are only named.
enum InputCode : int32_t {
    INPUT_NONE = 0,
    INPUT_JOYSTICK_FIRST = 256,
    INPUT_JOYSTICK_CODES = 48,
    INPUT_JOYSTICK_UP = 0,
    INPUT_JOYSTICK_DOWN = 1,
    INPUT_JOYSTICK_LEFT = 2,
    INPUT_JOYSTICK_RIGHT = 3,
    INPUT_JOYSTICK_BUTTON0 = 16,
    INPUT_MOUSE_FIRST = 448,
};

enum KeyModifierState : int32_t {
    MODIFIERS_NONE = 0,
    MODIFIERS_SHIFT = 1,
    MODIFIERS_CTRL = 2,
    MODIFIERS_ALT = 3,
    MODIFIERS_CTRL_ALT = 4, // Shift may be down as well
    MODIFIERS_CTRL_SHIFT = 5,
    MODIFIERS_ALT_SHIFT = 6,
};

enum InputMode : int32_t {
    INPUT_MODE_NONE = 0, // before the first choice
    INPUT_MODE_MOUSE = 1,
    INPUT_MODE_TOUCH = 2,
};

class ZeqInput
{
    ZEQ_DECLARE_ROOT_CLASS(ZeqInput);

public:
    static constexpr int CODE_COUNT = 456;
    static constexpr int MAX_JOYSTICKS = platform::InputDevices::MAX_CONTROLLERS;
    static constexpr int MOUSE_BUTTONS = 4;
    static constexpr int JOYSTICK_BUTTONS = 32;

    // Reads its settings from the engine's settings document (zeq->pConfig) and works on the
    // engine's main window. Fatal when the system cannot deliver input events.
    ZeqInput();
    ZeqInput(MemoryIniFile& config, platform::Window* window);
    virtual ~ZeqInput();
    ZeqInput(const ZeqInput&) = delete;
    ZeqInput& operator=(const ZeqInput&) = delete;

    // Going from running to paused drops every pointer record and lets go of the mouse buttons.
    virtual void onZEQmodeChange(int oldMode, int newMode);

    // The pointer to the middle of the virtual screen, in touch mode.
    void centerPointer();
    // Once per frame, right after the frame is counted.
    void update();

    // The code that went down in this update (the first one), else the held key once its repeat
    // time has come, else 0.
    int32_t getRepeatedKey();
    bool isKeyDown(int32_t code) const { return (keyState[code] & 0x80) != 0; }
    // The engine's frame delta as contexts see it: in debug mode F11 speeds time up and F10 slows
    // it down. 0 while there is no engine.
    static double frameDelta();
    bool wasKeyPressed(int32_t code) const;
    bool wasKeyPressedWithModifiers(int32_t code, int32_t modifiers) const;
    bool isKeyDownWithModifiers(int32_t code, int32_t modifiers) const;
    bool wasMouseButtonPressed(int32_t button) const;
    bool wasMouseButtonReleased(int32_t button) const;

    // Switches between mouse and touch and tells every object.
    void setInputMode(int32_t mode);
    // Puts the pointer there (no motion); in mouse mode the system cursor follows.
    void setPointerPosition(const V3& position);

    // What the window hooks report: raw window pixels, buttons 0-3, wheel units of 120 a notch.
    void onMouseMove(int32_t x, int32_t y);
    void onMouseButtonDown(int32_t button);
    void onMouseButtonUp(int32_t button);
    void onMouseWheel(int32_t delta);

    // Pointer records.
    TouchPoint* findTouchPoint(int32_t touchId);
    TouchPoint* getTouchPoint(int32_t n);
    bool isPointerDown(int32_t n);
    bool isPointerUp(int32_t n);
    bool isPointerPressed(int32_t n);
    bool isAnyPointerDown();
    ZeqBase* getPointerTarget(int32_t unused);
    int32_t countPointersWithUsage3();
    // A record that taps at the pointer: down in the next frame, up in the one after.
    void synthesizeClick();
    // A new record that went down at the raw position in the given frame, as the last child of
    // pointerList.
    TouchPoint* addTouchPoint(const V3& rawPosition, int32_t touchId, int32_t frame, double now);

    // Window pixels (y down) to the virtual screen (y up, clamped), as the graphics device maps
    // them; without a device the window counts as the virtual screen itself.
    V3 windowToScreen(const V3& position) const;
    // The way back, keeping fractions.
    V3 screenToWindow(const V3& position) const;

    UString keyNames[CODE_COUNT];
    int32_t inputMode = INPUT_MODE_NONE;
    int32_t modifierState = MODIFIERS_NONE;
    // The characters typed in this frame: the last one, all of them in order (at most TYPED_LIMIT)
    // and beside each the key whose press typed it (0 where no key did). A slow frame can hold
    // several. They come from the keyboard's record in step with its keys, or from the hook.
    uint16_t lastChar = 0;
    UString typedText;
    std::vector<uint8_t> typedKeys;
    static constexpr size_t TYPED_LIMIT = 64;
    void noteTypedCharacter(uint16_t code, uint8_t key = 0);
    // What was typed in this frame: typedText, or lastChar alone where only it was set.
    UString typedCharacters() const;
    // A text line (the chat line, the name entry, an edit box) took the index-th of
    // typedCharacters(): the key that typed it is the line's, shown up from now on until it is let
    // go, so that no reader takes it for a game key, in this frame or after the line has closed.
    void takeTypedKey(size_t index);
    // Forgets this frame's characters; the engine calls it as the frame ends.
    void clearTypedCharacters();
    // The pointer records, oldest first; the first is "the" pointer.
    ZeqBase pointerList;
    V3 pointerPosition;
    V3 pointerMotion;
    bool bTrackKeyboard = true;
    // The keys as this update shows them (0x80 down) and as the update before showed them. No
    // press between two updates is lost, and none changes its place: each update plays the
    // keyboard's record onward in the order it happened, up to a press of a key whose press before
    // it is still shown (pressed in this update, or shown down in the one before); that press, and
    // everything behind it, waits for the next update, except the releases of keys with no press
    // waiting before them: a key let go is shown up at once, whatever other keys' taps still wait.
    // A key that went down in this update is down
    // in it even when it is up again already, so that every reader of keyState, whether it asks
    // for the key held or for the key gone down or up, sees it down for one update and up in the
    // next; a key tapped several times between two updates is shown down, up, down... once for
    // each press. A typed character comes in the update that plays the press that typed it.
    uint8_t keyState[CODE_COUNT] = {};
    uint8_t previousKeyState[CODE_COUNT] = {};
    // Presses of one key waiting in the record at most; more are dropped with their releases, so a
    // key hammered between two frames is not played for long. Their characters stay for a text line.
    static constexpr uint8_t PENDING_PRESS_LIMIT = 8;
    double repeatRate = 0.1;
    double repeatDelay = 0.25;
    double repeatTimer = 0.0;
    int32_t repeatKey = 0;
    bool bTrackJoystick = true;
    // Controller slots up to the last one in use (a slot below it may be empty after an unplug).
    int32_t numJoysticks = 0;
    double joystickDeadZone = 0.2;
    platform::JoystickState joystickState[MAX_JOYSTICKS];
    platform::JoystickState previousJoystickState[MAX_JOYSTICKS];
    // Each controller button's presses not shown yet (at most PENDING_PRESS_LIMIT).
    uint8_t pendingButtonPresses[MAX_JOYSTICKS][JOYSTICK_BUTTONS] = {};
    uint8_t mouseButtons[MOUSE_BUTTONS] = {};
    uint8_t previousMouseButtons[MOUSE_BUTTONS] = {};
    // 0 up, 1 down, 2 pressed and released again before a frame saw it.
    int32_t mouseButtonEvent[MOUSE_BUTTONS] = {};
    int32_t mouseButtonFrame[MOUSE_BUTTONS] = {-1, -1, -1, -1};
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    int32_t mouseWheel = 0;
    // The keyboard and the controllers; owned.
    platform::InputDevices* dxInput = nullptr;

private:
    // A code's state byte while it is held, and whether a state holds the code.
    static constexpr uint8_t DOWN = 0x80;
    static bool isDown(const uint8_t* state, int code) { return (state[code] & DOWN) != 0; }
    void readConfiguration(MemoryIniFile& config);
    // Opens every attached controller not yet in use into a free slot.
    void enumerateControllers();
    void enumerateCallback(const platform::InputDevices::Attached& device);
    // Plugged-in controllers take a free slot, pulled-out ones give theirs up.
    void handleControllerChanges();
    void clearJoystick(int slot);
    void updateJoysticks();
    void updateKeyboard();
    // Every key up, the record and what it kept about the keys forgotten.
    void releaseKeyboard();
    // Appends what the keyboard did since the last read to the record, within the limits.
    void recordKeyboard(const std::vector<platform::KeyboardEvent>& events);
    // Plays the record onward as far as this update may show it.
    void playKeyboard(const uint8_t read[platform::InputDevices::KEY_CODES]);
    void updateModifiers();
    int32_t currentFrame() const;
    int32_t deadZoneUnits() const;

    platform::Window* window = nullptr;

    // The keyboard's events not played yet, oldest first (at most RECORD_LIMIT), and the buffer
    // each read fills; each key's presses waiting among them; the keys whose press was dropped
    // from the record (their release and characters go too); each key as the events played so far
    // leave it; and the keys a text line took, until they are let go.
    static constexpr size_t RECORD_LIMIT = platform::InputDevices::KEYBOARD_EVENT_LIMIT;
    std::vector<platform::KeyboardEvent> keyboardRecord;
    std::vector<platform::KeyboardEvent> keyboardRead;
    uint8_t waitingPresses[platform::InputDevices::KEY_CODES] = {};
    bool bPressDropped[platform::InputDevices::KEY_CODES] = {};
    bool bPlayedDown[platform::InputDevices::KEY_CODES] = {};
    bool bTakenByText[platform::InputDevices::KEY_CODES] = {};
};
