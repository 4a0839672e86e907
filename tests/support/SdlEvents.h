// Input that the tests put on SDL's event queue, as a keyboard would.
#pragma once

#include <SDL.h>

namespace testsupport
{

// A key going down or up (with its key code, for the keys whose code the program reads), in a
// window or in no window in particular (0).
inline void pushKeyEvent(SDL_Scancode code, bool down, SDL_Keycode sym = SDLK_UNKNOWN, uint32_t windowId = 0)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}

// The text a key typed, as the window hears it after the key's press.
inline void pushTextEvent(const char* text, uint32_t windowId = 0)
{
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    t.text.windowID = windowId;
    SDL_strlcpy(t.text.text, text, sizeof(t.text.text));
    SDL_PushEvent(&t);
}

// A key tapped as a keyboard brings it to a window: down, the text it types (none for a null
// text), up.
inline void pushTypedKey(uint32_t windowId, SDL_Scancode code, SDL_Keycode sym, const char* text)
{
    pushKeyEvent(code, true, sym, windowId);
    if (text) pushTextEvent(text, windowId);
    pushKeyEvent(code, false, sym, windowId);
}

} // namespace testsupport
