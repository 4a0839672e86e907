// The choice item.
#include "game/frontend/gui/MenuChoice.h"

#include <algorithm>

// Shows a spinner's number as words: renderOverlay fetches the text, shrinks it to the frame and
// draws it centred. The constructors differ in the source of the text, language ids or the owner's
// array.
MenuChoice::MenuChoice(const V3& position, int* value, int minimum, int maximum, int firstTextId,
                       const UString& caption, const UString& hint)
    : MenuSpinner(position, value, minimum, maximum, 1, caption, hint), firstTextId(firstTextId)
{
}

MenuChoice::MenuChoice(const V3& position, int* value, int minimum, int maximum, const UString* choices,
                       const UString& caption, const UString& hint)
    : MenuSpinner(position, value, minimum, maximum, 1, caption, hint), choices(choices)
{
}

UString MenuChoice::shownText() const
{
    if (!value) return UString();
    // Clamped for drawing only: an index past the range would read past the texts.
    const int index = std::max(minimum, std::min(*value, maximum));
    // Ids go before the array, and 0 means none: with a first id of 500, value 2 shows text 502.
    if (firstTextId != 0) return menuText(firstTextId + index);
    if (choices && index >= 0) return choices[index];
    return UString();
}

void MenuChoice::renderOverlay(const V3& position)
{
    const UString text = shownText();
    drawCentredText(position, text, getCaptionFitScale(text));
}
