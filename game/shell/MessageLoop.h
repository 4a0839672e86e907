// The program's message loop around the main window: its idle step builds the engine and the game
// the first time the window is in front, then runs one engine frame per idle step; a restart
// request tears both down to be built again; closing the window tears them down (game first) and
// then opens the exit web address the game left, if any.
#pragma once

#include "platform/MainWindow.h"
#include "platform/WebBrowser.h"

#include <functional>
#include <string>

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
    // The closing hook: game, then engine, then the exit web address.
    void windowClose();

    // Closes the window after this many engine frames (0: never), as the close button would.
    long quitAfterFrames = 0;
    long framesRun = 0;
    // How the exit web address reaches the desktop.
    std::function<bool(const std::string&)> openWebAddress = platform::openWebAddress;

private:
    platform::MainWindow& window;
};

// Builds the engine on the window, then the game, and starts the game.
void createZEQ(platform::Window* window);
// Deletes the game, then the engine.
void destroyZEQ();
