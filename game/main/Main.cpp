// Program entry of the game: installs the crash reporter, keeps the arguments for the log,
// creates the main window and runs the message loop until the window closes.
#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/ErrorManager.h"
#include "game/shell/MessageLoop.h"
#include "platform/Headless.h"
#include "platform/MainWindow.h"

#include <cstdio>
#include <cstdlib>

namespace
{

const char* const WINDOW_TITLE = "Quoblin Zemblers QVRNT";

// KZ5_QUIT_AFTER_FRAMES=N closes the window after N engine frames, as the close button would:
// how scripts and tests start the game, let it run and shut it down cleanly.
long readQuitAfterFrames()
{
    const char* text = std::getenv("KZ5_QUIT_AFTER_FRAMES");
    if (!text || !*text) return 0;
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    return (end && *end == '\0' && n > 0) ? n : 0;
}

} // namespace

int main(int argc, char** argv)
{
    platform::applyHeadlessEnvironment();
    installCrashReporter();
    for (int i = 1; i < argc; ++i)
        commandLineParameters.push_back(utf8ToWide(argv[i]));

    platform::MainWindow mainWindow;
    if (!mainWindow.create(WINDOW_TITLE, 50, 50, 100, 100)) {
        // Scripts read a zero status as success, so a game that could not even open its window
        // must not report one.
        std::fprintf(stderr, "KZ5: could not create the main window: %s\n", mainWindow.lastError().c_str());
        return 1;
    }
    mainWindow.show();

    MessageLoop loop(mainWindow);
    loop.quitAfterFrames = readQuitAfterFrames();
    return loop.run();
}
