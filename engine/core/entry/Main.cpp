// Program entry of the game: creates the main window and runs its message loop. The loop's idle
// step builds the engine and the game the first time the window is in front, then runs one engine
// frame per idle step; closing the window tears both down and opens the exit web address, if any.
#include "engine/core/AppIdentity.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Log.h"
#include "engine/core/WMhooks.h"
#include "engine/core/Zeq.h"
#include "game/shell/ContextManager.h"
#include "game/shell/MyGlobal.h"
#include "platform/Clock.h"
#include "platform/Headless.h"
#include "platform/MainWindow.h"
#include "platform/WebBrowser.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

const char* const WINDOW_TITLE = "Quoblin Zemblers QVRNT";

platform::MainWindow mainWindow;

// KZ5_QUIT_AFTER_FRAMES=N closes the window after N engine frames, as the close button would:
// how scripts and tests start the game, let it run and shut it down cleanly.
long quitAfterFrames = 0;
long framesRun = 0;

long readQuitAfterFrames()
{
    const char* text = std::getenv("KZ5_QUIT_AFTER_FRAMES");
    if (!text || !*text) return 0;
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    return (end && *end == '\0' && n > 0) ? n : 0;
}

} // namespace

// Builds the engine, then the game, and starts the game.
static void createZEQ()
{
    new Zeq(mainWindow.window());
    global = new MyGlobal();
    global->initPreLoader();
    ZEQ_LOG(u"Entering game loop.");
}

// Deletes the game, then the engine.
static void destroyZEQ()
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

// One idle step of the message loop. False asks for the window to be closed.
static bool idleTick()
{
    if (!zeq) {
        // Wait until the user brings the window to the front.
        if (!mainWindow.isForeground()) {
            platform::sleepMilliseconds(100);
            return true;
        }
        createZEQ();
    }
    zeq->frame(global->contextManager);
    ++framesRun;
    if (global->contextManager->bQuit) return false;
    if (quitAfterFrames > 0 && framesRun >= quitAfterFrames) return false;
    if (bRestartRequested) {
        destroyZEQ();
        bRestartRequested = false;
    }
    return true;
}

namespace WMhooks
{

// The closing hook: game first, engine second, then the exit web address, so the browser never
// competes with the game for the screen.
void windowClose()
{
    if (!global) return;
    UString address = global->exitUrl;
    delete global;
    global = nullptr;
    delete zeq;
    zeq = nullptr;
    if (!address.empty()) platform::openWebAddress(wideToUtf8(address));
}

} // namespace WMhooks

int main(int argc, char** argv)
{
    platform::applyHeadlessEnvironment();
    installCrashReporter();
    for (int i = 1; i < argc; ++i)
        commandLineParameters.push_back(utf8ToWide(argv[i]));
    quitAfterFrames = readQuitAfterFrames();

    if (!mainWindow.create(WINDOW_TITLE, 50, 50, 100, 100)) {
        std::fprintf(stderr, "KZ5: could not create the main window: %s\n", mainWindow.lastError().c_str());
        return 1;
    }
    mainWindow.show();

    for (;;) {
        platform::WindowEvent event;
        if (mainWindow.pollEvent(event)) {
            if (event.type == platform::WindowEvent::CLOSE) {
                WMhooks::windowClose();
                mainWindow.destroy();
                return 0;
            }
            WMhooks::dispatch(event);
        } else if (!idleTick()) {
            mainWindow.requestClose();
        }
    }
}
