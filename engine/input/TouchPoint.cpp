// Pointer records: samples from the window hooks, the per-tick mapping to the screen, and the
// press-hold-release steps.
#include "engine/input/TouchPoint.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"

#include <cmath>

// Keeps one contact's samples and turns them into per-tick state. begin, moveTo and release only
// store raw positions, times and the frame each counts from. tick then maps the raw position to
// the screen, derives motion and velocity and moves the state on once those frames are reached,
// and onStateChange sets the flags that go with the state. begin has to come first, because a
// record without a downFrame stays in TOUCH_NEW.
int32_t TouchPoint::nextPointerId = 0;

namespace
{

int32_t currentFrame()
{
    return zeq ? zeq->frameCount : 0;
}

V3 toScreen(const V3& raw)
{
    if (zeq && zeq->pZeqInput) return zeq->pZeqInput->windowToScreen(raw);
    return raw;
}

V3 difference(const V3& a, const V3& b)
{
    return V3(a.x - b.x, a.y - b.y, a.z - b.z);
}

float length(const V3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

} // namespace

TouchPoint::TouchPoint() : pointerId(nextPointerId++) {}

TouchPoint::~TouchPoint() = default;

void TouchPoint::begin(const V3& position, int32_t id, int32_t frame, double now)
{
    rawPosition = position;
    previousRawPosition = position;
    downPosition = position;
    sampleTime = now;
    previousSampleTime = now;
    downFrame = frame;
    touchId = id;
}

void TouchPoint::moveTo(const V3& position, int32_t frame, double now)
{
    previousSampleTime = sampleTime;
    sampleTime = now;
    previousRawPosition = rawPosition;
    moveFrame = frame;
    rawPosition = position;
}

void TouchPoint::release(const V3& position, int32_t frame, double now)
{
    // The times move on here but previousRawPosition doesn't, so this sample has no matching
    // distance; tick computes no new velocity in the release frame.
    previousSampleTime = sampleTime;
    sampleTime = now;
    upFrame = frame;
    touchId = -1;
    rawPosition = position;
}

void TouchPoint::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);

    const int32_t frame = currentFrame();
    V3 before = screenPosition;
    V3 mapped = toScreen(rawPosition);
    screenPosition = V3(mapped.x, mapped.y, rawPosition.z);
    motion = difference(screenPosition, before);

    const double sampleStep = sampleTime - previousSampleTime;
    if (moveFrame == frame && upFrame != frame && sampleStep > 0.0) {
        V3 previous = toScreen(previousRawPosition);
        float step = static_cast<float>(sampleStep);
        V3 moved = difference(screenPosition, previous);
        // Going from x 100 to 103 in 0.02 s gives 150 units per second.
        velocity = V3(moved.x / step, moved.y / step, moved.z / step);
        if (length(velocity) < MIN_SPEED) velocity = V3();
    }
    if (frame > moveFrame + VELOCITY_FRAMES) velocity = V3();

    const bool bReleased = upFrame >= 0 && upFrame <= frame;
    switch (state) {
    case TOUCH_NEW:
        if (downFrame >= 0 && downFrame <= frame) gotoState(TOUCH_WENT_DOWN, 0.0);
        break;
    case TOUCH_WENT_DOWN:
        // A contact let go in the frame it began still shows bDown first and bUp a tick later.
        gotoState(bReleased ? TOUCH_RELEASED : TOUCH_HELD, 0.0);
        break;
    case TOUCH_HELD:
        // Tested before the release, so the last position counts too; once set it stays, even if
        // the contact returns to where it began.
        if (!bMovedFar && length(difference(rawPosition, downPosition)) > MOVED_FAR_PIXELS) bMovedFar = true;
        if (bReleased) gotoState(TOUCH_RELEASED, 0.0);
        break;
    case TOUCH_RELEASED:
        // The parent's walk that ticked this record deletes it as it moves on.
        bDead = true;
        break;
    default:
        break;
    }
}

void TouchPoint::onStateChange()
{
    bDown = false;
    bUp = false;
    bPressed = false;
    switch (state) {
    case TOUCH_WENT_DOWN:
        downScreenPosition = screenPosition;
        // tick measured this motion from wherever screenPosition stood before the press, so it is
        // no movement of the contact.
        motion = V3();
        bDown = true;
        bPressed = true;
        break;
    case TOUCH_HELD:
        bPressed = true;
        break;
    case TOUCH_RELEASED:
        bUp = true;
        if (!bMovedFar) bTapped = true;
        break;
    default:
        break;
    }
}
