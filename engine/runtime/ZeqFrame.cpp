// One engine frame and the engine modes: the frame keeps the engine running, paused (no focus) or
// frozen (device lost), and in running mode ticks, draws, measures, presents and paces.
#include "engine/runtime/Zeq.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/core/text/TimeStamp.h"
#include "engine/input/PointerDispatcher.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/media/audio/ZeqAudio.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/images/Texture.h"
#include "engine/runtime/Console.h"
#include "platform/AudioLibrary.h"

namespace
{
// The frame's waits go through the engine's clock, the same one its times are read from.
void sleepOnClock(TimeKeeper* keeper, int64_t milliseconds)
{
    TimeSource& source = keeper ? keeper->source : TimeSource::system();
    source.sleepMilliseconds(milliseconds);
}
} // namespace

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
    return pTimeKeeper ? pTimeKeeper->getTime() : 0.0;
}

int32_t Zeq::testDevice() const
{
    if (!pZeqGraphics || !pZeqGraphics->dxDevice) return GFX_OK;
    return pZeqGraphics->dxDevice->testCooperativeLevel();
}

void Zeq::tickFrame(Context* root)
{
    ++frameCount;
    if (pZeqInput) pZeqInput->update();
    if (pZeqAudio) BASS_Update(100);
    frameStartTime = engineTime();
    tickStartTime = engineTime();
    if (lastFrameTime == 0.0) lastFrameTime = tickStartTime;
    if (root) {
        root->tickEntry(0.0, 0.0);
        if (pPointerDispatcher) pPointerDispatcher->update(root);
    }
    tickEndTime = engineTime();
    if (pConsole) pConsole->tickEntry(0.0, 0.0);
    consoleEndTime = engineTime();
}

void Zeq::recordFrameTimes()
{
    double t = engineTime();
    renderEndTime = t;
    double workTime = t - tickStartTime;
    totalFrameWorkTime += workTime;
    if (workTime < 0.00001) workTime = 0.00001;
    unpacedFps = 1.0 / workTime;
    int ring = frameCount % FRAME_RING;
    frameWorkRing[ring] = static_cast<int>(workTime * 1000.0);
    textureBytesRing[ring] = static_cast<int>(Texture::residentBytes);
    memoryImageBytesRing[ring] = static_cast<int>(MemoryImageFile::residentBytes);
    soundBytesRing[ring] = Sound::sampleMemoryBytes;
    soundStreamBytesRing[ring] = SoundStream::streamMemoryBytes;
}

// The rate is measured where the frame timer lets frames go, from one frame's release to the
// next: that is the pace the timer holds. Measured anywhere inside the frame, it would move with
// each frame's own work, and a quick frame after a slow one would read above the maximum.
void Zeq::recordFrameRate()
{
    double interval = timerWaitEndTime - lastFrameTime;
    lastFrameTime = timerWaitEndTime;
    if (interval < 0.00001) interval = 0.00001;
    fps = 1.0 / interval;
}

// F9 saves what the frame shows: a TGA (with its coverage) while the right Shift key is
// held, else a BMP.
void Zeq::saveScreenshotOnKey(Context* root)
{
    if (screenshotKeyPressed()) {
        const UChar* extension = pZeqInput->isKeyDown(DIK_RSHIFT) ? u"tga" : u"bmp";
        UString when = formatTimeStamp(currentUtcTime());
        UString name = formatString(u"%s%s %s %.3lf.%s", getUserDataFolder().c_str(), getGameName().c_str(),
                                    when.c_str(), engineTime(), extension);
        pZeqGraphics->saveScreenshot(root, name);
    }
}

bool Zeq::screenshotKeyPressed() const
{
    return pZeqInput && pZeqGraphics && pZeqInput->wasKeyPressed(DIK_F9);
}

void Zeq::drawFrame(Context* root)
{
    GfxDevice* device = pZeqGraphics ? pZeqGraphics->dxDevice : nullptr;
    bool bTicking = zeqMode == MODE_OK || (zeqMode == MODE_PAUSED && bTickWhilePaused);
    resetFrameCounters();
    if (bTicking) tickFrame(root);
    // In headless test runs most of the time went to filling and presenting pixels nobody sees:
    // only the first frame and then one in drawOneFrameIn (fast-forwarding, in as many as the
    // speed-up) is drawn, and the one whose picture F9 saves. The others run everything but the
    // rasterizer, so the back buffer keeps the last drawn frame, which presenting again would not
    // change.
    int32_t shown = drawOneFrameIn;
    if (shown <= 1 && timer.fastForward > 1.0) shown = static_cast<int32_t>(timer.fastForward);
    const bool bDrawn = !bTicking || shown <= 1 || (frameCount - 1) % shown == 0 || screenshotKeyPressed();
    if (device) device->setDrawingDiscarded(!bDrawn);

    if (device) device->beginScene();
    if (pZeqGraphics) pZeqGraphics->beginFrame();
    if (root) root->renderEntry();

    if (bTicking) {
        recordFrameTimes();
        saveScreenshotOnKey(root);
        if (pConsole) pConsole->renderEntry();
        if (debugLevel != 0) drawDebugOverlays();
        if (device) device->endScene();
        sceneEndTime = engineTime();
    } else if (device) {
        device->endScene();
    }

    if (pZeqGraphics && bDrawn) pZeqGraphics->flip();

    if (bTicking) {
        presentEndTime = engineTime();
        if (pTimeKeeper) timer.wait();
        timerWaitEndTime = engineTime();
        recordFrameRate();
    }
    // A typed character belongs to one frame only.
    if (pZeqInput) pZeqInput->clearTypedCharacters();
}

void Zeq::frame(Context* root)
{
    switch (zeqMode) {
    case MODE_FROZEN: {
        if (!bFocus && !bRunWithoutFocus) {
            sleepOnClock(pTimeKeeper, 100);
            return;
        }
        GfxResult result = testDevice();
        if (result != GFX_OK && result != GFXERR_DEVICENOTRESET) {
            UString name = hresultToString(result);
            ZEQ_LOG(u"FROZEN dxDevice->TestCooperativeLevel() returned %s.", name.c_str());
            sleepOnClock(pTimeKeeper, 1000);
            return;
        }
        if (pZeqGraphics && !pZeqGraphics->restorePresentation(true)) {
            ZEQ_LOG(u"restorePresentation() failed. Aborting...");
            sleepOnClock(pTimeKeeper, 1000);
            return;
        }
        changeZEQmode(MODE_PAUSED);
        return;
    }
    case MODE_PAUSED: {
        GfxResult result = testDevice();
        if (result != GFX_OK) {
            UString name = hresultToString(result);
            ZEQ_LOG(u"PAUSED dxDevice->TestCooperativeLevel() returned %s.", name.c_str());
            changeZEQmode(MODE_FROZEN);
            return;
        }
        if (bFocus || bRunWithoutFocus) {
            changeZEQmode(MODE_OK);
            return;
        }
        if (!bTickWhilePaused) sleepOnClock(pTimeKeeper, 500);
        break;
    }
    default: {
        GfxResult result = testDevice();
        if (result != GFX_OK) {
            UString name = hresultToString(result);
            ZEQ_LOG(u"OK dxDevice->TestCooperativeLevel() returned %s.", name.c_str());
            changeZEQmode(MODE_FROZEN);
            return;
        }
        if (!bFocus && !bRunWithoutFocus) {
            changeZEQmode(MODE_PAUSED);
            return;
        }
        break;
    }
    }

    drawFrame(root);

    if (bPresentationChangePending) {
        ZEQ_ASSERT_TEXT(zeqMode == MODE_OK, "zeqMode==MODE_OK");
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
    while (zeqMode != target) {
        int oldMode = zeqMode;
        int newMode = target > zeqMode ? zeqMode + 1 : zeqMode - 1;
        zeqMode = newMode;
        ZEQ_LOG(u"Changing mode from %d to %d.", oldMode, newMode);
        if (pZeqAudio) pZeqAudio->onZEQmodeChange(oldMode, newMode);
        if (pZeqGraphics) pZeqGraphics->onZEQmodeChange(oldMode, newMode);
        if (pZeqInput) pZeqInput->onZEQmodeChange(oldMode, newMode);
        ZEQ_LOG(u"Notifying %d objects.", masterList.countChildren());
        for (ChildIterator it(&masterList); !it.bDone; it.next())
            it.get<AllObjectsNode>()->object->onZEQmodeChange(oldMode, newMode);
    }
    ZEQ_LOG(u"Mode change complete.");
}
