// Input that the tests put on SDL's event queue, as a keyboard would.
#pragma once

#include <SDL.h>

namespace testsupport
{

// A key going down or up, in no window in particular.
inline void pushKeyEvent(SDL_Scancode code, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
}

} // namespace testsupport
