// The main window on SDL2.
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
    if (window) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    bVideoStarted = true;
    // With no display SDL quietly falls back to drawing into memory; a player would then face a
    // game that runs but cannot be seen. Only the headless switch (or an explicit choice of
    // driver) asks for that.
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string driverName = driver ? driver : "";
    if (!isHeadless() && !std::getenv("SDL_VIDEODRIVER") && (driverName == "offscreen" || driverName == "dummy")) {
        error = "no display to open a window on (set KZ5_HEADLESS=1 to run without one)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        bVideoStarted = false;
        return false;
    }
    // A touch contact reaches us once, as a touch record; the mouse events SDL would make up
    // from it are dropped in translateEvent anyway.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    window = SDL_CreateWindow(title.c_str(), x, y, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        bVideoStarted = false;
        return false;
    }
    windowId = SDL_GetWindowID(window);
    return true;
}

void MainWindow::show()
{
    if (!window) return;
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
}

void MainWindow::destroy()
{
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
        windowId = 0;
    }
    pending.clear();
    if (bVideoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        bVideoStarted = false;
    }
}

bool MainWindow::touchAvailable()
{
    return true;
}

bool MainWindow::isForeground() const
{
    if (!window) return false;
    if (isHeadless()) return true;
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool MainWindow::pollEvent(WindowEvent& out)
{
    while (pending.empty()) {
        SDL_Event event;
        if (!SDL_PollEvent(&event)) return false;
        translateEvent(event, windowId, touchAvailable(), pending);
    }
    out = pending.front();
    pending.pop_front();
    return true;
}

void MainWindow::requestClose()
{
    if (!window) return;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = windowId;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

void screenToClient(WindowHandle window, int& x, int& y)
{
    if (!window) return;
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    x -= wx;
    y -= wy;
}

} // namespace platform
