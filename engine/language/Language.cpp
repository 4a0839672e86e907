// The text table: construction from the generated lists, text lookup, language selection and
// the display names of the input codes.
#include "engine/language/Language.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"

namespace
{

const UChar EMPTY_TEXT[] = u"";

// Keyboard: the texts of ids 14 (DIK_ESCAPE) to 157 (DIK_MEDIASELECT) name the input codes
// below, the scan codes of the keys of the same names; no other keyboard code has a name.
constexpr int32_t FIRST_KEYBOARD_ID = STR_DIK_ESCAPE;
constexpr int32_t KEYBOARD_NAME_COUNT = STR_DIK_MEDIASELECT - STR_DIK_ESCAPE + 1;
const uint8_t KEYBOARD_CODES[KEYBOARD_NAME_COUNT] = {
    // clang-format off
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, // ESCAPE 1 2 3 4 5
    0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, // 6 7 8 9 0 MINUS
    0x0d, 0x0e, 0x0f, 0x10, 0x11, 0x12, // EQUALS BACK TAB Q W E
    0x13, 0x14, 0x15, 0x16, 0x17, 0x18, // R T Y U I O
    0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, // P LBRACKET RBRACKET RETURN LCONTROL A
    0x1f, 0x20, 0x21, 0x22, 0x23, 0x24, // S D F G H J
    0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, // K L SEMICOLON APOSTROPHE GRAVE LSHIFT
    0x2b, 0x2c, 0x2d, 0x2e, 0x2f, 0x30, // BACKSLASH Z X C V B
    0x31, 0x32, 0x33, 0x34, 0x35, 0x36, // N M COMMA PERIOD SLASH RSHIFT
    0x37, 0x38, 0x39, 0x3a, 0x3b, 0x3c, // MULTIPLY LMENU SPACE CAPITAL F1 F2
    0x3d, 0x3e, 0x3f, 0x40, 0x41, 0x42, // F3 F4 F5 F6 F7 F8
    0x43, 0x44, 0x45, 0x46, 0x47, 0x48, // F9 F10 NUMLOCK SCROLL NUMPAD7 NUMPAD8
    0x49, 0x4a, 0x4b, 0x4c, 0x4d, 0x4e, // NUMPAD9 SUBTRACT NUMPAD4 NUMPAD5 NUMPAD6 ADD
    0x4f, 0x50, 0x51, 0x52, 0x53, 0x56, // NUMPAD1 NUMPAD2 NUMPAD3 NUMPAD0 DECIMAL OEM_102
    0x57, 0x58, 0x64, 0x65, 0x66, 0x70, // F11 F12 F13 F14 F15 KANA
    0x73, 0x79, 0x7b, 0x7d, 0x7e, 0x8d, // ABNT_C1 CONVERT NOCONVERT YEN ABNT_C2 NUMPADEQUALS
    0x90, 0x91, 0x92, 0x93, 0x94, 0x95, // PREVTRACK AT COLON UNDERLINE KANJI STOP
    0x96, 0x97, 0x99, 0x9c, 0x9d, 0xa0, // AX UNLABELED NEXTTRACK NUMPADENTER RCONTROL MUTE
    0xa1, 0xa2, 0xa4, 0xae, 0xb0, 0xb2, // CALCULATOR PLAYPAUSE MEDIASTOP VOLUMEDOWN VOLUMEUP WEBHOME
    0xb3, 0xb5, 0xb7, 0xb8, 0xc5, 0xc7, // NUMPADCOMMA DIVIDE SYSRQ RMENU PAUSE HOME
    0xc8, 0xc9, 0xcb, 0xcd, 0xcf, 0xd0, // UP PRIOR LEFT RIGHT END DOWN
    0xd1, 0xd2, 0xd3, 0xdb, 0xdc, 0xdd, // NEXT INSERT DELETE LWIN RWIN APPS
    0xde, 0xdf, 0xe3, 0xe5, 0xe6, 0xe7, // POWER SLEEP WAKE WEBSEARCH WEBFAVORITES WEBREFRESH
    0xe8, 0xe9, 0xea, 0xeb, 0xec, 0xed, // WEBSTOP WEBFORWARD WEBBACK MYCOMPUTER MAIL MEDIASELECT
    // clang-format on
};
static_assert(KEYBOARD_NAME_COUNT == 144);

// Joystick j (0 to 3) owns the codes from 256 + 48 j: four directions, twelve unused codes,
// then 32 buttons.
constexpr int32_t JOYSTICK_FIRST_CODE = 256;
constexpr int32_t JOYSTICK_CODE_COUNT = 48;
constexpr int32_t JOYSTICK_COUNT = 4;
constexpr int32_t JOYSTICK_BUTTON_OFFSET = 16;
constexpr int32_t JOYSTICK_BUTTON_COUNT = 32;
// The mouse: four directions, then four buttons.
constexpr int32_t MOUSE_FIRST_CODE = 448;

const UChar* const JOYSTICK_NAME_FORMATS[JOYSTICK_COUNT] = {u"%s", u"%s (2)", u"%s (3)", u"%s (4)"};

} // namespace

Language::Language() : currentLanguage(-1), rightToLeft(0)
{
    for (auto& language : texts) {
        for (auto& text : language)
            text = nullptr;
    }
    registerKeys();
    setDefaultStrings();
    checkStrings();
}

Language::~Language() = default;

void Language::registerKeys()
{
    keyMap.reserve(LANGUAGE_STRING_COUNT);
    for (int32_t id = 0; id < LANGUAGE_STRING_COUNT; ++id)
        keyMap.emplace(LANGUAGE_KEYS[id], id);
}

void Language::setDefaultStrings()
{
    for (int32_t id = 0; id < LANGUAGE_STRING_COUNT; ++id)
        texts[0][id] = LANGUAGE_ENGLISH_TEXTS[id];
}

void Language::checkStrings() const
{
    for (int32_t language = 0; language < LANGUAGE_MAX; ++language) {
        for (int32_t id = 0; id < LANGUAGE_STRING_COUNT; ++id) {
            if (texts[language][id]) continue;
            // Language 0 may itself lack the text; its key still names the row.
            const UChar* name = texts[0][id] ? texts[0][id] : LANGUAGE_KEYS[id];
            // Reported as what it is: the table could not be built.
            zeqFatal("Language::Language()", __FILE__, __LINE__,
                     formatString(u"String %d ('%s') is missing from language %d.", id, name, language));
        }
    }
}

const UChar* Language::getString(int32_t id) const
{
    return getStringOfLanguage(currentLanguage, id);
}

const UChar* Language::getStringOfLanguage(int32_t language, int32_t id) const
{
    if (language < 0 || language >= LANGUAGE_MAX || id < 0 || id >= LANGUAGE_STRING_COUNT) return EMPTY_TEXT;
    return texts[language][id];
}

void Language::setCurrentLanguage(int32_t index)
{
    currentLanguage = index;
    // The statements are reported as written here.
    // clang-format off
    ZEQ_ASSERT(currentLanguage>=0);
    ZEQ_ASSERT(currentLanguage<LANGUAGE_MAX);
    // clang-format on
    rightToLeft = 0;
    if (UString(texts[currentLanguage][STR_LANGUAGEREADINGORDER]) == u"RTL") rightToLeft = 1;
    if (zeq && zeq->pKeyNames) applyKeyNames(zeq->pKeyNames);
}

void Language::applyKeyNames(UString* names) const
{
    const UChar* unknown = getString(STR_DIK_UNKNOWN);
    for (int32_t code = 0; code < INPUT_CODE_COUNT; ++code)
        names[code] = formatString(u"%s-%d", unknown, code);
    names[0].clear();

    for (int32_t i = 0; i < KEYBOARD_NAME_COUNT; ++i)
        names[KEYBOARD_CODES[i]] = getString(FIRST_KEYBOARD_ID + i);

    for (int32_t joystick = 0; joystick < JOYSTICK_COUNT; ++joystick) {
        const int32_t base = JOYSTICK_FIRST_CODE + JOYSTICK_CODE_COUNT * joystick;
        const UChar* format = JOYSTICK_NAME_FORMATS[joystick];
        for (int32_t direction = 0; direction < 4; ++direction)
            names[base + direction] = formatString(format, getString(STR_DIK_JOYUP + direction));
        for (int32_t button = 0; button < JOYSTICK_BUTTON_COUNT; ++button)
            names[base + JOYSTICK_BUTTON_OFFSET + button] =
                formatString(format, getString(STR_DIK_JOYBUTTON0 + button));
    }

    for (int32_t i = 0; i < 4; ++i)
        names[MOUSE_FIRST_CODE + i] = getString(STR_DIK_MOUSEUP + i);
    for (int32_t i = 0; i < 4; ++i)
        names[MOUSE_FIRST_CODE + 4 + i] = getString(STR_DIK_MOUSEBUTTON0 + i);
}
