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

// A key tapped as a keyboard brings it to a window: down, the text it types (none for a null
// text), up.
inline void pushTypedKey(uint32_t windowId, SDL_Scancode code, SDL_Keycode sym, const char* text)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = windowId;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
    if (text) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        t.text.windowID = windowId;
        SDL_strlcpy(t.text.text, text, sizeof(t.text.text));
        SDL_PushEvent(&t);
    }
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

} // namespace testsupport
