// The name entry for a new player: the name typed on the keyboard or, in touch input mode, on an
// on-screen keyboard, shown centred with a blinking caret; OK (or Enter) makes a profile of it,
// without the spaces around it, and makes it current. Opened by the players screen's ADD, when
// Escape leaves it too, or by the main menu's greeting while the current profile has no name,
// when only a name that is not blank leaves it. It is drawn as a panel over the screen below.
#pragma once

#include "engine/core/text/UString.h"
#include "game/frontend/gui/ContextMenu.h"
#include "game/frontend/gui/MenuItem.h"

class TextLabel;

// A key of the on-screen keyboard: a click writes its character to the target.
class MenuKeyButton : public MenuButton
{
public:
    MenuKeyButton(const V3& position, uint16_t* target, uint16_t character, const UString& caption,
                  const UString& hint);
    void onClick() override;

    uint16_t character;
    uint16_t* target;
};

class ContextPlayerName : public ContextMenu
{
public:
    // Layout in screen units, keyboard mode first, then touch mode with the on-screen keyboard
    // (four rows of seven letters KEY_STEP apart, the first row at KEYS_TOP; space and backspace
    // after the last letter).
    static constexpr float PANEL_WIDTH = 640.0f;
    static constexpr float PANEL_HEIGHT = 256.0f;
    static constexpr float NAME_Y = 50.0f;
    static constexpr float OK_Y = -80.0f;
    static constexpr float TOUCH_PANEL_HEIGHT = 400.0f;
    static constexpr float TOUCH_NAME_Y = 150.0f;
    static constexpr float TOUCH_OK_Y = -150.0f;
    static constexpr int BUTTON_WIDTH = 160;
    static constexpr float KEY_STEP = 74.0f;
    static constexpr float KEY_ROW_STEP = 50.0f;
    static constexpr float KEYS_TOP = 50.0f;
    static constexpr int KEYS_PER_ROW = 7;
    static constexpr int KEY_WIDTH = 72;
    static constexpr V3 SPACE_KEY{148.0f, -100.0f, 0.0f};
    static constexpr V3 BACKSPACE_KEY{222.0f, -100.0f, 0.0f};
    // UTF-16 units a name holds at most (a character beyond U+FFFF takes two, and is never cut).
    static constexpr size_t MAX_NAME_LENGTH = 16;

    explicit ContextPlayerName(bool allowEscape);

    // The panel, the name and OK, and in touch mode the on-screen keyboard, in place of the
    // previous layout.
    void buildLayout();
    // The layout follows the input mode; the name typed so far stays.
    void onInputModeChange() override;
    void tickContents(double time, double dt) override;
    void renderContents() override;
    // One typed unit: Backspace takes the last character back whole, a control character does
    // nothing.
    void typeCharacter(char16_t c);

    MenuButton* okButton = nullptr;
    TextLabel* nameLabel = nullptr;
    UString enteredName;
    // A character an on-screen key wrote during this tick.
    uint16_t injectedChar = 0;
    // Characters go to the end of the name. The prepending branches serve a right-to-left entry
    // that nothing selects yet, so typing always appends.
    bool appendMode = true;
};
