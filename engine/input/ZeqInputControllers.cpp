// The input service's controllers: opening the ones plugged in, letting go of the ones pulled out,
// and their state each update as codes beside the keyboard's.
#include "engine/core/system/Log.h"
#include "engine/input/ZeqInput.h"

#include <algorithm>
#include <cstring>

// Control reaches here from handleControllerChanges(), and each device goes through
// enumerateCallback() on its own, so one that cannot be opened does not keep the next from getting
// a slot.
void ZeqInput::enumerateControllers()
{
    for (const platform::InputDevices::Attached& device : dxInput->newControllers())
        enumerateCallback(device);
}

void ZeqInput::enumerateCallback(const platform::InputDevices::Attached& device)
{
    UString name = utf8ToWide(device.name);
    UString product = utf8ToWide(device.product);
    ZEQ_LOG(u"Enumerating joystick: %s (%s)", name.c_str(), product.c_str());

    // The lowest free slot wins: with 0 and 2 open, the new controller becomes joystick 1. When
    // all are open, slot ends at MAX_JOYSTICKS, which is no valid index, hence the return.
    int slot = 0;
    while (slot < MAX_JOYSTICKS && dxInput->isOpen(slot))
        ++slot;
    if (slot == MAX_JOYSTICKS) {
        ZEQ_LOG(u"Too many joysticks.");
        return;
    }

    bool bFailed = false;
    int32_t deadZone = deadZoneUnits();
    // One value serves both axes, so a value out of range logs both lines, and openController() is
    // then not called.
    if (deadZone < 0 || deadZone > platform::InputDevices::DEAD_ZONE_UNITS) {
        ZEQ_LOG(u"Error: Can't set deadzone X.");
        ZEQ_LOG(u"Error: Can't set deadzone Y.");
        bFailed = true;
    }
    std::string error;
    if (!bFailed && !dxInput->openController(slot, device.deviceId, error)) {
        UString text = utf8ToWide(error);
        ZEQ_LOG(u"Error: Can't open joystick: %s", text.c_str());
        bFailed = true;
    }
    if (bFailed) {
        ZEQ_LOG(u"Joystick initialization failed. Removing joystick...");
        return;
    }
    ZEQ_LOG(u"Using '%s' as joystick %d.", name.c_str(), slot);
    clearJoystick(slot);
    numJoysticks = std::max(numJoysticks, slot + 1);
}

// Leaves previousKeyState alone, so a code held until now still counts as down in the update
// before. Slot 1, for example, starts at 256 + 48 = 304.
void ZeqInput::clearJoystick(int slot)
{
    joystickState[slot] = platform::JoystickState{};
    previousJoystickState[slot] = platform::JoystickState{};
    const int base = INPUT_JOYSTICK_FIRST + INPUT_JOYSTICK_CODES * slot;
    std::memset(keyState + base, 0, INPUT_JOYSTICK_CODES);
    std::memset(pendingButtonPresses[slot], 0, JOYSTICK_BUTTONS);
}

void ZeqInput::handleControllerChanges()
{
    if (!dxInput->controllersChanged()) return;
    // Closing comes before opening, so that a new controller can take a slot freed in the same
    // update.
    for (int slot : dxInput->closeRemovedControllers()) {
        ZEQ_LOG(u"Joystick %d removed.", slot);
        // A pulled-out controller must not leave a direction or a button held.
        clearJoystick(slot);
    }
    enumerateControllers();
    // Counted afresh because enumerateCallback() can only raise it; with slots 0 and 2 open it
    // becomes 3.
    numJoysticks = 0;
    for (int slot = 0; slot < MAX_JOYSTICKS; ++slot) {
        if (dxInput->isOpen(slot)) numJoysticks = slot + 1;
    }
}

void ZeqInput::updateJoysticks()
{
    handleControllerChanges();
    dxInput->pollControllers();
    const int32_t deadZone = deadZoneUnits();
    for (int j = 0; j < numJoysticks; ++j) {
        // Must come before readController(), which writes the new state over this one.
        previousJoystickState[j] = joystickState[j];
        uint8_t* codes = keyState + INPUT_JOYSTICK_FIRST + INPUT_JOYSTICK_CODES * j;
        uint8_t presses[JOYSTICK_BUTTONS] = {};
        // An empty slot, or no focus: nothing of the controller is held.
        if (!dxInput->readController(j, deadZone, joystickState[j], presses)) {
            std::memset(codes, 0, INPUT_JOYSTICK_CODES);
            std::memset(pendingButtonPresses[j], 0, JOYSTICK_BUTTONS);
            continue;
        }
        const platform::JoystickState& s = joystickState[j];
        codes[INPUT_JOYSTICK_UP] = s.y < 0 ? DOWN : 0;
        codes[INPUT_JOYSTICK_DOWN] = s.y > 0 ? DOWN : 0;
        codes[INPUT_JOYSTICK_LEFT] = s.x < 0 ? DOWN : 0;
        codes[INPUT_JOYSTICK_RIGHT] = s.x > 0 ? DOWN : 0;
        // A button keeps its taps as a key does: each press down for one update, up in the next.
        const uint8_t* previous = previousKeyState + (codes - keyState);
        for (int b = 0; b < JOYSTICK_BUTTONS; ++b) {
            const int at = INPUT_JOYSTICK_BUTTON0 + b;
            // Added as int, so the sum cannot wrap before it is capped at 8.
            const int pending = std::min(pendingButtonPresses[j][b] + presses[b], int(PENDING_PRESS_LIMIT));
            // Three taps in one read from an up button play as down (2 left), up (2), down (1), up
            // (1), down (0). Only with nothing waiting does the live state show, so a button still
            // held then stays down.
            if (pending == 0) {
                codes[at] = s.buttons[b] & DOWN;
            } else if (isDown(previous, at)) {
                codes[at] = 0;
                pendingButtonPresses[j][b] = uint8_t(pending);
            } else {
                codes[at] = DOWN;
                pendingButtonPresses[j][b] = uint8_t(pending - 1);
            }
        }
    }
}
