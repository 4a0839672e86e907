// The numeric spinner and the volume bar.
#include "game/frontend/gui/MenuSpinner.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/Language.h"
#include "engine/media/fonts/FontQuad.h"
#include "game/shell/Global.h"

#include <algorithm>

namespace
{
// Steps an integer by arrow presses and draws it as a number or as a row of marks. Arrow keys are
// only counted when they arrive; the next tick turns them and any pointer press into steps, clamps
// the value and then calls onClick, so an override sees the final value. Right-to-left layouts
// swap which arrow counts up, in stepping and drawing alike.
bool rightToLeft()
{
    return menuLayout.mirrorSign < 0;
}

// Left squared to spare the root; the limit of 2500 it is compared with means 50 units.
float squaredDistance(const V3& a, const V3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
} // namespace

MenuSpinner::MenuSpinner(const V3& position, int* value, int minimum, int maximum, int step, const UString& caption,
                         const UString& hint)
    : MenuItem(position, caption, hint), value(value), minimum(minimum), maximum(maximum), step(step)
{
}

void MenuSpinner::tick(double time, double dt)
{
    MenuItem::tick(time, dt);
    // Taken and cleared before the early return, so keys counted while the item is disabled are
    // not replayed once it is enabled.
    const int arrowKeys = pendingArrowKeys;
    pendingArrowKeys = 0;
    if (disabled || !value) return;
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    const bool bPressed = hovered && input && input->isAnyPointerDown();
    if (!bPressed && arrowKeys == 0) return;
    // Right to left the left arrow counts up.
    const int rightward = rightToLeft() ? -step : step;
    *value += arrowKeys * rightward;
    if (bPressed) {
        const float w = frameWidth();
        const V3 leftArrow = local2world(V3(ARROW_INSET - w / 2.0f, 0.0f, 0.0f));
        const V3 rightArrow = local2world(V3(w / 2.0f - ARROW_INSET, 0.0f, 0.0f));
        // A press implies a non-null input, which implies a non-null zeq, so no check is needed
        // here.
        Context* context = zeq->currentContext;
        const V3 p = context ? context->pointerPosition : V3();
        // The two tests are independent: a press within reach of both arrows steps down and up and
        // leaves the value as it was.
        if (squaredDistance(leftArrow, p) < ARROW_REACH_SQUARED) *value -= rightward;
        if (squaredDistance(rightArrow, p) < ARROW_REACH_SQUARED) *value += rightward;
    }
    // Clamping comes after all steps: at 23 of 24 with step 1, three right presses give 26, then
    // 24.
    if (*value < minimum) *value = minimum;
    if (*value > maximum) *value = maximum;
    // Runs even when the value did not change, such as for a press between the arrows.
    onClick();
}

bool MenuSpinner::keepsArrowKey(int direction)
{
    return !disabled && value && (direction == ContextMenu::NAV_LEFT || direction == ContextMenu::NAV_RIGHT);
}

void MenuSpinner::onArrowKey(int direction)
{
    // Anything but NAV_RIGHT counts as left, so callers should pass only directions that
    // keepsArrowKey accepted. Right, right, left leaves 1.
    pendingArrowKeys += direction == ContextMenu::NAV_RIGHT ? 1 : -1;
}

void MenuSpinner::render()
{
    MenuItem::render();
    if (disabled || bHidden || !font || !value) return;
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    UColor colour = normalColor;
    // Outside touch mode the arrows fade with the highlight: level 0.5 gives alpha 127, level 0
    // makes them invisible. In touch mode they keep the normal colour.
    if (!input || input->inputMode != INPUT_MODE_TOUCH) {
        const uint32_t alpha = uint32_t(255.0 * std::clamp(highlightLevel, 0.0, 1.0));
        colour = (uint32_t(highlightColor) & 0x00FFFFFFu) | (alpha << 24);
    }
    const float w = frameWidth();
    // An arrow is drawn only while the value can still move its way, so it vanishes at the end of
    // the range.
    const bool bLeft = rightToLeft() ? *value < maximum : *value > minimum;
    const bool bRight = rightToLeft() ? *value > minimum : *value < maximum;
    if (bLeft)
        font->drawText(V3(position.x - (w / 2.0f - GLYPH_INSET), position.y, position.z), colour, 0x12,
                       UString(1, LEFT_ARROW_GLYPH));
    if (bRight)
        font->drawText(V3(position.x + (w / 2.0f - GLYPH_INSET), position.y, position.z), colour, 0x18,
                       UString(1, RIGHT_ARROW_GLYPH));
}

void MenuSpinner::drawCentredText(const V3& position, const UString& text, float fit)
{
    if (!font) return;
    Renderable placement;
    placement.bSkipVisibility = true;
    placement.rotation = rotation;
    placement.scale = V3(scale.x * fit, scale.y * fit, 1.0f);
    placement.position = position;
    placement.color = captionColor;
    placement.updateXform();
    // The font draws the shadow only where the shadow switch is on.
    if (shadowed)
        font->renderShadowed(placement, 0x14, V3(0.0f, -2.0f, 0.0f), 0x40000000u, text);
    else
        font->render(placement, 0x14, text);
}

void MenuSpinner::renderOverlay(const V3& position)
{
    if (!value) return;
    drawCentredText(position, formatString(u"%d", *value), 1.0f);
}

MenuVolumeBar::MenuVolumeBar(const V3& position, int* value, int minimum, int maximum, const UString& caption,
                             const UString& hint)
    : MenuSpinner(position, value, minimum, maximum, 1, caption, hint)
{
}

void MenuVolumeBar::renderOverlay(const V3& /*position*/)
{
    if (!value) return;
    // Right to left the row grows from the right end.
    const float x0 = rightToLeft() ? -FIRST_MARK_X : FIRST_MARK_X;
    // Three units put marks at -84, -77 and -70, or at 84, 77 and 70 right to left; zero draws
    // none.
    const float dx = rightToLeft() ? -MARK_SPACING : MARK_SPACING;
    for (int i = 0; i < *value; ++i)
        drawCentredText(local2world(V3(x0 + float(i) * dx, 0.0f, 0.0f)), u"|", 1.0f);
}

void MenuVolumeBar::onClick()
{
    MenuSpinner::onClick();
    if (global) global->applyConfiguration(-1, -1);
}
