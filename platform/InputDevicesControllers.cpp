// The game controllers on SDL2: found, opened and closed as they come and go, and read each update,
// mapped gamepads through their mapping and other joysticks through their own axes and buttons.
#include "platform/InputDevices.h"

#include "platform/Headless.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform
{

namespace
{

// Lies outside the values hatToPov gives for a direction, 0 to 31500, so a centred hat can't be
// mistaken for up, which is 0.
constexpr uint32_t POV_CENTRED = 0xFFFFFFFFu;
constexpr int32_t AXIS_MAX = 1000;

// Takes a long because lround returns one; readPad widens its trigger difference to long for the
// same reason.
int32_t clampAxis(long v)
{
    return static_cast<int32_t>(std::clamp<long>(v, -AXIS_MAX, AXIS_MAX));
}

// An SDL axis on the -1000 to 1000 scale, without a dead zone.
int32_t axisScale(int32_t raw)
{
    // Dividing by 32767 makes a full positive axis exactly 1000. The most negative raw value,
    // -32768, comes to -1000.03 and rounds to -1000. A raw 16384 gives 500.
    return clampAxis(std::lround(static_cast<double>(raw) * AXIS_MAX / 32767.0));
}

// A hat's direction bits as a POV direction.
uint32_t hatToPov(uint8_t hat)
{
    // Only the eight real directions match. Nothing held, or opposite directions held together
    // such as up with down, falls through to centred.
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return POV_CENTRED;
    }
}

// A resting stick leaves X and Y to the D-pad (or the first hat), so either steers.
void foldDirections(JoystickState& s, bool up, bool down, bool left, bool right)
{
    // The test for exactly 0 works because both readers fill x and y through scaleAxis, whose dead
    // zone turns a resting stick into 0. With both opposite directions held, left wins over right
    // and up over down.
    if (s.x == 0) s.x = left ? -AXIS_MAX : right ? AXIS_MAX : 0;
    if (s.y == 0) s.y = up ? -AXIS_MAX : down ? AXIS_MAX : 0;
}

// Gamepad buttons in the order the engine numbers them.
constexpr SDL_GameControllerButton PAD_BUTTONS[] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
};
// The triggers are axes to SDL, so they have no entry in the button tables. PAD_BUTTONS fills 0 to
// 9, the triggers take 10 and 11, and the extra buttons run from 12 to 18.
constexpr int PAD_LEFT_TRIGGER = 10;
constexpr int PAD_RIGHT_TRIGGER = 11;
constexpr SDL_GameControllerButton PAD_EXTRA_BUTTONS[] = {
    SDL_CONTROLLER_BUTTON_GUIDE,    SDL_CONTROLLER_BUTTON_MISC1,   SDL_CONTROLLER_BUTTON_PADDLE1,
    SDL_CONTROLLER_BUTTON_PADDLE2,  SDL_CONTROLLER_BUTTON_PADDLE3, SDL_CONTROLLER_BUTTON_PADDLE4,
    SDL_CONTROLLER_BUTTON_TOUCHPAD,
};
constexpr int PAD_FIRST_EXTRA = 12;

// The engine's number of a gamepad button; -1 for the D-pad, which steers.
int padButtonIndex(int sdlButton)
{
    // Gives the same numbers under which readPad stores the buttons, so press counts and button
    // states agree: the left shoulder is 4 and the first paddle 12 + 2 = 14. Changing a table's
    // order renumbers both. The triggers' 10 and 11 never come out of here.
    for (int i = 0; i < static_cast<int>(std::size(PAD_BUTTONS)); ++i)
        if (PAD_BUTTONS[i] == sdlButton) return i;
    for (int i = 0; i < static_cast<int>(std::size(PAD_EXTRA_BUTTONS)); ++i)
        if (PAD_EXTRA_BUTTONS[i] == sdlButton) return PAD_FIRST_EXTRA + i;
    return -1;
}

void readPad(SDL_GameController* pad, int32_t deadZone, JoystickState& s)
{
    // Clears what an earlier read left in the caller's state; the fields a pad has no source for,
    // rz and the sliders, keep their defaults.
    s = JoystickState{};
    s.x = InputDevices::scaleAxis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX), deadZone);
    s.y = InputDevices::scaleAxis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY), deadZone);
    s.rx = axisScale(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX));
    s.ry = axisScale(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    int32_t left = axisScale(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    int32_t right = axisScale(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    // Both triggers share one axis: left alone pulls it to 1000, right alone to -1000, and both
    // pressed equally cancel to 0.
    s.z = clampAxis(static_cast<long>(left) - right);
    for (int i = 0; i < static_cast<int>(std::size(PAD_BUTTONS)); ++i)
        s.buttons[i] = SDL_GameControllerGetButton(pad, PAD_BUTTONS[i]) ? InputDevices::DOWN : 0;
    // A trigger also counts as a button once past half its travel: a raw 16384 scales to 500 and
    // is still up, while 16400 scales to 501 and is down.
    s.buttons[PAD_LEFT_TRIGGER] = left > AXIS_MAX / 2 ? InputDevices::DOWN : 0;
    s.buttons[PAD_RIGHT_TRIGGER] = right > AXIS_MAX / 2 ? InputDevices::DOWN : 0;
    for (int i = 0; i < static_cast<int>(std::size(PAD_EXTRA_BUTTONS)); ++i)
        s.buttons[PAD_FIRST_EXTRA + i] =
            SDL_GameControllerGetButton(pad, PAD_EXTRA_BUTTONS[i]) ? InputDevices::DOWN : 0;

    bool up = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    bool down = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    bool leftDir = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    bool rightDir = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    // Rebuilds the D-pad as hat bits so that hatToPov serves pads and joysticks alike: up and
    // right together make SDL_HAT_RIGHTUP, which gives 4500.
    uint8_t hat = (up ? SDL_HAT_UP : 0) | (down ? SDL_HAT_DOWN : 0) | (leftDir ? SDL_HAT_LEFT : 0) |
                  (rightDir ? SDL_HAT_RIGHT : 0);
    s.pov[0] = hatToPov(hat);
    s.pov[1] = s.pov[2] = s.pov[3] = POV_CENTRED;
    foldDirections(s, up, down, leftDir, rightDir);
}

void readJoystick(SDL_Joystick* joystick, int32_t deadZone, JoystickState& s)
{
    s = JoystickState{};
    int axes = SDL_JoystickNumAxes(joystick);
    // An axis the joystick lacks reads as 0, so the fixed layout below works for a device with two
    // axes as well as for one with eight.
    auto axis = [&](int i) { return i < axes ? SDL_JoystickGetAxis(joystick, i) : 0; };
    s.x = InputDevices::scaleAxis(axis(0), deadZone);
    s.y = InputDevices::scaleAxis(axis(1), deadZone);
    s.z = axisScale(axis(2));
    s.rx = axisScale(axis(3));
    s.ry = axisScale(axis(4));
    s.rz = axisScale(axis(5));
    s.sliders[0] = axisScale(axis(6));
    s.sliders[1] = axisScale(axis(7));
    int hats = SDL_JoystickNumHats(joystick);
    for (int i = 0; i < 4; ++i)
        s.pov[i] = i < hats ? hatToPov(SDL_JoystickGetHat(joystick, i)) : POV_CENTRED;
    // Buttons past the 32nd are left out here, just as countButton ignores their presses.
    int buttons = std::min(SDL_JoystickNumButtons(joystick), 32);
    for (int i = 0; i < buttons; ++i)
        s.buttons[i] = SDL_JoystickGetButton(joystick, i) ? InputDevices::DOWN : 0;
    // The first hat plays the D-pad's part in steering; a joystick without hats passes no
    // direction, and its stick values stand as read.
    uint8_t hat = hats > 0 ? SDL_JoystickGetHat(joystick, 0) : 0;
    foldDirections(s, hat & SDL_HAT_UP, hat & SDL_HAT_DOWN, hat & SDL_HAT_LEFT, hat & SDL_HAT_RIGHT);
}

// The device index of an attached controller, or -1 when it has gone.
int deviceIndexOf(int32_t deviceId)
{
    // SDL's device indexes shift as controllers come and go while the instance id stays, so the
    // index is looked up afresh just before it is used and never stored.
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == deviceId) return i;
    }
    return -1;
}

// SDL returns null for a name it does not know, and a std::string must not be built from null.
std::string text(const char* s)
{
    return s ? s : "";
}

} // namespace

// Needs the event system running first. Once it has succeeded, later calls return true without
// starting the subsystem again, so SDL's count of its users rises by one only. After a failure it
// may be called again.
bool InputDevices::startControllers(std::string& error)
{
    if (!bStarted) {
        error = "the event system is not running";
        return false;
    }
    if (bControllers) return true;
    // A headless run counts as focused, and SDL would otherwise drop controller input while no
    // window has the keyboard.
    if (isHeadless()) SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        error = text(SDL_GetError());
        return false;
    }
    bControllers = true;
    return true;
}

// Copies what countButton needs to know about a slot into `watched`, under keyLock, so that
// countButton need not read `slots`. Starting from a fresh WatchedSlot also drops the old press
// counts, which would otherwise pass to the slot's next controller.
void InputDevices::watchSlot(int slot, const Slot& s)
{
    std::lock_guard<std::mutex> lock(keyLock);
    watched[slot] = WatchedSlot{};
    watched[slot].deviceId = s.deviceId;
    watched[slot].bPad = s.pad != nullptr;
}

void InputDevices::countButton(int32_t deviceId, bool bPadEvent, int button)
{
    // A mapped controller's event names SDL's button: the engine numbers it as the pad's state does.
    if (bPadEvent) button = padButtonIndex(button);
    // Drops the D-pad's -1 and joystick buttons beyond the 32 that are counted, before the number
    // is used as an array index.
    if (button < 0 || button >= 32) return;
    std::lock_guard<std::mutex> lock(keyLock);
    for (WatchedSlot& w : watched) {
        // A mapped controller's buttons are counted as the mapping numbers them, once.
        if (w.deviceId != deviceId || w.bPad != bPadEvent) continue;
        // Stops at 255, the most that a byte of readController's copy can hold, so a long wait
        // between reads can't wrap the count back to 0.
        if (w.presses[button] < 255) ++w.presses[button];
    }
}

// Only lists and opens nothing: a controller is reported on each call until openController puts it
// in a slot or refuses it.
std::vector<InputDevices::Attached> InputDevices::newControllers()
{
    std::vector<Attached> found;
    if (!bControllers) return found;
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        int32_t id = SDL_JoystickGetDeviceInstanceID(i);
        // SDL gives a negative id for an index that is no longer valid.
        if (id < 0) continue;
        bool bKnown = std::find(refused.begin(), refused.end(), id) != refused.end();
        for (const Slot& s : slots)
            bKnown = bKnown || s.deviceId == id;
        if (bKnown) continue;
        Attached a;
        a.deviceId = id;
        a.product = text(SDL_JoystickNameForIndex(i));
        a.bMapped = SDL_IsGameController(i) == SDL_TRUE;
        a.name = a.bMapped ? text(SDL_GameControllerNameForIndex(i)) : a.product;
        found.push_back(a);
    }
    return found;
}

bool InputDevices::openController(int slot, int32_t deviceId, std::string& error)
{
    // The range is tested before the array is read. A bad or taken slot is the caller's affair, so
    // the controller is not put among the refused and can still be opened in another slot.
    if (slot < 0 || slot >= MAX_CONTROLLERS || slots[slot].deviceId >= 0) {
        error = "no such free slot";
        return false;
    }
    int index = deviceIndexOf(deviceId);
    Slot s;
    if (index < 0) {
        error = "the controller has gone";
    } else if (SDL_IsGameController(index)) {
        s.pad = SDL_GameControllerOpen(index);
        // This joystick belongs to the pad and is closed with it. It is kept so that the
        // attachment checks can treat both kinds of controller alike.
        s.joystick = s.pad ? SDL_GameControllerGetJoystick(s.pad) : nullptr;
    } else {
        s.joystick = SDL_JoystickOpen(index);
    }
    if (!s.joystick) {
        if (error.empty()) error = text(SDL_GetError());
        if (s.pad) SDL_GameControllerClose(s.pad);
        // Keeps newControllers from offering the same failing controller at each call;
        // closeRemovedControllers forgets the id once the device has gone.
        refused.push_back(deviceId);
        return false;
    }
    // The id is set only after the opening has succeeded, because an id >= 0 is what marks a slot
    // as taken.
    s.deviceId = deviceId;
    slots[slot] = s;
    watchSlot(slot, s);
    return true;
}

// The slot number isn't checked, so the caller must pass one within MAX_CONTROLLERS. Closing an
// empty slot only resets it.
void InputDevices::closeController(int slot)
{
    Slot& s = slots[slot];
    // Exactly one handle is closed: a pad takes its joystick with it, and closing that as well
    // would release it twice.
    if (s.pad)
        SDL_GameControllerClose(s.pad);
    else if (s.joystick)
        SDL_JoystickClose(s.joystick);
    s = Slot{};
    if (bStarted) watchSlot(slot, s);
}

std::vector<int> InputDevices::closeRemovedControllers()
{
    std::vector<int> removed;
    for (int slot = 0; slot < MAX_CONTROLLERS; ++slot) {
        Slot& s = slots[slot];
        // The id is tested first, so SDL is not asked about an empty slot's joystick.
        if (s.deviceId < 0 || SDL_JoystickGetAttached(s.joystick)) continue;
        closeController(slot);
        removed.push_back(slot);
    }
    // A refused controller that has gone may come back as a new one.
    std::erase_if(refused, [](int32_t id) { return deviceIndexOf(id) < 0; });
    return removed;
}

bool InputDevices::isOpen(int slot) const
{
    return slot >= 0 && slot < MAX_CONTROLLERS && slots[slot].deviceId >= 0;
}

void InputDevices::pollControllers()
{
    // Refreshes the state that SDL's getters return, for plain joysticks too, so it belongs before
    // the frame's readController calls.
    if (bControllers) SDL_GameControllerUpdate();
}

// False leaves `out` and `presses` untouched, so the caller must not take them for a fresh
// reading. `presses` may be null, but the counts are used up all the same.
bool InputDevices::readController(int slot, int32_t deadZone, JoystickState& out, uint8_t presses[32])
{
    if (!isOpen(slot)) return false;
    uint8_t counted[32];
    {
        // The counts are taken and cleared in one locked step, so a press arriving from
        // countButton falls into this read or the next and is not lost between them. This comes
        // before the focus test, so presses made while another window had the focus are thrown
        // away and don't arrive in a burst on return.
        std::lock_guard<std::mutex> lock(keyLock);
        std::copy(std::begin(watched[slot].presses), std::end(watched[slot].presses), counted);
        std::fill(std::begin(watched[slot].presses), std::end(watched[slot].presses), 0);
    }
    if (!hasFocus()) return false;
    const Slot& s = slots[slot];
    if (!SDL_JoystickGetAttached(s.joystick)) return false;
    if (s.pad)
        readPad(s.pad, deadZone, out);
    else
        readJoystick(s.joystick, deadZone, out);
    if (presses) std::copy(counted, counted + 32, presses);
    return true;
}

// Cuts out the dead zone and stretches the rest back over the full range, so movement starts from
// 0 at the edge without a jump. With an edge of 200, a scaled 200 gives 0, 600 gives 400 * 1000 /
// 800 = 500, and 1000 stays 1000.
int32_t InputDevices::scaleAxis(int32_t raw, int32_t deadZone)
{
    int32_t v = axisScale(raw);
    // The dead zone is first held to 0..DEAD_ZONE_UNITS, then brought to the axis scale; the
    // 64-bit product keeps the multiplication from overflowing.
    int32_t edge = static_cast<int32_t>(static_cast<int64_t>(std::clamp(deadZone, 0, DEAD_ZONE_UNITS)) * AXIS_MAX /
                                        DEAD_ZONE_UNITS);
    int32_t magnitude = v < 0 ? -v : v;
    // A dead zone covering the whole axis gives 0 here, which also keeps the divisor below from
    // reaching 0.
    if (magnitude <= edge || edge >= AXIS_MAX) return 0;
    int32_t stretched = static_cast<int32_t>(
        std::lround(static_cast<double>(magnitude - edge) * AXIS_MAX / static_cast<double>(AXIS_MAX - edge)));
    return v < 0 ? -stretched : stretched;
}

} // namespace platform
