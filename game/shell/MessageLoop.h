// The program's message loop around the main window: its first idle step builds the engine and the
// game, whether the window is in front or not, then runs one engine frame per idle step; a restart
// request tears both down to be built again; closing the window tears them down (game first) and
// then opens the exit web address the game left, if any. With an input script it puts the script's
// keys on the event queue before the frame they belong to.
#pragma once

#include "platform/InputScript.h"
#include "platform/MainWindow.h"
#include "platform/WebBrowser.h"

#include <cstdint>
#include <functional>
#include <string>

class Global;

class MessageLoop
{
public:
    explicit MessageLoop(platform::MainWindow& window) : window(window) {}

    // Runs until the window has closed; returns the program's exit status (0).
    int run();
    // Passes one window record on: the close request to windowClose, the rest to the engine's
    // hooks. True when the window was closed.
    bool windowProc(const platform::WindowEvent& event);
    // One idle step; false asks for the window to be closed.
    bool idleTick();
    // The closing hook: game, then engine, then the HTTP requests still running, then the exit
    // web address.
    void windowClose();

    // Seconds the close waits for running HTTP requests to stop.
    static constexpr double REQUEST_STOP_WAIT = 3.0;

    // Closes the window after this many engine frames (0: never), as the close button would.
    long quitAfterFrames = 0;
    long framesRun = 0;
    // How the exit web address reaches the desktop.
    std::function<bool(const std::string&)> openWebAddress = platform::openWebAddress;
    // Timed keys (not owned; null: none). Their clock starts at the first frame in which the
    // resource loader is no longer the top screen and reads the engine's clock; when game time is
    // fast-forwarded it reads game time instead (the frames since then, each of the normal period),
    // so a key falls in the same frame at any speed and however busy the machine is.
    platform::InputScript* inputScript = nullptr;
    double scriptClockStart = -1.0;
    long scriptFramesStart = 0;
    // Makes the game's global object (null: the game's own, MyGlobal); a tool on the game's loop
    // brings its own.
    std::function<Global*()> makeGlobal;
    // The program's own run: headless, only a screenshot reads a frame, so each engine the loop
    // builds draws one frame in drawOneFrameIn(). Off, every frame is drawn for whoever reads the
    // back buffer.
    bool bDrawOnlyFramesSeen = false;
    // Frames drawn, one in how many (Zeq::drawOneFrameIn): headless, one in HEADLESS_DRAWN_ONE_IN,
    // about one a second of game time at the default pace, fast-forwarded or not; with a window,
    // every frame.
    static int32_t drawOneFrameIn(bool bHeadless);
    static constexpr int32_t HEADLESS_DRAWN_ONE_IN = 100;
    // Asked when the window is asked to close from outside (not by the game's quit flag or the
    // frame limit); false keeps it open.
    std::function<bool()> mayClose;

private:
    // Puts the keys due before the next frame on the event queue; true when it did, so that the
    // loop hands the window's records to the engine before that frame runs.
    bool feedInputScript();
    // Starts the script's clock at the first frame the loader is not on top of.
    void noteScriptClock();
    // Seconds on the script's clock since it started.
    double scriptSeconds() const;

    platform::MainWindow& window;
    bool bClosingItself = false;
    // Where the script last put the pointer, in window pixels.
    int scriptPointerX = 0;
    int scriptPointerY = 0;
    bool bScriptFed = false;
    bool bScriptDone = false;
};

// Builds the engine on the window, then the game (its global object from `makeGlobal`, or the
// game's own), and starts the game.
void createZEQ(platform::Window* window, const std::function<Global*()>& makeGlobal = nullptr);
// Deletes the game, then the engine.
void destroyZEQ();
