// The pointer sprite.
#include "game/frontend/gui/MousePointerSprite.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/images/Texture.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>

// Moves the sprite to the current context's pointer and picks its frame from a press level that
// rises while either pointer button is held and falls otherwise. Without a frame set it still
// follows the pointer.
MousePointerSprite::MousePointerSprite()
{
    pointerFrames = findOptionalTexture(u"mousePointer");
    if (pointerFrames && !pointerFrames->skins.empty()) setSkin(pointerFrames->skins[0]);
}

void MousePointerSprite::tick(double time, double dt)
{
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (Context* context = zeq ? zeq->currentContext : nullptr)
        setPosition(V3(context->pointerPosition.x, context->pointerPosition.y, 0.0f));
    const bool bTouch = input && input->inputMode == INPUT_MODE_TOUCH;
    // In touch mode the sprite is hidden when bRelease is set or zeq is null, and otherwise drawn
    // at about a quarter opacity.
    if (!zeq || zeq->bRelease) {
        color = (color & 0x00FFFFFFu) | 0xFF000000u;
        bHidden = bTouch;
    } else {
        bHidden = false;
        color = (color & 0x00FFFFFFu) | (bTouch ? 0x40000000u : 0xFF000000u);
    }
    const bool bHeld = input && (input->isPointerPressed(0) || input->isPointerPressed(1));
    // At 8 per second a full press takes an eighth of a second.
    pressLevel = std::clamp(pressLevel + (bHeld ? 8.0f : -8.0f) * float(dt), 0.0f, 1.0f);
    if (!pointerFrames || pointerFrames->skins.empty()) return;
    const int n = int(pointerFrames->skins.size());
    // Truncation shows the last frame only at level 1: with five frames, 0.5 gives frame 2.
    const int frame = int(float(n - 1) * pressLevel);
    if (pointerFrames->skins[frame] != pSkin) setSkin(pointerFrames->skins[frame]);
}
