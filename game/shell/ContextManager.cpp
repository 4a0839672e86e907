// The root screen manager.
#include "game/shell/ContextManager.h"

#include "engine/core/Console.h"
#include "engine/core/Zeq.h"
#include "engine/media/PointerDispatcher.h"
#include "engine/media/ZeqInput.h"
#include "platform/KeyCodes.h"

ZEQ_REGISTER_CLASS_NO_FACTORY(ContextManager, Context);

ContextManager::ContextManager() = default;

ContextManager::~ContextManager()
{
    closedScreens.deleteChildren();
}

namespace
{
// Whatever had the pointer's focus belonged to the screen that is leaving or being covered.
void dropPointerFocus()
{
    if (zeq && zeq->pPointerDispatcher) zeq->pPointerDispatcher->setFocus(nullptr);
}
} // namespace

Context* ContextManager::topScreen() const
{
    return static_cast<Context*>(lastChild);
}

void ContextManager::tickContents(double time, double dt)
{
    // Finished screens leave from the top down; one further below stays until everything above
    // it has gone.
    while (Context* top = topScreen()) {
        if (!top->bDone) break;
        removeChild(top);
        top->onDeactivate(true);
        dropPointerFocus();
        previousTop.set(nullptr);
        if (top->bDeleteWhenDone)
            top->netDelete();
        else
            closedScreens.addChild(top);
    }
    Context* top = topScreen();
    if (currentTop.get() != top) currentTop.set(top);
    if (!top) {
        bQuit = true;
        return;
    }

    if (top != previousTop.get()) {
        if (Context* old = previousTop.as<Context>()) old->onDeactivate(false);
        dropPointerFocus();
        top->onActivate(top->bFirstActivation);
        top->bFirstActivation = false;
        previousTop.set(top);
    }

    if (top->background) top->background->tick(time, dt);
    top->tickEntry(time, dt);

    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (!input || !top->bEscapeCloses) return;
    // The open console ticks after the screens and takes Escape to close itself.
    bool bConsoleOpen = zeq->pConsole && zeq->pConsole->bOpen;
    if (!bConsoleOpen && input->wasKeyPressed(DIK_ESCAPE)) {
        // A screen that asks first gets its confirmation from the front end's pop-up screen, which
        // opens here once it exists; until then Escape leaves such a screen open.
        if (!top->bConfirmEscape) top->bDone = true;
    }
    // The game's configured fire keys close such a screen too, once the game configuration exists.
    if (top->bCloseOnInput && input->isAnyPointerDown()) top->bDone = true;
}

void ContextManager::renderContents()
{
    Context* top = currentTop.as<Context>();
    if (!top) return;
    if (top->bShowBackground && top->background) top->background->render();
    top->renderEntry();
}

ZeqBase* ContextManager::addChild(ZeqBase* child)
{
    if (child && child->parent == &closedScreens) closedScreens.removeChild(child);
    return Context::addChild(child);
}

ZeqBase* ContextManager::pickObject(int& skip)
{
    Context* top = topScreen();
    return top ? top->pickObject(skip) : nullptr;
}
