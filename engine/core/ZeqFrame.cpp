// One engine frame and the engine modes: the frame keeps the engine running, paused (no focus) or
// frozen (device lost), and in running mode ticks, draws, measures, presents and paces.
#include "engine/core/Zeq.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/Log.h"
#include "platform/Clock.h"

// Runs one engine frame per call and moves the engine between its modes. A frame first settles the
// mode from the window's focus, and a mode change made there ends the call, so the new mode takes
// effect in the next one. Otherwise the counters are cleared, a ticking frame is timed and its
// rates and ring entry stored, and a pending presentation change is handled last.
void Zeq::resetFrameCounters()
{
    renderablesVisited = 0;
    renderablesDrawn = 0;
    verticesDrawn = 0;
    texturesUsed = 0;
    texelsUsed = 0;
    collisionTests = 0;
    vertexBufferWrites = 0;
    visualUpdates = 0;
    inverseTransforms = 0;
}

double Zeq::engineTime() const
{
    return 0.0;
}

double Zeq::getFrameDelta() const
{
    return 0.0;
}

void Zeq::frame(Context* root)
{
    switch (zeqMode) {
    case MODE_FROZEN:
        if (!bFocus) {
            platform::sleepMilliseconds(100);
            return;
        }
        changeZEQmode(MODE_PAUSED);
        return;
    case MODE_PAUSED:
        if (bFocus) {
            changeZEQmode(MODE_OK);
            return;
        }
        // The sleeping frame does not return: it still clears the counters and reaches the
        // presentation check below.
        if (!bTickWhilePaused) platform::sleepMilliseconds(500);
        break;
    default:
        if (!bFocus) {
            changeZEQmode(MODE_PAUSED);
            return;
        }
        break;
    }

    bool bTicking = zeqMode == MODE_OK || (zeqMode == MODE_PAUSED && bTickWhilePaused);
    resetFrameCounters();
    if (bTicking) {
        // Raised before the ring index is taken, so the first frame fills slot 1 and frame 513
        // fills it again.
        ++frameCount;
        frameStartTime = engineTime();
        tickStartTime = engineTime();
        if (lastFrameTime == 0.0) lastFrameTime = tickStartTime;
        tickEndTime = engineTime();
        consoleEndTime = engineTime();
    }
    if (bTicking) {
        double t = engineTime();
        renderEndTime = t;
        double workTime = t - tickStartTime;
        double interval = t - lastFrameTime;
        lastFrameTime = t;
        totalFrameWorkTime += workTime;
        // A floor of 10 microseconds keeps the divisions below away from zero and caps both rates
        // at 100000; the total above has already taken the unrounded time.
        if (workTime < 0.00001) workTime = 0.00001;
        if (interval < 0.00001) interval = 0.00001;
        fps = 1.0 / interval;
        unpacedFps = 1.0 / workTime;
        int ring = frameCount % FRAME_RING;
        frameWorkRing[ring] = static_cast<int>(workTime * 1000.0);
        sceneEndTime = engineTime();
    }
    if (bTicking) {
        presentEndTime = engineTime();
        timerWaitEndTime = engineTime();
    }
    if (bPresentationChangePending) {
        ZEQ_ASSERT(zeqMode == MODE_OK);
        changeZEQmode(MODE_FROZEN);
        bPresentationChangePending = false;
    }
}

void Zeq::changeZEQmode(int target)
{
    ZEQ_LOG(u"Change request from %d to %d (t=%.3lf).", zeqMode, target, engineTime());
    if (bShuttingDown) {
        ZEQ_LOG(u"Shutdown in progress -- ignoring.");
        return;
    }
    // Going from 3 to 1 passes through 2, and an equal target changes nothing.
    while (zeqMode != target) {
        int oldMode = zeqMode;
        int newMode = target > zeqMode ? zeqMode + 1 : zeqMode - 1;
        zeqMode = newMode;
        ZEQ_LOG(u"Changing mode from %d to %d.", oldMode, newMode);
        ZEQ_LOG(u"Notifying %d objects.", 0);
    }
    ZEQ_LOG(u"Mode change complete.");
}
