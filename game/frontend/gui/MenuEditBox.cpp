// The menu edit box.
#include "game/frontend/gui/MenuEditBox.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/fonts/FontQuad.h"

#include <algorithm>
#include <cmath>

// Edits one line of text in a working copy. While hovered, tick passes each typed character to
// typeCharacter, takes the text keys from the input and commits the copy to the target. The target
// is read just once, in the constructor, so a later outside change to it is overwritten by the
// next hovered tick. Each box copies the table of allowed characters and can change its own set.
const UString& MenuEditBox::allowedCharactersTable()
{
    static const UString table = [] {
        UString t;
        for (char16_t c = 0x21; c <= 0x5F; ++c)
            t.push_back(c);
        t.push_back(u'\'');
        for (char16_t c = 0x61; c <= 0x7D; ++c)
            t.push_back(c);
        t.push_back(u' ');
        return t;
    }();
    return table;
}

MenuEditBox::MenuEditBox(const V3& position, UString* target, int maxLength, const UString& caption,
                         const UString& hint)
    : MenuItem(position, caption, hint), allowedCharacters(allowedCharactersTable()),
      text(target ? *target : UString()), maxLength(maxLength), target(target)
{
}

void MenuEditBox::commitText()
{
    if (target && target != &text) *target = text;
}

void MenuEditBox::tick(double time, double dt)
{
    MenuItem::tick(time, dt);
    if (disabled) {
        cursorVisible = false;
        return;
    }
    if (hovered) {
        ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
        if (input) {
            // Held in a local string, so taking a key inside the loop cannot disturb the
            // characters being walked.
            const UString typed = input->typedCharacters();
            for (size_t i = 0; i < typed.size(); ++i) {
                typeCharacter(typed[i]);
                if (isTextKey(typed[i])) input->takeTypedKey(i);
            }
        }
        commitText();
    }
    // The state changes every eighth of a second: at 0.1 s the count is 0 and the cursor shows, at
    // 0.2 s it is 1 and hidden.
    cursorVisible = hovered && static_cast<long long>(std::floor(time * 8.0)) % 2 == 0;
}

bool MenuEditBox::isTextKey(char16_t c)
{
    return c == BACKSPACE || c >= u' ';
}

void MenuEditBox::typeCharacter(char16_t c)
{
    if (c == BACKSPACE) {
        eraseTextCharacter(text);
    } else if (c != 0) {
        // A negative maximum counts as 0; converted to size_t directly it would become a huge
        // limit.
        if (allowedCharacters.find(c) != UString::npos) typeTextUnit(text, c, size_t(std::max(maxLength, 0)));
        onTextTyped();
    }
}

void MenuEditBox::renderOverlay(const V3& position)
{
    if (!font) return;
    const float fit = getCaptionFitScale(text);
    const V3 s(fit * scale.x, fit * scale.y, 1.0f);
    // Measured with the cursor, so that the text does not move as it blinks.
    const float w = font->measureText(false, nullptr, 0, text + CURSOR).width;
    Renderable placement;
    placement.bSkipVisibility = true;
    placement.rotation = rotation;
    placement.scale = s;
    // The half width is cut to a whole number, which keeps the start steady: 101 units at scale 1
    // move it left by 50.
    placement.position = V3(position.x - float(int(w * s.x / 2.0f)), position.y, position.z);
    placement.color = captionColor;
    placement.updateXform();
    font->render(placement, 0x12, cursorVisible ? text + CURSOR : text);
}
