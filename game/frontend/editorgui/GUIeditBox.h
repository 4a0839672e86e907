// The themed one-line text field of the property inspector. Once it has the pointer dispatcher's
// focus it edits a working copy with a cursor (the tiny font's cursor glyphs 1 and 2 alternate),
// and when editing ends (Enter, Tab, Delete, or the focus leaving it) it writes the copy into
// the owner's string, if any, and sends a changed event (8) up the object tree. Typed control
// codes are dropped and the text never grows past MAX_TEXT characters.
#pragma once

#include "game/frontend/editorgui/GUIitem.h"

class GUIeditBox : public GUIitem
{
public:
    static constexpr int32_t WIDTH = 100;
    // The character the Delete key commits: the owner reads it as "clear the value".
    static constexpr char16_t CLEAR_MARK = 8;
    static constexpr char16_t CURSOR_GLYPH_A = 1;
    static constexpr char16_t CURSOR_GLYPH_B = 2;
    // Cursor glyph phases per second (two phases: the glyph alternates four times a second).
    static constexpr double CURSOR_PHASES = 8.0;
    // Longest working text; characters typed beyond it are dropped.
    static constexpr size_t MAX_TEXT = 1024;

    explicit GUIeditBox(GUItheme* theme);

    void tick(double time, double dt) override;
    bool onEvent(ObjectEvent* event) override;

    // Ends editing: the text goes into the target and the owner hears of it (event 8).
    void commit();
    bool hasFocus() const;

    UString* target = nullptr;
    bool editing = false;
    UString text;
    int32_t cursor = 0;

private:
    void onKey();
};
