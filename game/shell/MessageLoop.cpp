// The program's message loop.
#include "game/shell/MessageLoop.h"

#include "engine/core/system/Log.h"
#include "engine/runtime/WMhooks.h"
#include "engine/runtime/Zeq.h"
#include "game/shell/ContextManager.h"
#include "game/shell/MyGlobal.h"
#include "platform/Clock.h"
#include "platform/WebBrowser.h"

void createZEQ(platform::Window* window)
{
    new Zeq(window);
    global = new MyGlobal();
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
    windowClose();
    window.destroy();
    return true;
}

bool MessageLoop::idleTick()
{
    if (!zeq) {
        // Wait until the user brings the window to the front.
        if (!window.isForeground()) {
            platform::sleepMilliseconds(100);
            return true;
        }
        createZEQ(window.window());
    }
    Zeq::get()->frame(global->contextManager);
    ++framesRun;
    if (global->contextManager->bQuit) return false;
    if (quitAfterFrames > 0 && framesRun >= quitAfterFrames) return false;
    if (bRestartRequested) {
        destroyZEQ();
        bRestartRequested = false;
    }
    return true;
}

void MessageLoop::windowClose()
{
    if (!global) return;
    UString address = global->exitUrl;
    delete global;
    global = nullptr;
    delete zeq;
    zeq = nullptr;
    // Only now, so the browser never competes with the game for the screen.
    if (!address.empty()) openWebAddress(wideToUtf8(address));
}
