// The root screen manager.
#include "game/shell/ContextManager.h"

ZEQ_REGISTER_CLASS_NO_FACTORY(ContextManager, Context);

ContextManager::ContextManager() = default;

ContextManager::~ContextManager() = default;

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
        previousTop.set(nullptr);
        if (top->bDeleteWhenDone) top->netDelete();
    }
    Context* top = topScreen();
    if (currentTop.get() != top) currentTop.set(top);
    if (!top) {
        bQuit = true;
        return;
    }

    if (top != previousTop.get()) {
        if (Context* old = previousTop.as<Context>()) old->onDeactivate(false);
        top->onActivate(top->bFirstActivation);
        top->bFirstActivation = false;
        previousTop.set(top);
    }

    if (top->background) top->background->tick(time, dt);
    top->tickEntry(time, dt);
    // Escape, the configured fire keys and pointer presses close the top screen once the input
    // service exists to report them.
}

void ContextManager::renderContents()
{
    Context* top = currentTop.as<Context>();
    if (!top) return;
    if (top->bShowBackground && top->background) top->background->render();
    top->renderEntry();
}

ZeqBase* ContextManager::pickObject(int& skip)
{
    Context* top = topScreen();
    return top ? top->pickObject(skip) : nullptr;
}
