// The window's focus and input hooks.
#include "engine/core/WMhooks.h"

#include "engine/core/Log.h"
#include "engine/core/Zeq.h"

namespace WMhooks
{

namespace
{
// The input hooks act only once the engine and its input object exist.
bool inputReady()
{
    return zeq && zeq->pZeqInput;
}
} // namespace

void windowFocusGained()
{
    if (!zeq) return;
    ZEQ_LOG(u"Window focus gained.");
    zeq->bFocus = true;
}

void windowFocusLost()
{
    if (!zeq) return;
    ZEQ_LOG(u"Window focus lost.");
    zeq->bFocus = false;
}

// The input service fills in what each input hook passes on (characters, buttons, wheel, the
// pointer records of mouse and touch); until it exists the hooks have nothing to pass it to.
void keyChar(uint16_t code)
{
    if (!inputReady()) return;
}

void mouseMove(int x, int y)
{
    if (!inputReady()) return;
}

void mouseDown(int x, int y, int button)
{
    if (!inputReady()) return;
}

void mouseUp(int x, int y, int button)
{
    if (!inputReady()) return;
}

void mouseWheel(int delta)
{
    if (!inputReady()) return;
}

void touchDown(const platform::TouchInput& input)
{
    if (!inputReady()) return;
}

void touchMove(const platform::TouchInput& input)
{
    if (!inputReady()) return;
}

void touchUp(const platform::TouchInput& input)
{
    if (!inputReady()) return;
}

void dispatch(const platform::WindowEvent& event)
{
    using platform::TouchInput;
    using platform::WindowEvent;
    switch (event.type) {
    case WindowEvent::FOCUS_GAINED:
        windowFocusGained();
        break;
    case WindowEvent::FOCUS_LOST:
        windowFocusLost();
        break;
    case WindowEvent::CHAR:
        keyChar(event.character);
        break;
    case WindowEvent::MOUSE_MOVE:
        mouseMove(event.x, event.y);
        break;
    case WindowEvent::MOUSE_DOWN:
        mouseDown(event.x, event.y, event.button);
        break;
    case WindowEvent::MOUSE_UP:
        mouseUp(event.x, event.y, event.button);
        break;
    case WindowEvent::MOUSE_WHEEL:
        mouseWheel(event.wheelDelta);
        break;
    case WindowEvent::TOUCH:
        // One record may carry several flags; down, then up, then move.
        if (event.touch.flags & TouchInput::TOUCH_DOWN) touchDown(event.touch);
        if (event.touch.flags & TouchInput::TOUCH_UP) touchUp(event.touch);
        if (event.touch.flags & TouchInput::TOUCH_MOVE) touchMove(event.touch);
        break;
    case WindowEvent::CLOSE:
        break;
    }
}

} // namespace WMhooks
