// The main window's events on SDL2.
#include "platform/MainWindow.h"

#include "platform/Headless.h"

#include <SDL.h>

#include <cstdlib>

namespace platform
{

MainWindow::~MainWindow()
{
    destroy();
}

bool MainWindow::create(const std::string& title, int x, int y, int width, int height)
{
    if (pWindow) return true;
    if (!initVideo()) {
        error = SDL_GetError();
        return false;
    }
    // With no display SDL quietly falls back to drawing into memory; a player would then face a
    // game that runs but cannot be seen. Only the headless switch (or an explicit choice of
    // driver) asks for that.
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string driverName = driver ? driver : "";
    bool bInvisible = driverName == "offscreen" || driverName == "dummy";
    if (bInvisible && !isHeadless() && !std::getenv("SDL_VIDEODRIVER")) {
        error = "no display to open a window on (set KZ5_HEADLESS=1 to run without one)";
        quitVideo();
        return false;
    }
    // A touch contact reaches us as a touch record; the mouse events SDL makes up from it are
    // dropped in translateEvent.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    pWindow = Window::create(title.c_str(), x, y, width, height, false);
    quitVideo();
    if (!pWindow) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

void MainWindow::show()
{
    if (!pWindow) return;
    pWindow->show();
    pWindow->raise();
}

void MainWindow::destroy()
{
    delete pWindow;
    pWindow = nullptr;
    pending.clear();
}

bool MainWindow::touchAvailable()
{
    return true;
}

bool MainWindow::isForeground() const
{
    if (!pWindow) return false;
    if (isHeadless()) return true;
    return (SDL_GetWindowFlags(pWindow->handle()) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool MainWindow::pollEvent(WindowEvent& out)
{
    while (pending.empty()) {
        SDL_Event event;
        if (!SDL_PollEvent(&event)) return false;
        translateEvent(event, pWindow ? pWindow->id() : 0, touchAvailable(), pending);
    }
    out = pending.front();
    pending.pop_front();
    return true;
}

void MainWindow::requestClose()
{
    if (!pWindow) return;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = pWindow->id();
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

void screenToClient(const Window* window, int& x, int& y)
{
    if (!window) return;
    int wx = 0, wy = 0;
    window->getPosition(&wx, &wy);
    x -= wx;
    y -= wy;
}

} // namespace platform
