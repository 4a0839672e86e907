// The program's main window with its event queue: the window itself is a platform::Window, made
// small at first and later given its real size, style and place by the graphics device; this class
// adds what the message loop needs: the window's records, whether it is in front, and a close
// request that travels the same way as the user's.
#pragma once

#include "platform/Events.h"
#include "platform/Window.h"

#include <cstdint>
#include <deque>
#include <string>

namespace platform
{

class MainWindow
{
public:
    MainWindow() = default;
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Starts the video system and creates the window. False, with the reason in lastError(), when
    // there is no display to put it on.
    bool create(const std::string& title, int x, int y, int width, int height);
    // Shows the window and asks the window system to bring it to the front and give it the keys.
    void show();
    void destroy();

    Window* window() const { return pWindow; }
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
    Window* pWindow = nullptr;
    std::deque<WindowEvent> pending;
    std::string error;
};

// Screen (desktop) pixel position to a position inside the window.
void screenToClient(const Window* window, int& x, int& y);

} // namespace platform
