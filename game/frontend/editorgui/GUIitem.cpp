// Themed items: looks chosen from the dispatcher's hover and focus, captions cut to the frame.
#include "game/frontend/editorgui/GUIitem.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/PointerDispatcher.h"
#include "engine/media/effects/NinePatchQuad.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Quad.h"
#include "game/frontend/editorgui/GUItheme.h"
#include "game/shell/Global.h"

#include <algorithm>

namespace
{

// Draws a themed frame with its caption and hint, and picks the look from the dispatcher's hover
// and focus. The constructor copies the theme's measures, lets the theme's setStyle() call back
// into setSkin(), and then setSize() puts the first frame on show. On each tick the highlight
// level and tint are updated; render() swaps the frame if the state changed and draws with that
// tint. pSkin only borrows one of the three owned nine-patches, so it must be cleared before they
// are deleted.
PointerDispatcher* dispatcher()
{
    return zeq ? zeq->pPointerDispatcher : nullptr;
}

// Blends each of the four channels, alpha included, for a level from 0 to 1, rounding down.
// Halfway from 0xFF747A80 to 0xFFCC8B00 gives 0xFFA08240.
UColor mixChannels(UColor from, UColor to, double level)
{
    UColor out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((from >> shift) & 0xFFu), b = int((to >> shift) & 0xFFu);
        out |= UColor(int(a + (b - a) * level) & 0xFF) << shift;
    }
    return out;
}

// Multiplies channel by channel with 255 as one: 0xFF leaves the other value unchanged, and 0x80
// with 0x74 gives 128 * 116 / 255 = 58.
UColor modulate(UColor a, UColor b)
{
    UColor out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= UColor(((a >> shift) & 0xFFu) * ((b >> shift) & 0xFFu) / 255u) << shift;
    return out;
}

} // namespace

GUIitem::GUIitem(GUItheme* theme_, int32_t style) : theme(theme_)
{
    ZEQ_ASSERT(theme != nullptr);
    bHasInvXform = true;
    font = theme->font;
    frameWidth = theme->frameWidth;
    // The measures are copied before setStyle(), which may override them for this item and hands
    // the insets to the nine-patches.
    std::copy(theme->insets, theme->insets + 4, insets);
    theme->setStyle(this, style);
    // Also puts the normal frame on show, since setSkin() shows one only if one was shown before.
    // With GUI_STYLE_KEEP there are no skins and only the size is stored.
    setSize(0, 0);
    captionPlacement.bSkipVisibility = true;
}

GUIitem::~GUIitem()
{
    pSkin = nullptr;
    destroySkins();
}

void GUIitem::destroySkins()
{
    for (NinePatchQuad** skin : {&normalSkin, &focusSkin, &inactiveSkin}) {
        delete *skin;
        *skin = nullptr;
    }
}

void GUIitem::setSkin(Quad* const frames[FRAME_COUNT])
{
    // Remembered before pSkin is cleared: an item already showing a frame must get a new one, as
    // its old one is deleted here.
    const bool bShown = pSkin != nullptr;
    pSkin = nullptr;
    destroySkins();
    // This order must match the frame numbers: 0 inactive, 1 normal, 2 focused.
    NinePatchQuad** slots[FRAME_COUNT] = {&inactiveSkin, &normalSkin, &focusSkin};
    for (int i = 0; i < FRAME_COUNT; ++i) {
        *slots[i] = new NinePatchQuad(frames[i]);
        (*slots[i])->setInsets(insets[0], insets[1], insets[2], insets[3]);
    }
    if (bShown) Renderable::setSkin(normalSkin);
}

void GUIitem::setSize(int32_t w, int32_t h)
{
    width = w;
    height = h;
    if (!normalSkin) return;
    // The given size is the inside; the frame adds its width on both sides, so 100 x 20 with a
    // frame of 3 makes nine-patches of 106 x 26. All three are resized, so render() can swap them
    // freely.
    const float fw = float(w + 2 * frameWidth), fh = float(h + 2 * frameWidth);
    for (NinePatchQuad* skin : {normalSkin, focusSkin, inactiveSkin})
        skin->setSize(fw, fh);
    if (!pSkin) pSkin = normalSkin;
    updateXform();
}

bool GUIitem::isInactive() const
{
    for (const ZeqBase* o = this; o; o = o->getParent())
        if (o->bInputDisabled) return true;
    return false;
}

NinePatchQuad* GUIitem::currentFrame() const
{
    if (isInactive()) return inactiveSkin;
    PointerDispatcher* d = dispatcher();
    if (d && d->getFocus() == this) return focusSkin;
    return normalSkin;
}

void GUIitem::tick(double time, double dt)
{
    Renderable::tick(time, dt);
    PointerDispatcher* d = dispatcher();
    hovered = d && d->getHover() == this;
    // At 4 per second a full fade takes a quarter of a second. The clamp keeps the level within
    // the range mixChannels() needs.
    highlightLevel = std::clamp(highlightLevel + (hovered ? HIGHLIGHT_SPEED : -HIGHLIGHT_SPEED) * dt, 0.0, 1.0);
    currentColor = isInactive() ? inactiveColor : mixChannels(normalColor, highlightColor, highlightLevel);
}

void GUIitem::updateXform()
{
    Renderable::updateXform();
    // Hands the matrix on whenever it changes, so that children follow the item when it moves.
    for (ChildIterator it(this, ITERATE_INCLUDE_DISABLED); !it.bDone; it.next())
        if (auto* child = dynamic_cast<Renderable*>(it.get<ZeqBase>())) child->setPostMatrix(xform);
}

ZeqBase* GUIitem::addChild(ZeqBase* child)
{
    Renderable::addChild(child);
    // Run again at once, so that the new child has the item's matrix without waiting for the next
    // move.
    updateXform();
    return child;
}

void GUIitem::render()
{
    if (bHidden) return;
    if (NinePatchQuad* frame = currentFrame(); frame && frame != pSkin) {
        pSkin = frame;
        updateXform();
    }
    // The frame takes the row's own colour, dimmed to the highlight tint.
    const UColor own = color;
    color = modulate(own, currentColor);
    Renderable::render();
    // Put back because the tint would otherwise be multiplied in again on each frame and darken
    // the item step by step.
    color = own;
    if (hovered) renderHint();
    if (!caption.empty()) renderCaption();
    ZeqBase::render();
}

void GUIitem::renderHint()
{
    FontQuad* small = global ? global->fontSmall : nullptr;
    ZeqGraphics* g = zeq ? zeq->pZeqGraphics : nullptr;
    if (!small || !g) return;
    // y is counted from the middle of the screen: at a height of 768 the hint's bottom edge is at
    // 4 - 384 = -380.
    const V3 at(0.0f, HINT_LIFT - float(g->screenHeight / 2), 0.0f);
    if (isInactive()) {
        small->drawText(at, 0xFFFFFFFFu, TEXT_CENTER_X | TEXT_BOTTOM, inactiveHint);
        return;
    }
    // The same text in black, one unit lower and drawn first, serves as a shadow.
    if (g->bHighDetail) small->drawText(V3(at.x, at.y - 1.0f, at.z), 0xFF000000u, TEXT_CENTER_X | TEXT_BOTTOM, hint);
    small->drawText(at, 0xFFFFFFFFu, TEXT_CENTER_X | TEXT_BOTTOM, hint);
}

void GUIitem::renderCaption()
{
    const float w = pSkin ? pSkin->width : float(width), h = pSkin ? pSkin->height : float(height);
    const float s = float(theme->spacing);
    // Inside captions keep the spacing free at both ends: a width of 100 with a spacing of 4
    // leaves 92. Outside captions keep the large limit set below.
    const int32_t inside = width - 2 * theme->spacing;
    V3 offset;
    TextAlignFlags flags = 0;
    int32_t maxWidth = 9999;
    switch (captionLocation) {
    case CAPTION_LEFT:
        offset = V3(-w / 2 - s, 0, 0);
        flags = TEXT_RIGHT | TEXT_CENTER_Y;
        break;
    case CAPTION_CENTRE:
        flags = TEXT_CENTER_X | TEXT_CENTER_Y;
        break;
    case CAPTION_RIGHT:
        offset = V3(w / 2 + s, 0, 0);
        flags = 0x2 | TEXT_CENTER_Y;
        break;
    case CAPTION_ABOVE:
        offset = V3(0, h / 2 + s, 0);
        flags = TEXT_CENTER_X | TEXT_BOTTOM;
        break;
    case CAPTION_INSIDE_LEFT:
        offset = V3(s - w / 2, 0, 0);
        flags = 0x2 | TEXT_CENTER_Y;
        maxWidth = inside;
        break;
    case CAPTION_INSIDE_RIGHT:
        offset = V3(w / 2 - s, 0, 0);
        flags = TEXT_RIGHT | TEXT_CENTER_Y;
        maxWidth = inside;
        break;
    case CAPTION_INSIDE_TOP:
        offset = V3(0, h / 2 - s, 0);
        flags = 0x1 | TEXT_CENTER_X;
        maxWidth = inside;
        break;
    default:
        ZEQ_ERROR(u"Invalid caption location.");
    }
    if (!font) return;
    // The offset is in the item's own coordinates, so it goes through the item's matrix to make
    // the caption move and scale with the frame.
    captionPlacement.position = toV3(vec3TransformCoord(toVec3(offset), xform));
    captionPlacement.color = currentColor;
    captionPlacement.updateXform();
    font->renderTruncated(captionPlacement, flags, maxWidth, caption);
}

bool GUIbutton::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_CLICK) {
        // A new event, so that the button is named as sender while the click's dispatcher and
        // extra data are passed on. Its type is not EVENT_CLICK, so this method would not send it
        // a second time. The click itself ends here.
        ObjectEvent pressed;
        pressed.type = EVENT_GUI_PRESSED;
        pressed.sender = this;
        pressed.receiver = this;
        pressed.dispatcher = event->dispatcher;
        pressed.extra = event->extra;
        ZeqBase::deliverEvent(&pressed);
        return true;
    }
    return delegate ? delegate->onEvent(event) : false;
}
