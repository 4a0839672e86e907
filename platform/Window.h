// The program's top-level window on SDL2, made ready for the graphics device (OpenGL). The
// engine's entry creates the main window through it; the graphics device sizes, styles and
// places it; tests create hidden ones.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace platform
{

class Window
{
public:
    // Null when the video system or the window cannot be created.
    static Window* create(const char* title, int x, int y, int width, int height, bool minimized);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Full screen covers the desktop; windowed has a caption and a system menu and is not resizable.
    void setFullScreen(bool fullScreen);
    bool isFullScreen() const;
    // Windowed placement: client area at (x, y) of the given size.
    void setClientRect(int x, int y, int width, int height);
    void getClientSize(int* width, int* height) const;
    void getPosition(int* x, int* y) const;
    // The frame around the client area (caption, borders); 0 where the window system hides it.
    void getBorders(int* top, int* left, int* bottom, int* right) const;
    void setTopmost(bool topmost);
    void show();
    void showMinimized();
    void raise();
    uint32_t id() const;
    SDL_Window* handle() const { return window; }

private:
    explicit Window(SDL_Window* window) : window(window) {}
    SDL_Window* window;
};

// Starts SDL's video system once per process (later calls only count); false when it cannot start.
bool initVideo();
void quitVideo();

} // namespace platform
