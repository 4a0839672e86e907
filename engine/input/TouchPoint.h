// A pointer record: the mouse while its left button is in use, or one finger on a touch screen.
// The window hooks feed it raw window pixels; each tick turns them into a position on the virtual
// screen, a motion, a velocity and a small press-hold-release state machine whose flags the GUI
// and the game read. The records are the children of the input service's pointer list.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/V3.h"

#include <cstdint>

enum TouchPointState : int32_t {
    TOUCH_NEW = 0,
    TOUCH_WENT_DOWN = 1,
    TOUCH_HELD = 2,
    TOUCH_RELEASED = 3,
};

class TouchPoint : public ZeqBase
{
public:
    // Raw distance in window pixels beyond which a held contact is a drag, not a tap.
    static constexpr float MOVED_FAR_PIXELS = 20.0f;
    // Speeds below this (screen units per second) count as standing still.
    static constexpr float MIN_SPEED = 10.0f;
    // A contact without a move sample for longer than this many frames has no velocity.
    static constexpr int32_t VELOCITY_FRAMES = 10;

    TouchPoint();
    ~TouchPoint() override;

    // Maps the raw position to the screen, measures motion and velocity, and takes at most one
    // step of the state machine; a released record marks itself dead for its parent to delete.
    void tick(double time, double dt) override;
    void onStateChange() override;

    // The first sample: the contact went down at `position` and counts as down from `frame` on.
    void begin(const V3& position, int32_t id, int32_t frame, double now);
    // A move sample seen from `frame` on.
    void moveTo(const V3& position, int32_t frame, double now);
    // The contact let go at `position`; it counts as released from `frame` on.
    void release(const V3& position, int32_t frame, double now);

    int32_t pointerId;
    V3 downPosition;
    V3 rawPosition;
    V3 previousRawPosition;
    V3 downScreenPosition;
    V3 screenPosition;
    V3 motion;
    V3 velocity;
    double sampleTime = 0.0;
    double previousSampleTime = 0.0;
    // The object that has claimed this record; written by the game's GUI.
    ZeqBase* claimant = nullptr;
    // What the game uses the record for; 3 is counted by the input service.
    int32_t usage = 0;
    // The system's contact id: 0 for the mouse, -1 once released.
    int32_t touchId = -1;
    int32_t downFrame = -1;
    int32_t upFrame = -1;
    int32_t moveFrame = -1;
    bool bDown = false;
    bool bUp = false;
    bool bPressed = false;
    bool bTapped = false;
    bool bMovedFar = false;

    // The serial number the next record takes.
    static int32_t nextPointerId;
};
