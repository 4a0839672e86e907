// Radio buttons.
#include "game/frontend/gui/MenuRadioButton.h"

#include "game/frontend/gui/MenuCheckbox.h"

// Stores the button's number in an int on click and compares against the same int when drawing, so
// buttons sharing one target exclude each other. With a null target a click stores nothing and no
// mark is drawn.
MenuRadioButton::MenuRadioButton(const V3& position, int* target, int value, const UString& caption,
                                 const UString& hint)
    : MenuButton(position, caption, hint), target(target), value(value)
{
    setWidth(WIDTH);
    captionLocation = menuLayout.captionEnd;
}

void MenuRadioButton::onClick()
{
    MenuButton::onClick();
    if (target) *target = value;
}

void MenuRadioButton::render()
{
    MenuItem::render();
    if (bHidden || !target || *target != value) return;
    drawMenuMark(*this, font, MENU_MARK_GLYPH);
}
