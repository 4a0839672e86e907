// Error box through SDL, with stderr as the fallback.
#include "platform/MessageBox.h"

#include "platform/Headless.h"

#include <SDL.h>
#include <cstdio>

namespace platform
{

// Reports a message on stderr first, flushed so that it is out before the box blocks, and then in
// an SDL box unless the run is headless; the cursor helper touches SDL only once video is running.
void showErrorMessage(const std::string& title, const std::string& text)
{
    std::fprintf(stderr, "%s\n%s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    if (isHeadless()) return;
    // Without video there is no focus window to ask for, and a null owner gives a box without a
    // parent.
    SDL_Window* owner = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetKeyboardFocus() : nullptr;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), owner);
}

void showWarningMessage(const std::string& title, const std::string& text)
{
    std::fprintf(stderr, "%s\n%s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    if (isHeadless()) return;
    SDL_Window* owner = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetKeyboardFocus() : nullptr;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), text.c_str(), owner);
}

void showSystemCursor()
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_ENABLE);
}

} // namespace platform
