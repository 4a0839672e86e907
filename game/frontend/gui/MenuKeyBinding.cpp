// The key-binding item and its capture popup.
#include "game/frontend/gui/MenuKeyBinding.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"
#include "platform/KeyCodes.h"

// Rebinds a key through a popup and draws the bound key's name on the item. A press on the item
// opens the popup, whose constructor zeroes capturedKey; the popup's ticks write the pressed code
// there, and the item's own tick moves it into the binding. Zero must keep meaning that nothing
// was captured.
UString inputCodeName(int code)
{
    if (code <= 0 || code >= ZeqInput::CODE_COUNT || !zeq || !zeq->pKeyNames) return UString();
    return zeq->pKeyNames[code];
}

MenuKeyBinding::MenuKeyBinding(const V3& position, int* binding, const UString& caption, const UString& hint)
    : MenuItem(position, caption, hint), binding(binding)
{
}

void MenuKeyBinding::tick(double time, double dt)
{
    MenuItem::tick(time, dt);
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    // The popup writes through this pointer to capturedKey, so the item has to outlive it.
    if (hovered && input && input->isAnyPointerDown() && global && global->contextManager)
        global->contextManager->addChildContext(
            new ContextKeyCapture(&capturedKey, menuText(STR_CONTROLSHINT), caption));
    // Escape (1) means "keep the old key"; the next popup clears it.
    if (capturedKey != 0 && capturedKey != DIK_ESCAPE && binding) {
        // The code is freed before the slot is written; the other way round, the sweep could wipe
        // the new binding too.
        if (global) global->configuration.unbindKey(capturedKey);
        *binding = capturedKey;
        // Left set, the code would be bound again on every tick and taken from any control given
        // it later.
        capturedKey = 0;
    }
}

void MenuKeyBinding::renderOverlay(const V3& position)
{
    if (!binding || !font) return;
    const UString name = inputCodeName(*binding);
    Renderable placement;
    placement.bSkipVisibility = true;
    placement.rotation = rotation;
    const float fit = getCaptionFitScale(name);
    placement.scale = V3(scale.x * fit, scale.y * fit, 1.0f);
    placement.position = position;
    placement.color = captionColor;
    placement.updateXform();
    if (shadowed)
        font->renderShadowed(placement, 0x14, V3(0.0f, -2.0f, 0.0f), 0x40000000u, name);
    else
        font->render(placement, 0x14, name);
}

ContextKeyCapture::ContextKeyCapture(int* keyTarget, const UString& title, const UString& text) : keyTarget(keyTarget)
{
    this->title = title;
    this->text = text;
    bShowPointer = false;
    okCaption.clear();
    buildLayout();
    // A leftover Escape would otherwise close the popup on its first tick without a press.
    if (keyTarget) *keyTarget = 0;
}

void ContextKeyCapture::tickContents(double time, double dt)
{
    ContextPopup::tickContents(time, dt);
    const ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (!input || !keyTarget) return;
    // Of several codes that went down in one frame the lowest is taken.
    for (int k = 1; k < ZeqInput::CODE_COUNT; ++k) {
        if (input->wasKeyPressed(k)) {
            *keyTarget = k;
            // Returning here keeps the popup open this frame, so a different key pressed in the
            // next frame still replaces the stored one.
            return;
        }
    }
    if (*keyTarget != 0) bDone = true;
}
