// Check boxes.
#include "game/frontend/gui/MenuCheckbox.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/fonts/FontQuad.h"
#include "game/shell/Global.h"

// Draws the selection mark and runs the check boxes. The base tick settles the hover first; a
// press then flips the bound bool and calls onClick, which the configuration's variant replaces.
// Drawing reads the bool itself, so a change made elsewhere shows too.
void drawMenuMark(MenuItem& item, FontQuad* font, char16_t glyph)
{
    if (!font) return;
    Renderable placement;
    placement.bSkipVisibility = true;
    placement.rotation = item.rotation;
    placement.scale = item.scale;
    placement.position = item.local2world(V3());
    placement.color = item.captionColor;
    placement.updateXform();
    font->render(placement, 0x14, UString(1, glyph));
}

MenuCheckbox::MenuCheckbox(const V3& position, bool* value, const UString& caption, const UString& hint)
    : MenuItem(position, caption, hint), value(value)
{
    setWidth(WIDTH);
}

void MenuCheckbox::tick(double time, double dt)
{
    MenuItem::tick(time, dt);
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    // A null value leaves the box inert: nothing flips here and render draws no mark.
    if (!hovered || disabled || !value || !input || !input->isAnyPointerDown()) return;
    *value = !*value;
    onClick();
}

void MenuCheckbox::render()
{
    MenuItem::render();
    if (bHidden || !value || !*value) return;
    drawMenuMark(*this, global ? global->fontMedium : nullptr, MENU_MARK_GLYPH);
}

void MenuConfigCheckbox::onClick()
{
    // Runs after the flip, so the configuration applied already holds the new value.
    if (global) global->applyConfiguration(-1, -1);
}
