// Program entry of the game: installs the crash reporter, keeps the arguments for the log,
// creates the main window and runs the message loop until the window closes.
#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/ErrorManager.h"
#include "game/shell/MessageLoop.h"
#include "platform/Headless.h"
#include "platform/InputScript.h"
#include "platform/MainWindow.h"

#include <cstdio>
#include <cstdlib>
#include <string>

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

// KZ5_INPUT_SCRIPT=<file>: timed key presses that drive the game (platform/InputScript.h). False,
// with the reason on stderr, when the file cannot be read or a line does not parse.
bool readInputScript(platform::InputScript& script, bool& bHasScript)
{
    const char* path = std::getenv("KZ5_INPUT_SCRIPT");
    bHasScript = path && *path;
    if (!bHasScript) return true;
    std::string error;
    if (script.load(path, error)) return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    platform::applyHeadlessEnvironment();
    installCrashReporter();
    for (int i = 1; i < argc; ++i)
        commandLineParameters.push_back(utf8ToWide(argv[i]));

    // A script that does not parse stops the program before it opens a window.
    platform::InputScript script;
    bool bHasScript = false;
    if (!readInputScript(script, bHasScript)) return 1;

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
    loop.bDrawOnlyFramesSeen = true;
    if (bHasScript) loop.inputScript = &script;
    return loop.run();
}
