// The program's one top-level window and its event queue, on SDL2. The program creates it small;
// the graphics device later gives it its real size, style and place. Engine code holds it as an
// opaque WindowHandle and asks this class for events, focus and the close request.
#pragma once

#include "platform/Events.h"

#include <cstdint>
#include <deque>
#include <string>

struct SDL_Window;

namespace platform
{

// The native window; the graphics layer passes it to SDL to make its GL context.
using WindowHandle = SDL_Window*;

class MainWindow
{
public:
    MainWindow() = default;
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Starts the video system and creates the window (hidden until show()). False, with the reason
    // in lastError(), when there is no display to put it on.
    bool create(const std::string& title, int x, int y, int width, int height);
    // Shows the window and asks the window system to bring it to the front and give it the keys.
    void show();
    void destroy();

    WindowHandle handle() const { return window; }
    bool exists() const { return window != nullptr; }
    const std::string& lastError() const { return error; }

    // Whether SDL reports touch contacts as their own events (always, on the systems SDL supports).
    static bool touchAvailable();
    // The window has keyboard focus. Headless runs count as always in front.
    bool isForeground() const;

    // The next record for this window, without waiting. False when nothing is pending.
    bool pollEvent(WindowEvent& out);
    // Queues a close request for the window, as if the user had pressed its close button.
    void requestClose();

private:
    SDL_Window* window = nullptr;
    uint32_t windowId = 0;
    bool bVideoStarted = false;
    std::deque<WindowEvent> pending;
    std::string error;
};

// Screen (desktop) pixel position to a position inside the window.
void screenToClient(WindowHandle window, int& x, int& y);

} // namespace platform
