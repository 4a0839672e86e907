// The one-line text entry of the menus: while the pointer is over it (or it is always highlighted)
// it takes the character typed in each frame, if it is one of the 94 allowed ones and the text is
// shorter than its maximum, and backspace removes the last character. Every hovered tick it writes
// its text into the owner's string. A cursor blinks after the text four times a second.
#pragma once

#include "game/frontend/gui/MenuItem.h"

class MenuEditBox : public MenuItem
{
public:
    static constexpr char16_t BACKSPACE = 8;
    static constexpr char16_t CURSOR = u'_';

    // `target` may be null; its text is where the box starts.
    MenuEditBox(const V3& position, UString* target, int maxLength, const UString& caption, const UString& hint);

    // While hovered, takes every character typed since the last frame, in order, and the keys that
    // typed them (isTextKey): they are the box's, not the game's.
    void tick(double time, double dt) override;
    void renderOverlay(const V3& position) override;
    // One typed unit: Backspace takes the last character away (both units of a pair), an allowed
    // one is added while there is room for its whole character.
    void typeCharacter(char16_t c);
    // Whether the key that typed the character is a text line's: a printable character's, allowed
    // or not, and Backspace's. Enter, Escape and Tab stay keys that the screens act on.
    static bool isTextKey(char16_t c);
    // A character was typed while hovered (taken or not).
    virtual void onTextTyped() {}
    // Copies the text into the target, when there is one.
    virtual void commitText();

    // "!" to "_" (the apostrophe again in place of the grave accent), "a" to "}" and the space:
    // no grave accent, no tilde.
    static const UString& allowedCharactersTable();

    UString allowedCharacters;
    UString text;
    int maxLength;
    UString* target;
    bool cursorVisible = false;
};
