// The root screen manager.
#include "game/shell/ContextManager.h"

#include "engine/core/system/Log.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/input/PointerDispatcher.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/runtime/Console.h"
#include "engine/runtime/Zeq.h"
#include "game/frontend/gui/ContextPopup.h"
#include "game/frontend/gui/MousePointerSprite.h"
#include "game/frontend/gui/TransitionRings.h"
#include "game/shell/Global.h"
#include "platform/KeyCodes.h"

// Runs a stack of screens kept as the manager's children, the last child being the one in use.
// Each tick first takes finished screens off the top, then tells the old and the new top of a
// change, ticks the top one, and last reads the keys and the quit answer, so what those do to the
// stack takes effect in the next tick. Rendering goes by the top screen the tick recorded, not by
// the stack as it stands. Finished screens are deleted or parked in closedScreens, from where
// addChild takes them back.
ZEQ_REGISTER_CLASS_NO_FACTORY(ContextManager, Context);

ContextManager::ContextManager()
    : pointerLayer(new Context()), pointerSprite(new MousePointerSprite()), overlayLayer(new Context()),
      transitionRings(new TransitionRings())
{
    // The two layers are not made children of the manager: topScreen would take the last child for
    // a screen. So they are ticked, rendered and deleted by hand.
    pointerLayer->addChild(pointerSprite);
    overlayLayer->addChild(transitionRings);
}

ContextManager::~ContextManager()
{
    delete pointerLayer;
    pointerLayer = nullptr;
    delete overlayLayer;
    overlayLayer = nullptr;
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
    // The cast is unchecked: whatever is added as a child must be a Context. Null when no screen
    // is left.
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
        // With screen B closed over A, this makes A count as a new top below, so it gets
        // onActivate again, and keeps a parked B from a second onDeactivate.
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
        if (global && global->testSwitches.bLogScreens)
            ZEQ_LOG(u"Top screen: %s", TestSwitches::classNameOf(*top).c_str());
        if (Context* old = previousTop.as<Context>()) old->onDeactivate(false);
        dropPointerFocus();
        top->onActivate(top->bFirstActivation);
        top->bFirstActivation = false;
        transitionRings->targetCoverage = 0.0f;
        previousTop.set(top);
    }

    if (top->pointerObject) top->pointerObject->tick(time, dt);
    pointerLayer->tickEntry(time, dt);
    overlayLayer->tickEntry(time, dt);
    if (top->background) top->background->tick(time, dt);
    top->tickEntry(time, dt);
    // The top screen may have been deleted outright during its own tick.
    if (currentTop.get() == top) handleKeys(top);

    if (confirmResult == 0) {
        if (Context* top2 = topScreen()) {
            // The asker is taken to be the screen just under the top one, so the popup must still
            // be last in the stack here. The next tick then removes both, once the popup is done
            // too.
            if (auto* asker = dynamic_cast<Context*>(static_cast<ZeqBase*>(top2->prev))) asker->bDone = true;
        }
        confirmResult = -1;
    }
}

void ContextManager::handleKeys(Context* top)
{
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    // A screen without bEscapeCloses is not skipped by fire key or pointer either, even with
    // bCloseOnInput set.
    if (!input || !top->bEscapeCloses) return;
    // The open console ticks after the screens and takes Escape to close itself.
    bool bConsoleOpen = zeq->pConsole && zeq->pConsole->bOpen;
    if (!bConsoleOpen && input->wasKeyPressed(DIK_ESCAPE)) {
        if (top->bConfirmEscape) {
            auto* popup = new ContextPopup();
            popup->text = menuText(STR_CONFIRM);
            popup->okCaption = menuText(STR_YES);
            popup->cancelCaption = menuText(STR_NO);
            // Enter alone must not quit.
            popup->defaultChoice = 1;
            // The popup gets the address of a member, which tickContents reads after the keys.
            popup->result = &confirmResult;
            popup->buildLayout();
            addChildContext(popup);
        } else {
            top->bDone = true;
        }
    }
    if (top->bCloseOnInput) {
        bool bSkip = input->isAnyPointerDown();
        if (global) {
            for (int player = 0; player < 2; ++player) {
                // The range check keeps a configured value that is no key code from being looked
                // up.
                const int key = global->configuration.keys[KEYACTION_FIRE][player];
                if (key > 0 && key < ZeqInput::CODE_COUNT && input->wasKeyPressed(key)) bSkip = true;
            }
        }
        if (bSkip) top->bDone = true;
    }
}

void ContextManager::renderContents()
{
    // A screen opened since the top was recorded waits for its activation and first tick before it
    // is drawn.
    Context* top = currentTop.as<Context>();
    if (!top) return;
    if (top->bShowBackground && top->background) top->background->render();
    top->renderEntry();
    if (top->bShowPointer && zeq && zeq->bFocus) {
        if (top->pointerObject)
            top->pointerObject->render();
        else
            pointerLayer->renderEntry();
    }
    overlayLayer->renderEntry();
    if (!top->bHideFrameRate) drawFrameRate();
}

void ContextManager::drawFrameRate()
{
    if (!global || !global->configuration.bShowFps || !global->fontSmall || !zeq || !zeq->pZeqGraphics) return;
    const double now = zeq->pTimeKeeper ? zeq->pTimeKeeper->getPhysicalTime() : 0.0;
    // A new figure is taken at most eight times a second, which keeps it readable.
    if (now >= nextFpsSample) {
        fpsShown = float(zeq->fps);
        nextFpsSample = now + 0.125;
    }
    const ZeqGraphics* g = zeq->pZeqGraphics;
    global->fontSmall->drawText(V3(float(g->screenWidth) / 2.0f - 2.0f, float(g->screenHeight) / 2.0f - 2.0f, 0.0f),
                                0xFFFFFFFFu, 0x108, formatString(u"%.1lf", double(fpsShown)));
}

ZeqBase* ContextManager::addChild(ZeqBase* child)
{
    // A parked screen must leave its old parent before it is linked in here.
    if (child && child->parent == &closedScreens) closedScreens.removeChild(child);
    return Context::addChild(child);
}

ZeqBase* ContextManager::pickObject(int& skip)
{
    Context* top = topScreen();
    return top ? top->pickObject(skip) : nullptr;
}
