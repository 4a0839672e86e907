// The program's top-level window on SDL2.
#include "platform/Window.h"

#include "platform/Headless.h"
#include "platform/LoadedLibraries.h"

#include <SDL2/SDL.h>

namespace platform
{

bool initVideo()
{
    applyHeadlessEnvironment();
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void quitVideo()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Window* Window::create(const char* title, int x, int y, int width, int height, bool minimized)
{
    if (!initVideo()) return nullptr;
    // The device draws with a core-profile context; the window must be created for it.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | (minimized ? SDL_WINDOW_MINIMIZED : SDL_WINDOW_SHOWN);
    SDL_Window* w = SDL_CreateWindow(title, x, y, width, height, flags);
    if (!w) {
        quitVideo();
        return nullptr;
    }
    keepLoadedLibraries(); // a GL window brings the GL library and its driver in
    return new Window(w);
}

Window::~Window()
{
    SDL_DestroyWindow(window);
    quitVideo();
}

void Window::setFullScreen(bool fullScreen)
{
    // Full screen is a request to the window manager; without one nothing acts on it, and the
    // window would keep its first small size while it is drawn as if it covered the display. So
    // it covers the display first by its own size and place.
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (fullScreen && !isFullScreen() && display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) {
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
    }
    SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_SetWindowBordered(window, fullScreen ? SDL_FALSE : SDL_TRUE);
}

bool Window::isFullScreen() const
{
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::setClientRect(int x, int y, int width, int height)
{
    SDL_SetWindowSize(window, width, height);
    SDL_SetWindowPosition(window, x, y);
}

void Window::getClientSize(int* width, int* height) const
{
    SDL_GetWindowSize(window, width, height);
}

void Window::getPosition(int* x, int* y) const
{
    SDL_GetWindowPosition(window, x, y);
}

void Window::getBorders(int* top, int* left, int* bottom, int* right) const
{
    *top = *left = *bottom = *right = 0;
    SDL_GetWindowBordersSize(window, top, left, bottom, right);
}

void Window::setTopmost(bool topmost)
{
    SDL_SetWindowAlwaysOnTop(window, topmost ? SDL_TRUE : SDL_FALSE);
}

void Window::show()
{
    SDL_RestoreWindow(window);
    SDL_ShowWindow(window);
}

void Window::showMinimized()
{
    SDL_MinimizeWindow(window);
}

void Window::raise()
{
    SDL_RaiseWindow(window);
}

uint32_t Window::id() const
{
    return SDL_GetWindowID(window);
}

} // namespace platform
