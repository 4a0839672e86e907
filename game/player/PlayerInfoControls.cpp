// The local player's controls: the keys of the player's control set, the mouse buttons bound to
// the three buttons, and the fingers on a touch screen, read once a frame into the steering and
// the buttons that wait for the next send.
#include "game/player/PlayerInfo.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ScreenMapping.h"
#include "engine/input/TouchPoint.h"
#include "engine/input/ZeqInput.h"
#include "engine/net/NetRole.h"
#include "game/level/GameControllerView.h"
#include "game/shell/Global.h"

namespace
{

// The virtual screen without a graphics device.
constexpr int32_t FALLBACK_SCREEN_WIDTH = 800;
constexpr int32_t FALLBACK_SCREEN_HEIGHT = 600;
// The engine's screen scaling as it starts: fingers steer 50 pixels below the ship.
constexpr int32_t SCREEN_SCALING = 1;

// A key code the bindings may hold (0 is unbound; a damaged file may hold anything).
bool keyHeld(const ZeqInput& input, int32_t code)
{
    return code > 0 && code < ZeqInput::CODE_COUNT && input.isKeyDown(code);
}

bool mouseButtonHeld(const ZeqInput& input, int32_t button)
{
    return button >= 0 && button < ZeqInput::MOUSE_BUTTONS && input.mouseButtons[button] != 0;
}

// Virtual screen pixels (origin at the bottom left) to pixels about the screen centre.
V3 aboutCentre(const V3& at)
{
    ScreenMapping* screen = ScreenMapping::current();
    float w = static_cast<float>(screen ? screen->virtualScreenWidth() : FALLBACK_SCREEN_WIDTH);
    float h = static_cast<float>(screen ? screen->virtualScreenHeight() : FALLBACK_SCREEN_HEIGHT);
    return V3(at.x - w / 2.0f, at.y - h / 2.0f, 0.0f);
}

int32_t screenHeight()
{
    ScreenMapping* screen = ScreenMapping::current();
    return screen ? screen->virtualScreenHeight() : FALLBACK_SCREEN_HEIGHT;
}

} // namespace

PlayerInfo::KeyFeed PlayerInfo::keyFeed;

int32_t PlayerInfo::firstNewKey()
{
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (!input) return 0;
    for (int32_t code = 0; code < ZeqInput::CODE_COUNT; ++code) {
        if ((input->keyState[code] & 0x80) && !(input->previousKeyState[code] & 0x80)) return code;
    }
    return 0;
}

void PlayerInfo::readControls(double dt)
{
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    GameControllerView* gc = GameControllerView::current();
    if (!input || !global) return;
    const GameConfiguration& config = global->configuration;
    const bool bMouse = input->inputMode == INPUT_MODE_MOUSE;
    const bool bTouch = input->inputMode == INPUT_MODE_TOUCH;
    const float pixelScale = gc ? gc->pixelScale : 1.0f;
    if (bMouse) pointerPosition = aboutCentre(input->pointerPosition);
    if (gc && (gc->bMenuOverlayOpen || gc->bChatEntryOpen)) return;

    auto* role = THEROLE;
    const bool bSecondary = role && role->bSecondaryClient;
    const int32_t set = bSecondary ? 1 : 0;
    auto held = [&](int32_t action) { return keyHeld(*input, config.keys[action][set]); };
    const FedKeys fed = keyFeed ? keyFeed(*this) : FedKeys{};
    steerByKeyboard(dt, held(KEYACTION_LEFT) || fed.left, held(KEYACTION_RIGHT) || fed.right,
                    held(KEYACTION_UP) || fed.up, held(KEYACTION_DOWN) || fed.down, config.sensitivity, pixelScale);
    pendingFire = pendingFire || held(KEYACTION_FIRE) || fed.fire;
    pendingSatelliteFire = pendingSatelliteFire || held(KEYACTION_ALTFIRE);
    pendingMissile = pendingMissile || held(KEYACTION_MISSILE);

    if (!bSecondary) {
        updatePointerControl(input->isAnyPointerDown());
        notePointerActivity(input->pointerMotion, input->isAnyPointerDown());
        if (bTouch) {
            static const V3 noButtons[3];
            const V3* buttons = gc ? gc->touchButtons : noButtons;
            for (ChildIterator it(&input->pointerList); !it.bDone; it.next()) {
                auto* finger = it.get<TouchPoint>();
                V3 at = aboutCentre(finger->screenPosition);
                if (finger->usage == 0) {
                    // Classified where it first touched; an undecided finger is tried again.
                    finger->usage = classifyTouch(aboutCentre(finger->downScreenPosition), buttons, config.firingMethod,
                                                  input->countPointersWithUsage3());
                }
                applyTouch(finger->usage, finger->bPressed, at, finger->motion, config.controlMethod,
                           config.firingMethod, config.touchSensitivity, pixelScale);
            }
        }
        if (bPointerControl && !bPointerIdle && (bMouse || config.controlMethod == 0)) {
            steerTowards(pointerToWorld(pointerPosition, bMouse, SCREEN_SCALING, screenHeight(), pixelScale), bMouse,
                         dt, pixelScale);
        }
        if (bTouch) {
            pendingSatelliteFire = pendingSatelliteFire || pendingFire;
        } else if (bMouse) {
            pendingFire = pendingFire || mouseButtonHeld(*input, config.mouseButtonFire);
            pendingSatelliteFire = pendingSatelliteFire || mouseButtonHeld(*input, config.mouseButtonAltFire);
            pendingMissile = pendingMissile || mouseButtonHeld(*input, config.mouseButtonMissile);
        }
        if (pendingKey == 0) pendingKey = firstNewKey();
        if (pendingChar == 0) pendingChar = input->lastChar;
    }
    if (config.bSatelliteAutoFire) pendingSatelliteFire = pendingSatelliteFire || pendingFire;
}
