// The name entry.
#include "game/frontend/startup/ContextPlayerName.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/Language.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "game/frontend/startup/ContextPlayers.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

namespace
{

constexpr uint16_t BACKSPACE = 8;
constexpr uint16_t ENTER = 13;
// The symbol glyph on the on-screen backspace key (a left arrow).
constexpr const char16_t* BACKSPACE_CAPTION = u"\x03";
constexpr const char16_t* CARET = u"_";

bool touchMode()
{
    return zeq && zeq->pZeqInput && zeq->pZeqInput->inputMode == INPUT_MODE_TOUCH;
}

bool rightToLeft()
{
    return zeq && zeq->pLanguage && zeq->pLanguage->rightToLeft == 1;
}

} // namespace

MenuKeyButton::MenuKeyButton(const V3& position, uint16_t* target, uint16_t character, const UString& caption,
                             const UString& hint)
    : MenuButton(position, caption, hint), character(character), target(target)
{
}

void MenuKeyButton::onClick()
{
    MenuButton::onClick();
    if (target) *target = character;
}

ContextPlayerName::ContextPlayerName(bool allowEscape)
{
    bDeleteWhenDone = true;
    bEscapeCloses = allowEscape;
    // The arrow keys must not move the pointer while the player types.
    keyboardNavigation = false;
    background = nullptr;
    playOptionalSound(u"bling", 1.0f);
    buildLayout();
}

void ContextPlayerName::buildLayout()
{
    while (ZeqBase* child = static_cast<ZeqBase*>(lastChild)) {
        removeChild(child);
        child->netDelete();
    }
    okButton = nullptr;
    nameLabel = nullptr;
    const bool bTouch = touchMode();
    const float panelHeight = bTouch ? TOUCH_PANEL_HEIGHT : PANEL_HEIGHT;
    addChild(new MenuPanel(V3(), true, menuText(STR_ENTERYOURNAME), PANEL_WIDTH, panelHeight));
    nameLabel = new TextLabel(V3(0.0f, bTouch ? TOUCH_NAME_Y : NAME_Y, 0.0f), UString(),
                              global ? global->fontLarge : nullptr, 0xffffffffu);
    addChild(nameLabel);
    okButton = new MenuButton(V3(0.0f, bTouch ? TOUCH_OK_Y : OK_Y, 0.0f), menuText(STR_OK), UString());
    addItem(okButton);
    okButton->setWidth(BUTTON_WIDTH);
    if (!bTouch) return;
    auto addKey = [&](const V3& at, uint16_t character, const UString& caption) {
        auto* key = new MenuKeyButton(at, &injectedChar, character, caption, UString());
        key->setWidth(KEY_WIDTH);
        addItem(key);
    };
    for (int i = 0; i < 26; ++i) {
        const V3 at(KEY_STEP * float(i % KEYS_PER_ROW - 3), KEYS_TOP - KEY_ROW_STEP * float(i / KEYS_PER_ROW), 0.0f);
        const char16_t letter = char16_t(u'a' + i);
        addKey(at, letter, UString(1, letter));
    }
    addKey(SPACE_KEY, u' ', u" ");
    addKey(BACKSPACE_KEY, BACKSPACE, BACKSPACE_CAPTION);
}

void ContextPlayerName::onInputModeChange()
{
    if (touchMode()) setMenuNavigationMode(1);
    buildLayout();
}

void ContextPlayerName::tickContents(double time, double dt)
{
    injectedChar = 0;
    ContextMenu::tickContents(time, dt);
    // An on-screen key pressed in this tick wins over the keyboard; a slow frame can bring several
    // typed characters, and each counts.
    ZeqInput* input = injectedChar == 0 && zeq ? zeq->pZeqInput : nullptr;
    const UString typed = input ? input->typedCharacters() : UString(1, char16_t(injectedChar));
    // The keys that typed what the entry takes are its own, not the screens' below or after it.
    const auto take = [&](size_t i) {
        if (input) input->takeTypedKey(i);
    };

    // Enter ends the entry where it stands among the characters, unless the name is still blank.
    const auto trimmedName = [&] {
        UString trimmed = enteredName;
        trimWhitespace(trimmed);
        return trimmed;
    };
    bool bEnter = false;
    for (size_t i = 0; i < typed.size(); ++i) {
        const char16_t c = typed[i];
        if (c == ENTER && !trimmedName().empty()) {
            take(i);
            bEnter = true;
            break;
        }
        if (c == 0) continue;
        typeCharacter(c);
        if (c == BACKSPACE || c >= u' ') take(i);
    }

    // The caret blinks four times a second; the name stays centred while the caret sticks out.
    const bool bCaret = long(8.0 * time) % 2 == 0;
    if (nameLabel) {
        nameLabel->flags = appendMode ? 0x202 : 0x208;
        const float w = nameLabel->pFont
                            ? nameLabel->pFont->measureText(false, nullptr, nameLabel->flags, enteredName).width
                            : 0.0f;
        nameLabel->setPosition(V3((appendMode ? -0.5f : 0.5f) * w, nameLabel->position.y, nameLabel->position.z));
        nameLabel->text = enteredName;
        if (bCaret) nameLabel->text = appendMode ? enteredName + CARET : CARET + enteredName;
    }

    const UString trimmed = trimmedName();
    okButton->disabled = trimmed.empty();
    if (okButton->disabled) return;
    const bool bClicked = okButton->clicked;
    okButton->clicked = false;
    if (!bClicked && !bEnter) return;
    if (global) {
        global->profiles.addProfile(trimmed);
        global->configuration.bTutorial = true;
    }
    bDone = true;
}

void ContextPlayerName::typeCharacter(char16_t c)
{
    if (c == BACKSPACE && !enteredName.empty()) {
        playOptionalSound(u"pop", 2.0f);
        eraseTextCharacter(enteredName, !appendMode);
    } else if (c >= 32) {
        if (rightToLeft() && enteredName.empty()) appendMode = true;
        if (typeTextUnit(enteredName, c, MAX_NAME_LENGTH, !appendMode)) playOptionalSound(u"pop");
    }
}

void ContextPlayerName::renderContents()
{
    ContextPlayers::renderScreenBelow(*this);
    Context::renderContents();
}
