// The window's focus and input hooks.
#include "engine/runtime/WMhooks.h"

#include "engine/core/system/Log.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/input/TouchPoint.h"
#include "engine/input/ZeqInput.h"
#include "engine/runtime/Zeq.h"
#include "platform/MainWindow.h"

namespace WMhooks
{

namespace
{
// The input hooks act only once the engine and its input object exist.
bool inputReady()
{
    return zeq && zeq->pZeqInput;
}

// What a hook changes is stamped with the frame that will next see it.
int32_t stampFrame()
{
    return zeq->frameCount + 1;
}

double now()
{
    return zeq->pTimeKeeper ? zeq->pTimeKeeper->getTime() : 0.0;
}

V3 pixel(int x, int y)
{
    return V3(static_cast<float>(x), static_cast<float>(y), 0.0f);
}

// Touch positions come in hundredths of a screen pixel; the records keep window pixels.
V3 touchPosition(const platform::TouchInput& input)
{
    int x = input.x / 100;
    int y = input.y / 100;
    platform::screenToClient(zeq->hWindowHandle, x, y);
    return pixel(x, y);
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

void keyChar(uint16_t code)
{
    if (!inputReady()) return;
    zeq->pZeqInput->noteTypedCharacter(code);
}

void mouseMove(int x, int y)
{
    if (!inputReady()) return;
    ZeqInput* input = zeq->pZeqInput;
    input->setInputMode(INPUT_MODE_MOUSE);
    input->onMouseMove(x, y);
    if (input->inputMode != INPUT_MODE_MOUSE) return;
    if (TouchPoint* first = input->getTouchPoint(0)) first->moveTo(pixel(x, y), stampFrame(), now());
}

void mouseDown(int x, int y, int button)
{
    if (!inputReady()) return;
    ZeqInput* input = zeq->pZeqInput;
    input->setInputMode(INPUT_MODE_MOUSE);
    input->onMouseButtonDown(button);
    // Only the left button makes the mouse a pointer record; it replaces any other record.
    if (input->inputMode != INPUT_MODE_MOUSE || button != 0) return;
    input->pointerList.deleteChildren();
    input->addTouchPoint(pixel(x, y), 0, stampFrame(), now());
}

void mouseUp(int x, int y, int button)
{
    if (!inputReady()) return;
    ZeqInput* input = zeq->pZeqInput;
    input->onMouseButtonUp(button);
    // Whichever button let go releases the mouse's record.
    if (input->inputMode != INPUT_MODE_MOUSE) return;
    if (TouchPoint* first = input->getTouchPoint(0)) first->release(pixel(x, y), stampFrame(), now());
}

void mouseWheel(int delta)
{
    if (!inputReady()) return;
    zeq->pZeqInput->onMouseWheel(delta);
}

void touchDown(const platform::TouchInput& contact)
{
    if (!inputReady()) return;
    ZeqInput* input = zeq->pZeqInput;
    // A second "down" for a contact that still has a record ends the old record first.
    if (TouchPoint* old = input->findTouchPoint(contact.id)) {
        old->upFrame = stampFrame();
        old->touchId = -1;
    }
    V3 position = touchPosition(contact);
    input->setInputMode(INPUT_MODE_TOUCH);
    input->addTouchPoint(position, contact.id, stampFrame(), now());
}

void touchMove(const platform::TouchInput& contact)
{
    if (!inputReady()) return;
    V3 position = touchPosition(contact);
    if (TouchPoint* point = zeq->pZeqInput->findTouchPoint(contact.id)) point->moveTo(position, stampFrame(), now());
}

void touchUp(const platform::TouchInput& contact)
{
    if (!inputReady()) return;
    V3 position = touchPosition(contact);
    if (TouchPoint* point = zeq->pZeqInput->findTouchPoint(contact.id)) point->release(position, stampFrame(), now());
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
