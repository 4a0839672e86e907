// SDL events turned into the window records of Events.h.
#include "platform/Events.h"

#include <SDL.h>

#include <cmath>

namespace platform
{

namespace
{

void push(std::deque<WindowEvent>& out, WindowEvent::Type type)
{
    WindowEvent e;
    e.type = type;
    out.push_back(e);
}

// Typed text arrives as UTF-8; the characters are 16-bit units, so a character outside the basic
// plane becomes its two surrogates, one after the other. Broken sequences are dropped.
int decodeText(const char* text, uint16_t out[MAX_TYPED_UNITS])
{
    int count = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    // SDL ends the text with a zero within its field; an event without one ends at the field's end.
    const unsigned char* end = p;
    while (end < p + SDL_TEXTINPUTEVENT_TEXT_SIZE && *end)
        ++end;
    while (p < end) {
        uint32_t cp = 0;
        int extra = 0;
        if (*p < 0x80) {
            cp = *p;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07;
            extra = 3;
        } else {
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i) {
            if (p == end || (*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
            ++p;
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
        if (cp >= 0x10000) {
            if (count + 2 > MAX_TYPED_UNITS) break;
            cp -= 0x10000;
            out[count++] = static_cast<uint16_t>(0xD800 + (cp >> 10));
            out[count++] = static_cast<uint16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            if (count + 1 > MAX_TYPED_UNITS) break;
            out[count++] = static_cast<uint16_t>(cp);
        }
    }
    return count;
}

// The keys whose characters SDL does not deliver as text but the character hook expects.
uint16_t controlCharacter(SDL_Keycode key)
{
    switch (key) {
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_RETURN2:
        return 13;
    case SDLK_ESCAPE:
        return 27;
    default:
        return 0;
    }
}

int mouseButton(uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

// SDL gives contact positions as fractions of the window; the touch records carry hundredths of a
// pixel of the screen space, which the hooks turn back into window pixels.
TouchInput touchRecord(const SDL_TouchFingerEvent& f, uint32_t windowId, uint32_t flags)
{
    TouchInput t;
    int wx = 0, wy = 0, ww = 0, wh = 0;
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
        SDL_GetWindowPosition(w, &wx, &wy);
        SDL_GetWindowSize(w, &ww, &wh);
    }
    t.x = static_cast<int32_t>(std::lround((wx + static_cast<double>(f.x) * ww) * 100.0));
    t.y = static_cast<int32_t>(std::lround((wy + static_cast<double>(f.y) * wh) * 100.0));
    // Contact ids 0 and -1 mean "the mouse" and "released" to the pointer records.
    t.id = static_cast<int32_t>(static_cast<uint64_t>(f.fingerId) & 0x3FFFFFFF) + 1;
    t.flags = flags;
    return t;
}

// Closing and focus changes of the window; its other events are not reported.
void translateWindowEvent(uint8_t windowEvent, std::deque<WindowEvent>& out)
{
    switch (windowEvent) {
    case SDL_WINDOWEVENT_CLOSE:
        push(out, WindowEvent::CLOSE);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        push(out, WindowEvent::FOCUS_GAINED);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        push(out, WindowEvent::FOCUS_LOST);
        break;
    default:
        break;
    }
}

} // namespace

int typedCharacters(const SDL_Event& event, uint16_t out[MAX_TYPED_UNITS])
{
    switch (event.type) {
    case SDL_KEYDOWN:
        if (uint16_t c = controlCharacter(event.key.keysym.sym)) {
            out[0] = c;
            return 1;
        }
        return 0;
    case SDL_TEXTINPUT:
        return decodeText(event.text.text, out);
    default:
        return 0;
    }
}

void translateEvent(const SDL_Event& event, uint32_t windowId, bool touchAvailable, std::deque<WindowEvent>& out)
{
    switch (event.type) {
    case SDL_QUIT:
        push(out, WindowEvent::CLOSE);
        return;
    case SDL_WINDOWEVENT:
        if (event.window.windowID == windowId) translateWindowEvent(event.window.event, out);
        return;
    case SDL_MOUSEMOTION: {
        if (event.motion.windowID != windowId) return;
        if (touchAvailable && event.motion.which == SDL_TOUCH_MOUSEID) return;
        WindowEvent e;
        e.type = WindowEvent::MOUSE_MOVE;
        e.x = event.motion.x;
        e.y = event.motion.y;
        out.push_back(e);
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.windowID != windowId) return;
        if (touchAvailable && event.button.which == SDL_TOUCH_MOUSEID) return;
        int button = mouseButton(event.button.button);
        if (button < 0) return;
        WindowEvent e;
        e.type = event.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::MOUSE_DOWN : WindowEvent::MOUSE_UP;
        e.x = event.button.x;
        e.y = event.button.y;
        e.button = button;
        out.push_back(e);
        return;
    }
    case SDL_MOUSEWHEEL: {
        if (event.wheel.windowID != windowId) return;
        if (touchAvailable && event.wheel.which == SDL_TOUCH_MOUSEID) return;
        int notches = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches == 0) return;
        WindowEvent e;
        e.type = WindowEvent::MOUSE_WHEEL;
        e.wheelDelta = notches * WHEEL_NOTCH;
        out.push_back(e);
        return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (!touchAvailable) return;
        // Contacts of a touch pad (no window) move the mouse, not pointer records.
        if (event.tfinger.windowID != windowId) return;
        uint32_t flags = event.type == SDL_FINGERDOWN ? TouchInput::TOUCH_DOWN
                         : event.type == SDL_FINGERUP ? TouchInput::TOUCH_UP
                                                      : TouchInput::TOUCH_MOVE;
        WindowEvent e;
        e.type = WindowEvent::TOUCH;
        e.touch = touchRecord(event.tfinger, windowId, flags);
        out.push_back(e);
        return;
    }
    default:
        return;
    }
}

} // namespace platform
