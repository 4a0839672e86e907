// Colour and paint swatches.
#include "game/frontend/gui/ColorSwatch.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/images/Texture.h"
#include "game/frontend/gui/ContextPopup.h"
#include "game/frontend/gui/MenuCheckbox.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"

#include <numbers>

// Lets the player pick a paint pattern or a 32-bit value from a set of patches. The base class
// turns a press into onClick() when unlocked and into a message popup when locked, and its
// render() lays the swatch's picture and then a lock or selection mark over the patch. The derived
// classes write their value through target and compare against it in isSelected(), so swatches
// sharing a target act as one exclusive group with no selected flag to keep in step.
ColorSwatch::ColorSwatch(bool unlocked) : MenuItem(V3(), UString(), UString()), unlocked(unlocked)
{
    setSkins(u"gui-game-colorSwatch", INSET, 0, 0, INSET);
    setWidth(WIDTH);
    captionLocation = CAPTION_INSIDE;
    shadowed = false;
}

void ColorSwatch::tick(double time, double dt)
{
    MenuItem::tick(time, dt);
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (!hovered || disabled || !input || !input->isAnyPointerDown()) return;
    if (unlocked) {
        onClick();
        return;
    }
    if (!global || !global->contextManager) return;
    auto* popup = new ContextPopup();
    popup->text = menuText(STR_FEATURELOCKED);
    popup->buildLayout();
    global->contextManager->addChildContext(popup);
}

void ColorSwatch::render()
{
    MenuItem::render();
    // The base class has already been called by now, so the parts added below need their own test
    // for a hidden swatch.
    if (bHidden) return;
    renderSwatch();
    // The lock goes first: a locked swatch whose value is the current one shows the lock, not the
    // selection mark.
    if (!unlocked)
        drawMenuMark(*this, font, LOCK_GLYPH);
    else if (isSelected())
        drawMenuMark(*this, font, MENU_MARK_GLYPH);
    // Debug builds name the colour under the patch.
    FontQuad* small = global ? global->fontSmall : nullptr;
    // The mask drops the alpha byte, so 0xFF005980 is written as 005980.
    if (zeq && !zeq->bRelease && small)
        small->drawText(V3(position.x, position.y - 10.0f, position.z), 0xFF000000u, 0x14,
                        formatString(u"%06x", unsigned(uint32_t(color) & 0x00FFFFFFu)));
}

PaintSwatch::PaintSwatch(bool unlocked, int* target, int value, Texture* shadowSkins, Texture* patternSkins)
    : ColorSwatch(unlocked), target(target), value(value), shadowSkins(shadowSkins), patternSkins(patternSkins)
{
    color = PATCH_COLOUR;
}

void PaintSwatch::onClick()
{
    if (target) *target = value;
}

bool PaintSwatch::isSelected()
{
    return target && *target == value;
}

void PaintSwatch::drawMiddleFrame(Texture* set, UColor colour)
{
    if (!set || set->skins.empty()) return;
    // An even count takes the later of the two middle frames: 4 frames give index 2, as do 5.
    Skin* skin = set->skins[set->skins.size() / 2];
    if (!skin) return;
    Renderable placement;
    placement.bSkipVisibility = true;
    placement.bOwnsSkin = false;
    placement.rotation = V3(0.0f, 0.0f, std::numbers::pi_v<float> / 2.0f);
    placement.scale = V3(0.5f, 0.5f, 1.0f);
    placement.color = colour;
    placement.setSkin(skin);
    // In the swatch's own space: its world transform applies after the placement's.
    placement.setPostMatrix(xform);
    placement.render();
    // The skin belongs to the texture set, so it is detached before the local placement is
    // destroyed.
    placement.setSkin(nullptr);
}

void PaintSwatch::renderSwatch()
{
    // The half-transparent black shadow must be drawn before the pattern, or it would darken it.
    drawMiddleFrame(shadowSkins, 0x80000000u);
    drawMiddleFrame(patternSkins, 0xFFFFFFFFu);
}

ColorValueSwatch::ColorValueSwatch(bool unlocked, uint32_t* target, uint32_t value)
    : ColorSwatch(unlocked), target(target), value(value)
{
}

void ColorValueSwatch::onClick()
{
    if (target) *target = value;
}

bool ColorValueSwatch::isSelected()
{
    // All 32 bits are compared, so a colour that differs only in alpha does not count as chosen.
    return target && *target == value;
}
