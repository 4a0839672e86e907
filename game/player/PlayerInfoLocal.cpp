// The local client's side of the record: steering by keys, mouse and fingers, the buttons
// gathered between network ticks, where the ship is drawn, and the ship's colours.
#include "game/player/PlayerInfo.h"

#include "engine/net/NetRole.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "game/frontend/gui/ShipAppearance.h"
#include "game/level/GameControllerView.h"
#include "game/session/ProfileManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// Turns the local player's input into localWantedPosition and the pending buttons, and separately
// works out where the ship is shown. Keys feed keyboardVelocity, which is integrated into the
// wanted position; a mouse sets that position outright, and a finger is either chased at limited
// speed or dragged. classifyTouch gives a touch a usage number that applyTouch acts on. The
// display code reads positionHistory one round trip in the past and derives displayVelocity and
// the tilts from it. For the ship's look, black wins over white and white over gold; the twelve
// words count only when none of the three is set.
PlayerInfo::ShipLook PlayerInfo::chooseShipLook(bool bBlack, bool bWhite, bool bGold, const uint32_t w[12])
{
    if (bBlack)
        return {{0xff000000u, 0xff800000u, 0, 0, 0, 0xffff0000u, 0xffffffffu, 0xff800000u, 0xff000000u}, {0, 0, 0}};
    if (bWhite)
        return {
            {0xffffffffu, 0xffffffffu, 0xff808080u, 0xff404040u, 0xff808080u, 0, 0xffffffffu, 0xff808080u, 0xffffffffu},
            {1, 2, 1}};
    if (bGold)
        return {{0xffd58218u, 0xfff9a11cu, 0, 0xffd58218u, 0, 0, 0xffffe479u, 0xffd58218u, 0xffffc979u}, {0, 1, 0}};
    const ShipAppearance::Look custom = ShipAppearance::buildLook(w);
    ShipLook look;
    std::copy(std::begin(custom.colours), std::end(custom.colours), look.colours);
    std::copy(std::begin(custom.paintJob), std::end(custom.paintJob), look.paintJob);
    return look;
}

float PlayerInfo::keyboardAcceleration(int32_t sensitivity)
{
    // Sensitivity 0 gives 2048, 2 gives 6144 and 4 gives 10240; the value is not clamped here.
    return 2048.0f + 8192.0f * static_cast<float>(sensitivity) / 4.0f;
}

void PlayerInfo::steerByKeyboard(double dt, bool left, bool right, bool up, bool down, int32_t sensitivity,
                                 float pixelScale)
{
    float change = keyboardAcceleration(sensitivity) * static_cast<float>(dt);
    if (left) keyboardVelocity.x -= change;
    if (right) keyboardVelocity.x += change;
    if (up) keyboardVelocity.y += change;
    if (down) keyboardVelocity.y -= change;
    // Drag takes back half of one key's change on every call, so a held key gains only half of
    // keyboardAcceleration. At sensitivity 2 and dt 0.05 the change is 307.2, and a ship at rest
    // ends the call at 153.6, before the speed cap. The max and min against 0 keep the drag from
    // pushing the speed through zero into the other direction.
    auto settle = [&](float& v) {
        float rest = change * 0.5f;
        v = v > 0.0f ? std::max(v - rest, 0.0f) : std::min(v + rest, 0.0f);
        v = std::clamp(v, -maxKeyboardSpeed, maxKeyboardSpeed);
    };
    settle(keyboardVelocity.x);
    settle(keyboardVelocity.y);
    // The scale enters only here: keyboardVelocity and its cap stay in unscaled units.
    localWantedPosition.x += keyboardVelocity.x * static_cast<float>(dt) * pixelScale;
    localWantedPosition.y += keyboardVelocity.y * static_cast<float>(dt) * pixelScale;
}

void PlayerInfo::updatePointerControl(bool bAnyPointerDown)
{
    float speed2 = keyboardVelocity.x * keyboardVelocity.x + keyboardVelocity.y * keyboardVelocity.y +
                   keyboardVelocity.z * keyboardVelocity.z;
    // The squared speed is compared with 1, so the last remnant of a fading key press does not
    // take control from the pointer.
    if (bPointerControl && speed2 > 1.0f)
        bPointerControl = false;
    else if (!bPointerControl && bAnyPointerDown)
        bPointerControl = true;
}

void PlayerInfo::startAtEntry(const V3& entry)
{
    localWantedPosition = entry;
    keyboardVelocity = V3();
    // The idle flag holds until notePointerActivity sees a press or enough travel, and the travel
    // is counted afresh for each entry.
    bPointerIdle = true;
    idlePointerTravel = 0.0f;
}

void PlayerInfo::notePointerActivity(const V3& motion, bool bPointerWentDown)
{
    if (!bPointerIdle) return;
    // Adds up the length of the path, not the distance from the start, so jitter back and forth
    // counts too.
    idlePointerTravel += std::sqrt(motion.x * motion.x + motion.y * motion.y);
    if (bPointerWentDown || idlePointerTravel > IDLE_POINTER_SLACK) bPointerIdle = false;
}

void PlayerInfo::steerTowards(const V3& target, bool bMouse, double dt, float pixelScale)
{
    if (bMouse) {
        localWantedPosition = target;
        return;
    }
    float dx = target.x - localWantedPosition.x;
    float dy = target.y - localWantedPosition.y;
    float distance = std::sqrt(dx * dx + dy * dy);
    float step = 1024.0f * static_cast<float>(dt) * pixelScale;
    // Landing exactly on the target avoids overshoot, and also covers a distance of 0, which would
    // otherwise be a divisor below. With dt 0.05 and scale 1 the step is 51.2. Unlike the mouse
    // branch, a finger leaves z alone.
    if (distance <= step) {
        localWantedPosition.x = target.x;
        localWantedPosition.y = target.y;
        return;
    }
    localWantedPosition.x += dx / distance * step;
    localWantedPosition.y += dy / distance * step;
}

int32_t PlayerInfo::classifyTouch(const V3& at, const V3 buttons[3], int32_t firingMethod, int32_t steeringFingers)
{
    auto near = [&](const V3& b) {
        float dx = at.x - b.x, dy = at.y - b.y;
        return dx * dx + dy * dy < 55.0f * 55.0f;
    };
    // The result is the usage applyTouch switches on: 1 menu key, 2 missile, 3 steering, 4 fire, 0
    // nothing. Buttons are tested before steering, so a finger that lands on one never steers;
    // where two buttons overlap, the missile button wins.
    if (near(buttons[1])) return 2;
    if (near(buttons[0])) return 1;
    // Firing methods 1 and 2 put a fire button left or right; 3 fires with a second finger.
    if ((firingMethod == 1 || firingMethod == 2) && near(buttons[2])) return 4;
    if (steeringFingers == 0) return 3;
    if (steeringFingers == 1 && firingMethod == 3) return 4;
    return 0;
}

void PlayerInfo::applyTouch(int32_t usage, bool bPressed, const V3& at, const V3& moved, int32_t controlMethod,
                            int32_t firingMethod, int32_t dragSensitivity, float pixelScale)
{
    static const float dragFactors[5] = {0.75f, 1.0f, 2.0f, 3.0f, 4.0f};
    switch (usage) {
    case 1:
        if (bPressed) pendingKey = 1; // the escape key: the in-game menu
        break;
    case 2:
        if (bPressed) pendingMissile = true;
        break;
    case 4:
        // Unlike the menu and missile cases this ignores bPressed, so a finger that stays down
        // keeps asking for fire.
        pendingFire = true;
        break;
    case 3: {
        pointerPosition = at;
        // Control method 1 drags the ship by the finger's movement, wherever the finger is;
        // otherwise only pointerPosition is stored here and the wanted position is left alone.
        if (controlMethod == 1) {
            float factor = dragFactors[std::clamp(dragSensitivity, 0, 4)] * pixelScale;
            localWantedPosition.x += moved.x * factor;
            localWantedPosition.y += moved.y * factor;
        }
        if (firingMethod == 0) pendingFire = true;
        break;
    }
    default:
        break;
    }
}

void PlayerInfo::notePendingInput(bool fire, bool satelliteFire, bool missile, int32_t key, int32_t character)
{
    pendingFire = pendingFire || fire;
    pendingSatelliteFire = pendingSatelliteFire || satelliteFire;
    pendingMissile = pendingMissile || missile;
    // The flags accumulate, but only one key and one character are held: the first stays and later
    // ones are dropped until the field is 0 again.
    if (pendingKey == 0) pendingKey = key;
    if (pendingChar == 0) pendingChar = character;
}

V3 PlayerInfo::pointerToWorld(const V3& pointer, bool bMouse, int32_t screenScaling, int32_t screenHeight,
                              float pixelScale)
{
    if (bMouse) {
        pointerOffset = 0;
    } else if (screenScaling == 1) {
        pointerOffset = 50;
    } else {
        // Lifts the point above the finger by 40 at the bottom edge, rising to 80 an eighth of the
        // screen higher. With a height of 800, y = -400 gives 40, -350 gives 60, and -300 or more
        // gives 80. The minimum height of 8 keeps the divisor from being zero.
        float h = static_cast<float>(std::max(screenHeight, 8));
        float c = std::clamp((pointer.y + h / 2.0f) / (h / 8.0f), 0.0f, 1.0f);
        pointerOffset = static_cast<int32_t>(40.0f + 40.0f * c);
    }
    return V3(pointer.x * pixelScale, (pointer.y + static_cast<float>(pointerOffset)) * pixelScale,
              pointer.z * pixelScale);
}

void PlayerInfo::updateDisplayPosition(double dt)
{
    auto* role = THEROLE;
    Node* server = role && role->isClient() ? role->firstNode() : nullptr;
    if (!server) return;
    updateDisplayPositionAt(ZeqNetwork::engineTime(), server->ping, dt);
}

void PlayerInfo::updateDisplayPositionAt(double now, double roundTrip, double dt)
{
    double t = now - roundTrip;
    V3 old = displayPosition;
    // Cleared before the early return, so an empty history reports no movement.
    displayVelocity = V3();
    while (!positionHistory.empty() && positionHistory.front().time < t - 1.0)
        positionHistory.pop_front();
    if (positionHistory.empty()) return;
    // Searches from the newest record for the first one not older than t; this relies on the
    // history being in time order. An index of 0 means t precedes the history and the oldest
    // position is held. An index equal to the size means t is past the newest record, and the
    // current wanted position stands in as the end point.
    size_t i = positionHistory.size();
    while (i > 0 && !(positionHistory[i - 1].time < t))
        --i;
    if (i == 0) {
        displayPosition = positionHistory.front().position;
    } else {
        const HistoryRecord& from = positionHistory[i - 1];
        HistoryRecord to = i < positionHistory.size() ? positionHistory[i] : HistoryRecord{now, localWantedPosition};
        double span = to.time - from.time;
        // With now 10.0 and a round trip of 0.1, t is 9.9; between records at 9.85 and 9.95 that
        // gives f = 0.5.
        float f = span > 0.0 ? static_cast<float>(std::clamp((t - from.time) / span, 0.0, 1.0)) : 1.0f;
        displayPosition = V3(from.position.x + (to.position.x - from.position.x) * f,
                             from.position.y + (to.position.y - from.position.y) * f,
                             from.position.z + (to.position.z - from.position.z) * f);
    }
    // This is the movement of one call, not a speed; only the tilt below divides it by dt.
    displayVelocity = V3(displayPosition.x - old.x, displayPosition.y - old.y, displayPosition.z - old.z);
    if (dt > 0.0) {
        auto tilt = [&](float v) {
            float speed = static_cast<float>(v / dt);
            // Maps speed to -1..1: standing still gives 0, half of maxKeyboardSpeed gives 0.5, and
            // anything beyond the maximum is held at the end.
            return std::clamp((speed + maxKeyboardSpeed) / (2.0f * maxKeyboardSpeed), 0.0f, 1.0f) * 2.0f - 1.0f;
        };
        tiltX = tilt(displayVelocity.x);
        tiltY = tilt(displayVelocity.y);
    }
}

PlayerInfo::ShipLook PlayerInfo::profileShipLook(const ProfileData& p)
{
    uint32_t words[SHIP_LOOK_WORDS];
    p.getShipLook(words);
    auto selected = [&](int32_t i) { return p.unlockableOn[i] != 0; };
    return chooseShipLook(selected(GameControllerView::UNLOCKABLESPACESHIP_BLACK),
                          selected(GameControllerView::UNLOCKABLESPACESHIP_WHITE),
                          selected(GameControllerView::UNLOCKABLESPACESHIP_GOLD), words);
}

void PlayerInfo::sendShipLookOnce()
{
    ProfileManager* profiles = currentProfiles();
    // Without a profile manager the flag stays unset, so a later call can still send the look.
    if (bShipLookSent || colourKey != 0 || !profiles) return;
    bShipLookSent = true;
    const ProfileData& p = profiles->getCurrentProfile();
    const ShipLook look = profileShipLook(p);
    setColours(look.colours);
    setPaintJob(look.paintJob[0], look.paintJob[1], look.paintJob[2]);
}
