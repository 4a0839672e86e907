// The input service: start-up, the per-frame update of keyboard, mouse and pointer (the
// controllers' in ZeqInputControllers.cpp), the key repeat, the input modes and the operations on
// the pointer records.
#include "engine/input/ZeqInput.h"

#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/files/SettingsTable.h"
#include "engine/core/object/ChildIterator.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ScreenMapping.h"
#include "engine/input/TouchPoint.h"

#include <algorithm>
#include <cstring>

ZEQ_REGISTER_CLASS_NO_FACTORY(ZeqInput, ZeqInput);

namespace
{

const UChar SECTION[] = u"ZeqInput";
// The virtual screen when there is no graphics device to ask.
constexpr int32_t DEFAULT_SCREEN_WIDTH = 800;
constexpr int32_t DEFAULT_SCREEN_HEIGHT = 480;

MemoryIniFile& engineConfig()
{
    ZEQ_ASSERT(zeq != nullptr && zeq->pConfig != nullptr);
    return *zeq->pConfig;
}

platform::Window* engineWindow()
{
    return zeq ? zeq->hWindowHandle : nullptr;
}

ScreenMapping* graphics()
{
    return ScreenMapping::current();
}

int32_t screenWidth()
{
    return graphics() ? graphics()->virtualScreenWidth() : DEFAULT_SCREEN_WIDTH;
}

int32_t screenHeight()
{
    return graphics() ? graphics()->virtualScreenHeight() : DEFAULT_SCREEN_HEIGHT;
}

[[noreturn]] void inputCallFailed(const std::string& reason, const char* statement, const char* prettyFunction,
                                  const char* file, int line)
{
    zeqCallFailed(utf8ToWide(reason), statement, prettyFunction, file, line);
}

#define ZEQ_INPUT_CHECK(call, reason)                                                                                  \
    do {                                                                                                               \
        if (!(call)) inputCallFailed((reason), #call, __PRETTY_FUNCTION__, __FILE__, __LINE__);                        \
    } while (0)

} // namespace

ZeqInput::ZeqInput() : ZeqInput(engineConfig(), engineWindow()) {}

ZeqInput::ZeqInput(MemoryIniFile& config, platform::Window* mainWindow) : window(mainWindow)
{
    ZEQ_LOG(u"Starting...");
    // The text table writes the names of the input codes through the engine.
    if (zeq) zeq->pKeyNames = keyNames;

    readConfiguration(config);
    // Room for a frame's characters and a full record, so that no frame allocates.
    typedText.reserve(TYPED_LIMIT);
    typedKeys.reserve(TYPED_LIMIT);
    keyboardRecord.reserve(RECORD_LIMIT);

    dxInput = new platform::InputDevices();
    std::string error;
    ZEQ_INPUT_CHECK(dxInput->start(error), error);

    if (bTrackKeyboard) ZEQ_LOG(u"Grabbing keyboard.");

    if (bTrackJoystick) {
        std::string reason;
        if (dxInput->startControllers(reason)) {
            enumerateControllers();
        } else {
            UString text = utf8ToWide(reason);
            ZEQ_LOG(u"Error: Can't start the game controllers: %s", text.c_str());
        }
        if (numJoysticks == 0) ZEQ_LOG(u"Did not find any joysticks.");
    }

    ZEQ_LOG(u"Started.");
}

ZeqInput::~ZeqInput()
{
    delete dxInput;
    dxInput = nullptr;
    pointerList.deleteChildren();
    if (zeq && zeq->pKeyNames == keyNames) zeq->pKeyNames = nullptr;
}

void ZeqInput::readConfiguration(MemoryIniFile& config)
{
    // A dead zone beyond the stick's travel makes the device refuse the controller (which is
    // reported); anything beyond twice the travel or below zero is no dead zone at all. Repeats
    // faster than every 10 ms or slower than a few seconds are no use for menus.
    static const SettingRange INPUT_SETTINGS[] = {
        boolSetting(u"bTrackKeyboard", true),
        boolSetting(u"bTrackJoystick", true),
        realSetting(u"joystickDeadZone", 0.2, 0.0, 2.0),
        realSetting(u"repeatRate", 0.1, 0.01, 5.0),
        realSetting(u"repeatDelay", 0.25, 0.0, 5.0),
    };
    SettingsReader r(config, SECTION);
    bTrackKeyboard = r.readBool(SettingsReader::row(INPUT_SETTINGS, u"bTrackKeyboard"));
    bTrackJoystick = r.readBool(SettingsReader::row(INPUT_SETTINGS, u"bTrackJoystick"));
    joystickDeadZone = r.readReal(SettingsReader::row(INPUT_SETTINGS, u"joystickDeadZone"));
    repeatRate = r.readReal(SettingsReader::row(INPUT_SETTINGS, u"repeatRate"));
    repeatDelay = r.readReal(SettingsReader::row(INPUT_SETTINGS, u"repeatDelay"));
}

int32_t ZeqInput::currentFrame() const
{
    return zeq ? zeq->frameCount : 0;
}

int32_t ZeqInput::deadZoneUnits() const
{
    double units = joystickDeadZone * platform::InputDevices::DEAD_ZONE_UNITS;
    // Anything outside an int is as invalid as anything outside the axis' travel.
    if (!(units > -1.0e9 && units < 1.0e9)) return -1;
    return static_cast<int32_t>(units);
}

// ---------------------------------------------------------------------------------------------
// Keyboard

void ZeqInput::noteTypedCharacter(uint16_t code, uint8_t key)
{
    lastChar = code;
    if (typedText.size() >= TYPED_LIMIT) return;
    // A reader that emptied typedText on its own has emptied the keys beside it too.
    typedKeys.resize(typedText.size());
    typedText.push_back(char16_t(code));
    typedKeys.push_back(key);
}

UString ZeqInput::typedCharacters() const
{
    if (!typedText.empty()) return typedText;
    return lastChar != 0 ? UString(1, char16_t(lastChar)) : UString();
}

void ZeqInput::takeTypedKey(size_t index)
{
    if (index >= typedText.size() || typedKeys.size() != typedText.size() || typedKeys[index] == 0) return;
    const uint8_t code = typedKeys[index];
    keyState[code] &= uint8_t(~DOWN);
    // A key let go already has nothing more to hide.
    if (bPlayedDown[code]) bTakenByText[code] = true;
    updateModifiers();
}

void ZeqInput::clearTypedCharacters()
{
    lastChar = 0;
    typedText.clear();
    typedKeys.clear();
}

void ZeqInput::recordKeyboard(const std::vector<platform::KeyboardEvent>& events)
{
    using platform::KeyboardEvent;
    for (const KeyboardEvent& e : events) {
        switch (e.kind) {
        case KeyboardEvent::PRESS:
            if (waitingPresses[e.code] >= PENDING_PRESS_LIMIT || keyboardRecord.size() >= RECORD_LIMIT) {
                bPressDropped[e.code] = true;
                continue;
            }
            bPressDropped[e.code] = false;
            ++waitingPresses[e.code];
            break;
        case KeyboardEvent::RELEASE:
            if (bPressDropped[e.code]) {
                bPressDropped[e.code] = false;
                continue;
            }
            break;
        case KeyboardEvent::CHARACTER:
            if (keyboardRecord.size() >= RECORD_LIMIT) continue;
            // A press dropped for the key's backlog is no game key, but what it typed still goes to
            // a text line (nine Backspaces in one slow frame take nine characters back): it stays,
            // with no key for the line to take.
            if (bPressDropped[e.code]) {
                keyboardRecord.push_back(KeyboardEvent{KeyboardEvent::CHARACTER, 0, e.character});
                continue;
            }
            break;
        }
        keyboardRecord.push_back(e);
    }
}

void ZeqInput::playKeyboard(const uint8_t read[platform::InputDevices::KEY_CODES])
{
    using platform::KeyboardEvent;
    constexpr int KEYS = platform::InputDevices::KEY_CODES;
    bool bPressed[KEYS] = {};
    size_t played = 0;
    for (; played < keyboardRecord.size(); ++played) {
        const KeyboardEvent& e = keyboardRecord[played];
        if (e.kind == KeyboardEvent::PRESS) {
            // The press before it must be seen going up first; the rest keeps its place behind it.
            if (bPressed[e.code] || isDown(previousKeyState, e.code)) break;
            bPressed[e.code] = true;
            bPlayedDown[e.code] = true;
            --waitingPresses[e.code];
        } else if (e.kind == KeyboardEvent::RELEASE) {
            bPlayedDown[e.code] = false;
            bTakenByText[e.code] = false;
        } else {
            noteTypedCharacter(e.character, e.code);
        }
    }
    // A release behind the stop waits only for its own key's presses: a key let go while another
    // key's taps wait is shown up now, not after them. Everything else keeps its place.
    bool bPressWaits[KEYS] = {};
    size_t kept = played;
    for (size_t at = played; at < keyboardRecord.size(); ++at) {
        const KeyboardEvent& e = keyboardRecord[at];
        if (e.kind == KeyboardEvent::RELEASE && !bPressWaits[e.code]) {
            bPlayedDown[e.code] = false;
            bTakenByText[e.code] = false;
            continue;
        }
        if (e.kind == KeyboardEvent::PRESS) bPressWaits[e.code] = true;
        keyboardRecord[kept++] = e;
    }
    keyboardRecord.resize(kept);
    keyboardRecord.erase(keyboardRecord.begin(), keyboardRecord.begin() + std::ptrdiff_t(played));
    // With the record played out the keys are as the keyboard holds them now.
    if (keyboardRecord.empty()) {
        for (int code = 0; code < KEYS; ++code) {
            bPlayedDown[code] = isDown(read, code);
            if (!bPlayedDown[code]) bTakenByText[code] = false;
        }
    }
    for (int code = 0; code < KEYS; ++code)
        keyState[code] = (bPressed[code] || bPlayedDown[code]) && !bTakenByText[code] ? DOWN : 0;
}

void ZeqInput::releaseKeyboard()
{
    std::memset(keyState, 0, platform::InputDevices::KEY_CODES);
    keyboardRecord.clear();
    std::fill(std::begin(waitingPresses), std::end(waitingPresses), 0);
    std::fill(std::begin(bPressDropped), std::end(bPressDropped), false);
    std::fill(std::begin(bPlayedDown), std::end(bPlayedDown), false);
    std::fill(std::begin(bTakenByText), std::end(bTakenByText), false);
}

void ZeqInput::updateKeyboard()
{
    std::memcpy(previousKeyState, keyState, CODE_COUNT);
    uint8_t read[platform::InputDevices::KEY_CODES];
    std::memcpy(read, keyState, sizeof(read));
    // Without the focus (a failed read) the keyboard is not the game's: every key shown down is let
    // go in this update, and the events not played yet are dropped with the ones the read dropped.
    if (!dxInput->readKeyboard(read, &keyboardRead)) {
        releaseKeyboard();
        updateModifiers();
        return;
    }
    recordKeyboard(keyboardRead);
    playKeyboard(read);
    updateModifiers();
}

void ZeqInput::updateModifiers()
{
    bool shift = isDown(keyState, DIK_LSHIFT) || isDown(keyState, DIK_RSHIFT);
    bool ctrl = isDown(keyState, DIK_LCONTROL) || isDown(keyState, DIK_RCONTROL);
    bool alt = isDown(keyState, DIK_LMENU) || isDown(keyState, DIK_RMENU);
    if (ctrl && alt)
        modifierState = MODIFIERS_CTRL_ALT;
    else if (ctrl && shift)
        modifierState = MODIFIERS_CTRL_SHIFT;
    else if (ctrl)
        modifierState = MODIFIERS_CTRL;
    else if (alt && shift)
        modifierState = MODIFIERS_ALT_SHIFT;
    else if (alt)
        modifierState = MODIFIERS_ALT;
    else if (shift)
        modifierState = MODIFIERS_SHIFT;
    else
        modifierState = MODIFIERS_NONE;
}

// ---------------------------------------------------------------------------------------------
// The frame

void ZeqInput::update()
{
    // 1. Repeat timer, with the debug keys' time warp judged on the previous update's keys.
    if (repeatTimer <= 0.0) repeatTimer = repeatRate;
    double step = zeq ? zeq->timer.lastTime - zeq->timer.previousTime : 0.0;
    if (zeq && !zeq->bRelease) {
        if (isDown(keyState, DIK_F11))
            step *= 5.0;
        else if (isDown(keyState, DIK_F10))
            step /= 10.0;
    }
    repeatTimer -= step;

    // 2. Mouse buttons: a click that began and ended between two frames is down for one update.
    for (int b = 0; b < MOUSE_BUTTONS; ++b) {
        previousMouseButtons[b] = mouseButtons[b];
        switch (mouseButtonEvent[b]) {
        case 0:
            mouseButtons[b] = 0;
            break;
        case 1:
            mouseButtons[b] = 1;
            break;
        case 2:
            mouseButtons[b] = 1;
            mouseButtonEvent[b] = 0;
            break;
        default:
            break;
        }
    }

    // 3. Keyboard.
    if (bTrackKeyboard) updateKeyboard();

    // 4. Pointer records; released ones are deleted on the way.
    pointerList.tick(0.0, 0.0);

    // 5-7. Pointer position and motion.
    V3 old = pointerPosition;
    if (inputMode == INPUT_MODE_MOUSE) {
        V3 mapped = windowToScreen(V3(static_cast<float>(mouseX), static_cast<float>(mouseY), 0.0f));
        pointerPosition = V3(mapped.x, mapped.y, static_cast<float>(mouseWheel));
    } else if (inputMode == INPUT_MODE_TOUCH) {
        if (TouchPoint* first = getTouchPoint(0)) pointerPosition = first->screenPosition;
    }
    pointerMotion = V3(pointerPosition.x - old.x, pointerPosition.y - old.y, pointerPosition.z - old.z);
    const float width = static_cast<float>(screenWidth());
    const float height = static_cast<float>(screenHeight());
    pointerPosition.x = std::clamp(pointerPosition.x, 0.0f, width);
    pointerPosition.y = std::clamp(pointerPosition.y, 0.0f, height);

    // 8. Controllers.
    if (bTrackJoystick) updateJoysticks();
}

int32_t ZeqInput::getRepeatedKey()
{
    for (int32_t code = 0; code < CODE_COUNT; ++code) {
        if (isDown(keyState, code) && !isDown(previousKeyState, code)) {
            if (code == 0) break;
            repeatKey = code;
            repeatTimer = repeatDelay;
            return code;
        }
    }
    if (isDown(keyState, repeatKey) && repeatTimer <= 0.0) return repeatKey;
    return 0;
}

bool ZeqInput::wasKeyPressed(int32_t code) const
{
    return isDown(keyState, code) && !isDown(previousKeyState, code);
}

bool ZeqInput::wasKeyPressedWithModifiers(int32_t code, int32_t modifiers) const
{
    return wasKeyPressed(code) && modifierState == modifiers;
}

bool ZeqInput::isKeyDownWithModifiers(int32_t code, int32_t modifiers) const
{
    return isDown(keyState, code) && modifierState == modifiers;
}

bool ZeqInput::wasMouseButtonPressed(int32_t button) const
{
    if (button < 0 || button >= MOUSE_BUTTONS) return false;
    return mouseButtons[button] == 1 && previousMouseButtons[button] == 0;
}

bool ZeqInput::wasMouseButtonReleased(int32_t button) const
{
    if (button < 0 || button >= MOUSE_BUTTONS) return false;
    return mouseButtons[button] == 0 && previousMouseButtons[button] == 1;
}

void ZeqInput::onZEQmodeChange(int oldMode, int newMode)
{
    if (oldMode != MODE_OK || newMode != MODE_PAUSED) return;
    pointerList.deleteChildren();
    for (int b = 0; b < MOUSE_BUTTONS; ++b) {
        mouseButtons[b] = 0;
        previousMouseButtons[b] = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Pointer and modes

void ZeqInput::centerPointer()
{
    pointerPosition = V3(static_cast<float>(screenWidth() / 2), static_cast<float>(screenHeight() / 2), 0.0f);
    setInputMode(INPUT_MODE_TOUCH);
}

void ZeqInput::setInputMode(int32_t mode)
{
    if (mode == inputMode) return;
    ZEQ_LOG(u"Setting input mode to %d", mode);
    inputMode = mode;
    if (zeq && zeq->bRelease) platform::hideSystemCursor();
    setPointerPosition(pointerPosition);
    if (!zeq) return;
    ZEQ_LOG(u"Notifying %d objects.", zeq->masterList.countChildren());
    for (ChildIterator it(&zeq->masterList); !it.bDone; it.next())
        it.get<AllObjectsNode>()->object->onInputModeChange();
}

void ZeqInput::setPointerPosition(const V3& position)
{
    pointerPosition = position;
    pointerMotion = V3();
    if (inputMode != INPUT_MODE_MOUSE) return;
    V3 client = screenToWindow(position);
    // The cursor is there from now on, whether or not the system reports the move as a motion.
    mouseX = static_cast<int32_t>(client.x);
    mouseY = static_cast<int32_t>(client.y);
    platform::warpMouse(window, mouseX, mouseY);
}

V3 ZeqInput::windowToScreen(const V3& position) const
{
    if (ScreenMapping* g = graphics()) return g->windowToScreen(position);
    float x = std::clamp(position.x, 0.0f, static_cast<float>(DEFAULT_SCREEN_WIDTH));
    float y = std::clamp(static_cast<float>(DEFAULT_SCREEN_HEIGHT) - position.y, 0.0f,
                         static_cast<float>(DEFAULT_SCREEN_HEIGHT));
    return V3(x, y, position.z);
}

V3 ZeqInput::screenToWindow(const V3& position) const
{
    if (ScreenMapping* g = graphics()) return g->screenToWindow(position);
    // Without a graphics service the window is the virtual screen, y down.
    float tx = std::clamp(position.x / static_cast<float>(DEFAULT_SCREEN_WIDTH), 0.0f, 1.0f);
    float ty = std::clamp(position.y / static_cast<float>(DEFAULT_SCREEN_HEIGHT), 0.0f, 1.0f);
    float x = static_cast<float>(DEFAULT_SCREEN_WIDTH) * tx;
    float y = static_cast<float>(DEFAULT_SCREEN_HEIGHT) + static_cast<float>(-DEFAULT_SCREEN_HEIGHT) * ty;
    return V3(x, y, position.z);
}

void ZeqInput::onMouseMove(int32_t x, int32_t y)
{
    mouseX = x;
    mouseY = y;
}

void ZeqInput::onMouseButtonDown(int32_t button)
{
    if (button < 0 || button >= MOUSE_BUTTONS) return;
    mouseButtonEvent[button] = 1;
    mouseButtonFrame[button] = currentFrame();
}

void ZeqInput::onMouseButtonUp(int32_t button)
{
    if (button < 0 || button >= MOUSE_BUTTONS) return;
    mouseButtonEvent[button] = mouseButtonFrame[button] == currentFrame() ? 2 : 0;
}

void ZeqInput::onMouseWheel(int32_t delta)
{
    mouseWheel += delta;
}

// ---------------------------------------------------------------------------------------------
// Pointer records

TouchPoint* ZeqInput::addTouchPoint(const V3& rawPosition, int32_t touchId, int32_t frame, double now)
{
    TouchPoint* point = new TouchPoint();
    point->begin(rawPosition, touchId, frame, now);
    pointerList.addChild(point);
    return point;
}

TouchPoint* ZeqInput::findTouchPoint(int32_t touchId)
{
    for (ChildIterator it(&pointerList); !it.bDone; it.next()) {
        TouchPoint* point = it.get<TouchPoint>();
        if (point->touchId == touchId) return point;
    }
    return nullptr;
}

TouchPoint* ZeqInput::getTouchPoint(int32_t n)
{
    BasicLink* link = pointerList.firstChild;
    for (int32_t i = 0; link && i < n; ++i)
        link = link->next;
    return static_cast<TouchPoint*>(link);
}

bool ZeqInput::isPointerDown(int32_t n)
{
    TouchPoint* point = getTouchPoint(n);
    return point && point->bDown;
}

bool ZeqInput::isPointerUp(int32_t n)
{
    TouchPoint* point = getTouchPoint(n);
    return point && point->bUp;
}

bool ZeqInput::isPointerPressed(int32_t n)
{
    TouchPoint* point = getTouchPoint(n);
    return point && point->bPressed;
}

bool ZeqInput::isAnyPointerDown()
{
    for (ChildIterator it(&pointerList); !it.bDone; it.next()) {
        if (it.get<TouchPoint>()->bDown) return true;
    }
    return false;
}

ZeqBase* ZeqInput::getPointerTarget(int32_t)
{
    TouchPoint* first = getTouchPoint(0);
    return first ? first->claimant : nullptr;
}

int32_t ZeqInput::countPointersWithUsage3()
{
    int32_t count = 0;
    for (ChildIterator it(&pointerList); !it.bDone; it.next()) {
        if (it.get<TouchPoint>()->usage == 3) ++count;
    }
    return count;
}

void ZeqInput::synthesizeClick()
{
    V3 client = screenToWindow(pointerPosition);
    double now = zeq && zeq->pTimeKeeper ? zeq->pTimeKeeper->getTime() : 0.0;
    TouchPoint* point = addTouchPoint(V3(client.x, client.y, 0.0f), -1, currentFrame() + 1, now);
    point->upFrame = currentFrame() + 1;
}

double ZeqInput::frameDelta()
{
    if (!zeq) return 0.0;
    double delta = zeq->timer.lastTime - zeq->timer.previousTime;
    // In debug mode F11 runs time five times faster and F10 ten times slower.
    if (!zeq->bRelease && zeq->pZeqInput) {
        if (zeq->pZeqInput->isKeyDown(DIK_F11))
            delta *= 5.0;
        else if (zeq->pZeqInput->isKeyDown(DIK_F10))
            delta /= 10.0;
    }
    return delta;
}
