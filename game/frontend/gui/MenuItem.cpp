// Menu items, buttons, back buttons and panels.
#include "game/frontend/gui/MenuItem.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/TouchPoint.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/effects/NinePatchQuad.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"
#include "game/frontend/gui/ContextPopup.h"
#include "game/session/GameHelpers.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Builds, animates and draws the framed menu items. An item's tick derives the hover from the
// current context's pointer, and from that the highlight, wobble and caption colour that render
// then uses. MenuButton lets this run first, then follows the pointer from press to release and
// calls onClick, directly or after a question. Frame patches are made here as new objects over
// shared quads and belong to the renderable whose skin they become.
NinePatchQuad* makeMenuNinePatch(const UString& skinSet, int frameIndex)
{
    Texture* set = findOptionalTexture(skinSet);
    if (!set || int(set->skins.size()) <= frameIndex) {
        // The progress bar's frame (0) and fill (1) stand in for frames and highlights.
        set = findOptionalTexture(u"gui-game-progressBar");
        frameIndex = frameIndex == 1 ? 1 : 0;
    }
    if (!set || int(set->skins.size()) <= frameIndex) return nullptr;
    auto* source = dynamic_cast<Quad*>(set->skins[frameIndex]);
    return source ? new NinePatchQuad(source) : nullptr;
}

namespace
{
ZeqInput* input()
{
    return zeq ? zeq->pZeqInput : nullptr;
}

uint32_t channel(UColor c, int shift)
{
    return (uint32_t(c) >> shift) & 0xFFu;
}

// Mixes the four bytes separately, alpha included, and drops fractions: 0xF0 to 0xFF at 0.5 gives
// 247. t must stay within 0..1, or a byte could spill into its neighbours.
UColor blend(UColor from, UColor to, double t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double a = channel(from, shift), b = channel(to, shift);
        out |= uint32_t(int(a + (b - a) * t)) << shift;
    }
    return out;
}

bool shadowSwitch()
{
    return zeq && zeq->pZeqGraphics && zeq->pZeqGraphics->bHighDetail;
}
} // namespace

MenuItem::MenuItem(const V3& position, const UString& caption, const UString& hint)
    : captionLocation(menuLayout.captionStart), caption(caption), hint(hint)
{
    const ZeqGraphics* g = zeq ? zeq->pZeqGraphics : nullptr;
    // Strictly under half the screen's width counts as narrow: a 390 unit viewport on an 800 unit
    // screen takes the small font, 400 the medium one.
    const bool bNarrow = g && g->screenWidth > 0 && float(g->viewportWidth) / float(g->screenWidth) < 0.5f;
    if (global) font = bNarrow ? global->fontSmall : global->fontMedium;
    V3 p = position;
    // Callers pass unmirrored positions; the layout's sign flips x here.
    p.x *= menuLayout.mirrorSignF;
    setPosition(p);
    highlightSprite.setPosition(p);
    setSkins(u"gui-game-editbox", 25, 0, 0, 25);
    // Has to follow setSkins, because the width is set on the patches which that call creates.
    setWidth(256);
}

MenuItem::~MenuItem() = default;

void MenuItem::setSkins(const UString& skinSet, int left, int top, int bottom, int right)
{
    NinePatchQuad* newFrame = makeMenuNinePatch(skinSet, 0);
    NinePatchQuad* newHighlight = makeMenuNinePatch(skinSet, 1);
    if (newFrame) newFrame->setInsets(left, top, bottom, right);
    if (newHighlight) newHighlight->setInsets(left, top, bottom, right);
    // Ownership is off during the swap, so the old frame is released once, by the netDelete below,
    // after the skin has moved to the new one. The highlight follows the same order.
    bOwnsSkin = false;
    setSkin(newFrame);
    bOwnsSkin = newFrame != nullptr;
    if (frame) frame->netDelete();
    frame = newFrame;
    highlightSprite.bOwnsSkin = false;
    highlightSprite.setSkin(newHighlight);
    highlightSprite.bOwnsSkin = newHighlight != nullptr;
    if (highlight) highlight->netDelete();
    highlight = newHighlight;
    updateXform();
}

void MenuItem::setWidth(int width)
{
    if (frame) frame->setSize(float(width), 0.0f);
    if (highlight) highlight->setSize(float(width), 0.0f);
    updateXform();
    highlightSprite.updateXform();
}

float MenuItem::frameWidth() const
{
    return frame ? frame->width : 256.0f;
}

float MenuItem::frameHeight() const
{
    return frame ? frame->height : 40.0f;
}

// An item has a single point, index 0. It lies a quarter of the height below the centre, still on
// the frame: 10 units down for a height of 40.
V3 MenuItem::getNavigationPoint(int index)
{
    if (index != 0) return NO_NAVIGATION_POINT;
    auto* menu = dynamic_cast<ContextMenu*>(parent);
    const V3 point(position.x, position.y - frameHeight() / 4.0f, position.z);
    if (menu) return menu->worldToPointer(point);
    const float w = float(gameScreenWidth());
    const float h = zeq && zeq->pZeqGraphics ? float(zeq->pZeqGraphics->screenHeight) : 480.0f;
    return V3(point.x + w / 2.0f, point.y + h / 2.0f, point.z);
}

void MenuItem::onClick()
{
    clicked = true;
    playOptionalSound(u"mouseClick");
}

float MenuItem::getCaptionFitScale(const UString& text) const
{
    // The frame's height is taken off its width to leave space at the ends: 256 by 40 leaves 216,
    // so a text 432 wide gets scale 0.5. With 10 units or less the text is not shrunk at all.
    const int room = int(frameWidth() - frameHeight());
    if (room <= 10 || !font) return 1.0f;
    const float width = font->measureText(false, nullptr, 0, text).width;
    return width > float(room) ? float(room) / width : 1.0f;
}

// Uses zoom rather than scale, so the wobble does not move the hover edges; rotation is not
// considered. The left and lower edges belong to the item and the right and upper ones do not, so
// two adjoining items do not both claim their common edge. zoom must not be zero.
bool MenuItem::containsPoint(const V3& world) const
{
    const V3 local((world.x - position.x) / zoom, (world.y - position.y) / zoom, 0.0f);
    const float hw = frameWidth() / 2.0f, hh = frameHeight() / 2.0f;
    return -hw <= local.x && local.x < hw && -hh <= local.y && local.y < hh;
}

void MenuItem::showFullHighlight()
{
    highlightLevel = 1.0;
    // tick normally derives this colour from the level; setting it here makes a draw before the
    // next tick match.
    if (!disabled) captionColor = highlightColor;
}

void MenuItem::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    ZeqInput* in = input();
    Context* context = zeq ? zeq->currentContext : nullptr;
    const bool bInside = context && containsPoint(context->pointerPosition);
    // alwaysHighlighted counts as hovering wherever the pointer is, so code that depends on
    // hovered, such as typing into an edit box, runs as well.
    hovered = bInside || alwaysHighlighted;

    // Touch switches the highlight at once with the press. Otherwise it fades by 4 per second, a
    // quarter of a second from end to end: a dt of 0.05 moves it by 0.2.
    if (in && in->inputMode == INPUT_MODE_TOUCH)
        highlightLevel = (hovered && in->isPointerPressed(0)) ? 1.0 : 0.0;
    else
        highlightLevel += (hovered ? 4.0 : -4.0) * dt;
    highlightLevel = std::clamp(highlightLevel, 0.0, 1.0);

    pulse = std::max(0.0f, pulse - 4.0f * float(dt));
    if (hovered && !disabled && in && in->isAnyPointerDown()) pulse = 1.0f;
    // The pulse runs from 1 to 0 in a quarter of a second, and the sine is zero at both ends, so
    // the wobble starts and ends at rest. At 0.75 m is 1.1125, wider and flatter; at 0.25 it is
    // 0.9625, narrower and taller. Dividing y by m keeps the area constant.
    const float m = 1.0f + 0.15f * pulse * std::sin(-2.0f * std::numbers::pi_v<float> * pulse);
    const V3 wobble(zoom * m, zoom / m, 1.0f);
    if (!(wobble == scale)) setScale(wobble);

    captionColor = disabled ? disabledColor : blend(normalColor, highlightColor, highlightLevel);
}

void MenuItem::drawFrame(float dy, UColor colour)
{
    if (!pSkin || !zeq || !zeq->pZeqGraphics || !zeq->pZeqGraphics->dxDevice) return;
    const V3 kept = position;
    const UColor keptColour = color;
    position.y += dy;
    color = colour;
    updateXform();
    zeq->pZeqGraphics->dxDevice->setTransform(GFXTS_WORLD, &xform);
    setupColorStages();
    pSkin->render(this);
    // The transform is rebuilt after the restore because render places the caption through it.
    position = kept;
    color = keptColour;
    updateXform();
}

void MenuItem::render()
{
    if (bHidden) return;
    // The shadow goes first, two units lower, so that the frame covers all but its edge.
    if (shadowed && shadowSwitch()) drawFrame(-2.0f, 0x40000000u);
    Renderable::render();
    if (!disabled && highlightLevel > 0.0 && highlightSprite.pSkin) {
        // The highlight is a separate renderable and has to follow the wobble, or it would no
        // longer cover the frame.
        if (!(highlightSprite.scale == scale)) highlightSprite.setScale(scale);
        const uint32_t alpha = uint32_t(255.0 * std::clamp(highlightLevel, 0.0, 1.0));
        highlightSprite.color = (highlightSprite.color & 0x00FFFFFFu) | (alpha << 24);
        highlightSprite.render();
    }
    renderOverlay(position);
    const float screenH = zeq && zeq->pZeqGraphics ? float(zeq->pZeqGraphics->screenHeight) : 480.0f;
    const float screenW = zeq && zeq->pZeqGraphics ? float(zeq->pZeqGraphics->screenWidth) : 800.0f;
    FontQuad* small = global ? global->fontSmall : nullptr;
    if (hovered && small) {
        // A disabled item still shows a line, its disabledHint, which can say why it does not
        // respond.
        const UString& shown = disabled ? disabledHint : hint;
        const auto* menu = dynamic_cast<const ContextMenu*>(parent);
        const V3 at(0.0f, menu ? menu->hintBottom() : ContextMenu::HINT_GAP - screenH / 2.0f, 0.0f);
        float hintScale = HINT_SCALE;
        const float width = small->measureText(false, nullptr, 0, shown).width;
        const float room = screenW - 2.0f * HINT_SIDE_MARGIN;
        // On an 800 unit screen the room is 784: a hint 1000 wide would take 1300 at the usual
        // scale, so it shrinks to 0.784.
        if (width * hintScale > room && width > 0.0f) hintScale = room / width;
        hintPlacement.bSkipVisibility = true;
        hintPlacement.scale = V3(hintScale, hintScale, 1.0f);
        hintPlacement.position = at;
        hintPlacement.color = 0xFFFFFFFFu;
        hintPlacement.updateXform();
        if (shadowSwitch())
            small->renderShadowed(hintPlacement, 0x24, V3(0.0f, -1.0f, 0.0f), 0x80000000u, shown);
        else
            small->render(hintPlacement, 0x24, shown);
    }

    const float w = frameWidth(), h = frameHeight();
    V3 offset;
    TextAlignFlags flags = 0;
    float captionScale = 1.0f;
    switch (captionLocation) {
    case CAPTION_LEFT:
        offset = V3(-w / 2.0f - CAPTION_GAP, 0.0f, 0.0f);
        flags = 0x18;
        break;
    case CAPTION_INSIDE:
        flags = 0x14;
        captionScale = getCaptionFitScale(caption);
        break;
    case CAPTION_RIGHT:
        offset = V3(w / 2.0f + CAPTION_GAP, 0.0f, 0.0f);
        flags = 0x12;
        break;
    case CAPTION_ABOVE:
        offset = V3(0.0f, h / 2.0f + CAPTION_GAP, 0.0f);
        flags = 0x24;
        break;
    default:
        ZEQ_ERROR(u"Invalid caption location.");
    }
    if (!font || caption.empty()) return;
    // An inside caption was already fitted to the frame above. One outside shrinks to its room:
    // 400 units in a room of 300 give 0.75.
    if (captionLocation != CAPTION_INSIDE && captionRoom > 0.0f) {
        const float width = font->measureText(false, nullptr, 0, caption).width;
        if (width > captionRoom) captionScale = captionRoom / width;
    }
    // Applied last, so the cap limits fitted captions too and never enlarges one.
    captionScale = std::min(captionScale, captionScaleCap);
    // The offset is in the item's own space, so it follows the wobble and any rotation; the frame's
    // origin is its centre.
    const Vec3 world = vec3TransformCoord(toVec3(offset), xform);
    captionPlacement.bSkipVisibility = true;
    captionPlacement.rotation = rotation;
    captionPlacement.scale = V3(scale.x * captionScale, scale.y * captionScale, 1.0f);
    captionPlacement.position = toV3(world);
    captionPlacement.color = captionColor;
    captionPlacement.updateXform();
    if (shadowed && !disabled)
        font->renderShadowed(captionPlacement, flags, V3(0.0f, -2.0f, 0.0f), 0x40000000u, caption);
    else
        font->render(captionPlacement, flags, caption);
}

MenuButton::MenuButton(const V3& position, const UString& caption, const UString& hint)
    : MenuItem(position, caption, hint)
{
    setSkins(u"gui-game-button", 25, 0, 0, 25);
    // setSkins has just replaced the patches, so the width given by the base constructor must be
    // set again.
    setWidth(256);
    captionLocation = CAPTION_INSIDE;
}

void MenuButton::tick(double time, double dt)
{
    MenuItem::tick(time, dt);
    ZeqInput* in = input();
    TouchPoint* first = in ? in->getTouchPoint(0) : nullptr;
    if (!disabled && !bHidden && first) {
        // Claiming on the press ties the later release to this button; a pointer that already has
        // a claimant is left alone.
        if (hovered && first->bDown && !first->claimant) first->claimant = this;
        // A release off the button still clicks if the pointer has not moved far, which forgives a
        // small slip; after a long move it must end over the button.
        if (first->bUp && first->claimant == this && (!first->bMovedFar || hovered)) {
            if (confirmTitle.empty() && confirmText.empty()) {
                onClick();
            } else if (global && global->contextManager) {
                auto* popup = new ContextPopup();
                popup->title = confirmTitle;
                popup->text = confirmText;
                popup->okCaption = menuText(STR_YES);
                popup->cancelCaption = menuText(STR_NO);
                // A button asks only before what cannot be taken back (a reset, a deletion): a
                // habitual Enter must answer NO.
                popup->defaultChoice = 1;
                // The answer arrives in this button's own field, so the button must outlive the
                // popup.
                popup->result = &confirmResult;
                popup->buildLayout();
                global->contextManager->addChildContext(popup);
            }
        }
    }
    // The answer is picked up by a tick after the question, outside the pointer test above. 0 is
    // YES; going back to -1 makes one answer click once.
    if (confirmResult == 0) {
        onClick();
        confirmResult = -1;
    }
}

void MenuBackButton::onClick()
{
    // The base call keeps the click flag and the sound; the context ended below is the manager's
    // last child, whichever screen holds the button.
    MenuButton::onClick();
    if (global && global->contextManager)
        if (auto* top = dynamic_cast<Context*>(static_cast<ZeqBase*>(global->contextManager->lastChild)))
            top->bDone = true;
}

MenuPanel::MenuPanel(const V3& position, bool alternateFrame, const UString& title, float width, float height)
    : title(title)
{
    setPosition(position);
    panel = makeMenuNinePatch(u"gui-game-panel", alternateFrame ? 2 : 0);
    // Without a patch the panel has no frame, and render still draws the title, with a height of 0
    // unless another skin is set.
    if (panel) {
        panel->setInsets(25, 25, 25, 25);
        panel->setSize(width, height);
        setSkin(panel);
        bOwnsSkin = true;
    }
}

void MenuPanel::render()
{
    if (bHidden) return;
    Renderable::render();
    FontQuad* medium = global ? global->fontMedium : nullptr;
    if (!medium || title.empty()) return;
    const float h = pSkin ? pSkin->height : 0.0f;
    // The title sits 30 units below the top edge: a panel 200 high centred at y = 0 has it at 70.
    medium->drawText(V3(position.x, position.y + h / 2.0f - 30.0f, position.z), TITLE_COLOUR, 0x14, title);
}
