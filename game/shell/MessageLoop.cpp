// The program's message loop.
#include "game/shell/MessageLoop.h"

#include "engine/core/system/HttpFormPost.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/input/ZeqInput.h"
#include "engine/runtime/WMhooks.h"
#include "engine/runtime/Zeq.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Loader.h"
#include "game/shell/MyGlobal.h"
#include "platform/Headless.h"
#include "platform/WebBrowser.h"

#include <cmath>
#include <cstdio>

void createZEQ(platform::Window* window, const std::function<Global*()>& makeGlobal)
{
    new Zeq(window);
    global = makeGlobal ? makeGlobal() : new MyGlobal();
    global->initPreLoader();
    ZEQ_LOG(u"Entering game loop.");
}

void destroyZEQ()
{
    if (global) {
        delete global;
        global = nullptr;
    }
    if (zeq) {
        delete zeq;
        zeq = nullptr;
    }
}

int MessageLoop::run()
{
    for (;;) {
        platform::WindowEvent event;
        if (window.pollEvent(event)) {
            if (windowProc(event)) return 0;
        } else if (!idleTick()) {
            window.requestClose();
        }
    }
}

bool MessageLoop::windowProc(const platform::WindowEvent& event)
{
    if (event.type != platform::WindowEvent::CLOSE) {
        WMhooks::dispatch(event);
        return false;
    }
    if (!bClosingItself && mayClose && !mayClose()) return false;
    windowClose();
    window.destroy();
    return true;
}

bool MessageLoop::idleTick()
{
    if (!zeq) {
        // Built at once, in front or not: a window that no window manager (or no click) ever
        // gives the focus would otherwise stay black and small for good.
        createZEQ(window.window(), makeGlobal);
        if (bDrawOnlyFramesSeen) Zeq::get()->drawOneFrameIn = drawOneFrameIn(platform::isHeadless());
    }
    if (feedInputScript()) return true;
    Zeq::get()->frame(global->contextManager);
    ++framesRun;
    noteScriptClock();
    if (global->contextManager->bQuit || (quitAfterFrames > 0 && framesRun >= quitAfterFrames)) {
        bClosingItself = true;
        return false;
    }
    if (bRestartRequested) {
        // The script's clock starts again with the new loader; the lines already sent stay sent.
        scriptClockStart = -1.0;
        bScriptFed = false;
        destroyZEQ();
        bRestartRequested = false;
    }
    return true;
}

int32_t MessageLoop::drawOneFrameIn(bool bHeadless)
{
    return bHeadless ? HEADLESS_DRAWN_ONE_IN : 1;
}

void MessageLoop::noteScriptClock()
{
    if (!inputScript || scriptClockStart >= 0.0 || !zeq || !global || !global->contextManager) return;
    const Context* top = global->contextManager->currentTop.as<Context>();
    if (top && !dynamic_cast<const Loader*>(top)) {
        scriptClockStart = zeq->tickStartTime;
        scriptFramesStart = framesRun;
    }
}

double MessageLoop::scriptSeconds() const
{
    if (zeq->timer.fastForward > 1.0) return double(framesRun - scriptFramesStart) * zeq->timer.period;
    return (zeq->pTimeKeeper ? zeq->pTimeKeeper->getTime() : 0.0) - scriptClockStart;
}

bool MessageLoop::feedInputScript()
{
    if (!inputScript || scriptClockStart < 0.0 || !zeq) return false;
    if (bScriptFed) {
        bScriptFed = false;
        return false;
    }
    const auto actions = inputScript->advance(scriptSeconds());
    const uint32_t windowId = window.window() ? window.window()->id() : 0;
    for (const platform::InputScript::Action& action : actions) {
        if (action.bFromLine && action.bPointer) {
            ZEQ_LOG(u"Input script line %d: pointer %.1f %.1f", action.line, double(action.x), double(action.y));
        } else if (action.bFromLine) {
            static const char* const KINDS[] = {"press", "down", "up"};
            ZEQ_LOG(u"Input script line %d: %s %s", action.line, utf8ToWide(action.keyName).c_str(),
                    utf8ToWide(KINDS[action.kind]).c_str());
        }
        if (!platform::InputScript::isPointerAction(action)) {
            platform::InputScript::push(action, windowId);
            continue;
        }
        // Screen units to the window's pixels, as the input service maps them back.
        if (action.bPointer && zeq->pZeqInput) {
            const V3 at = zeq->pZeqInput->screenToWindow(V3(action.x, action.y, 0.0f));
            scriptPointerX = static_cast<int>(std::lround(at.x));
            scriptPointerY = static_cast<int>(std::lround(at.y));
        }
        platform::InputScript::pushPointer(action, windowId, scriptPointerX, scriptPointerY);
    }
    if (!bScriptDone && inputScript->finished()) {
        bScriptDone = true;
        ZEQ_LOG(u"Input script done.");
    }
    bScriptFed = !actions.empty();
    return bScriptFed;
}

void MessageLoop::windowClose()
{
    if (!global) return;
    UString address = global->exitUrl;
    delete global;
    global = nullptr;
    delete zeq;
    zeq = nullptr;
    // An upload still running is stopped; its worker gets a bounded time to let go, so the process
    // does not end under it.
    HttpFormPost::stopRunning(REQUEST_STOP_WAIT);
    // Only now, so the browser never competes with the game for the screen.
    if (!address.empty() && !openWebAddress(wideToUtf8(address)))
        std::fprintf(stderr, "KZ5: could not open %s\n", wideToUtf8(address).c_str());
}
