// Key names.
#include "platform/KeyNames.h"

#include "platform/KeyCodes.h"

#include <cctype>

namespace platform
{

namespace
{

// Translates between key names and input codes in both directions through one constant table, so a
// new key needs only one new row. A lookup by name compares without regard to case, and a lookup
// by code compares the numbers. Both walk the table from its first row and stop at the first hit,
// so if two rows shared a name or a code, the earlier one would win. The table needs no setup and
// never changes, so neither lookup depends on an earlier call.
struct KeyName {
    // A view of a string literal, so the row owns no memory and the text stays valid for the whole
    // run.
    std::string_view name;
    int code;
};

// In the order of KeyCodes.h.
constexpr KeyName KEY_NAMES[] = {
    {"ESCAPE", DIK_ESCAPE},
    {"1", DIK_1},
    {"2", DIK_2},
    {"3", DIK_3},
    {"4", DIK_4},
    {"5", DIK_5},
    {"6", DIK_6},
    {"7", DIK_7},
    {"8", DIK_8},
    {"9", DIK_9},
    {"0", DIK_0},
    {"MINUS", DIK_MINUS},
    {"EQUALS", DIK_EQUALS},
    {"BACK", DIK_BACK},
    {"TAB", DIK_TAB},
    {"Q", DIK_Q},
    {"W", DIK_W},
    {"E", DIK_E},
    {"R", DIK_R},
    {"T", DIK_T},
    {"Y", DIK_Y},
    {"U", DIK_U},
    {"I", DIK_I},
    {"O", DIK_O},
    {"P", DIK_P},
    {"LBRACKET", DIK_LBRACKET},
    {"RBRACKET", DIK_RBRACKET},
    {"RETURN", DIK_RETURN},
    {"LCONTROL", DIK_LCONTROL},
    {"A", DIK_A},
    {"S", DIK_S},
    {"D", DIK_D},
    {"F", DIK_F},
    {"G", DIK_G},
    {"H", DIK_H},
    {"J", DIK_J},
    {"K", DIK_K},
    {"L", DIK_L},
    {"SEMICOLON", DIK_SEMICOLON},
    {"APOSTROPHE", DIK_APOSTROPHE},
    {"GRAVE", DIK_GRAVE},
    {"LSHIFT", DIK_LSHIFT},
    {"BACKSLASH", DIK_BACKSLASH},
    {"Z", DIK_Z},
    {"X", DIK_X},
    {"C", DIK_C},
    {"V", DIK_V},
    {"B", DIK_B},
    {"N", DIK_N},
    {"M", DIK_M},
    {"COMMA", DIK_COMMA},
    {"PERIOD", DIK_PERIOD},
    {"SLASH", DIK_SLASH},
    {"RSHIFT", DIK_RSHIFT},
    {"MULTIPLY", DIK_MULTIPLY},
    {"LMENU", DIK_LMENU},
    {"SPACE", DIK_SPACE},
    {"CAPITAL", DIK_CAPITAL},
    {"F1", DIK_F1},
    {"F2", DIK_F2},
    {"F3", DIK_F3},
    {"F4", DIK_F4},
    {"F5", DIK_F5},
    {"F6", DIK_F6},
    {"F7", DIK_F7},
    {"F8", DIK_F8},
    {"F9", DIK_F9},
    {"F10", DIK_F10},
    {"NUMLOCK", DIK_NUMLOCK},
    {"SCROLL", DIK_SCROLL},
    {"NUMPAD7", DIK_NUMPAD7},
    {"NUMPAD8", DIK_NUMPAD8},
    {"NUMPAD9", DIK_NUMPAD9},
    {"SUBTRACT", DIK_SUBTRACT},
    {"NUMPAD4", DIK_NUMPAD4},
    {"NUMPAD5", DIK_NUMPAD5},
    {"NUMPAD6", DIK_NUMPAD6},
    {"ADD", DIK_ADD},
    {"NUMPAD1", DIK_NUMPAD1},
    {"NUMPAD2", DIK_NUMPAD2},
    {"NUMPAD3", DIK_NUMPAD3},
    {"NUMPAD0", DIK_NUMPAD0},
    {"DECIMAL", DIK_DECIMAL},
    {"OEM_102", DIK_OEM_102},
    {"F11", DIK_F11},
    {"F12", DIK_F12},
    {"F13", DIK_F13},
    {"F14", DIK_F14},
    {"F15", DIK_F15},
    {"KANA", DIK_KANA},
    {"ABNT_C1", DIK_ABNT_C1},
    {"CONVERT", DIK_CONVERT},
    {"NOCONVERT", DIK_NOCONVERT},
    {"YEN", DIK_YEN},
    {"ABNT_C2", DIK_ABNT_C2},
    {"NUMPADEQUALS", DIK_NUMPADEQUALS},
    {"PREVTRACK", DIK_PREVTRACK},
    {"AT", DIK_AT},
    {"COLON", DIK_COLON},
    {"UNDERLINE", DIK_UNDERLINE},
    {"KANJI", DIK_KANJI},
    {"STOP", DIK_STOP},
    {"AX", DIK_AX},
    {"UNLABELED", DIK_UNLABELED},
    {"NEXTTRACK", DIK_NEXTTRACK},
    {"NUMPADENTER", DIK_NUMPADENTER},
    {"RCONTROL", DIK_RCONTROL},
    {"MUTE", DIK_MUTE},
    {"CALCULATOR", DIK_CALCULATOR},
    {"PLAYPAUSE", DIK_PLAYPAUSE},
    {"MEDIASTOP", DIK_MEDIASTOP},
    {"VOLUMEDOWN", DIK_VOLUMEDOWN},
    {"VOLUMEUP", DIK_VOLUMEUP},
    {"WEBHOME", DIK_WEBHOME},
    {"NUMPADCOMMA", DIK_NUMPADCOMMA},
    {"DIVIDE", DIK_DIVIDE},
    {"SYSRQ", DIK_SYSRQ},
    {"RMENU", DIK_RMENU},
    {"PAUSE", DIK_PAUSE},
    {"HOME", DIK_HOME},
    {"UP", DIK_UP},
    {"PRIOR", DIK_PRIOR},
    {"LEFT", DIK_LEFT},
    {"RIGHT", DIK_RIGHT},
    {"END", DIK_END},
    {"DOWN", DIK_DOWN},
    {"NEXT", DIK_NEXT},
    {"INSERT", DIK_INSERT},
    {"DELETE", DIK_DELETE},
    {"LWIN", DIK_LWIN},
    {"RWIN", DIK_RWIN},
    {"APPS", DIK_APPS},
    {"POWER", DIK_POWER},
    {"SLEEP", DIK_SLEEP},
    {"WAKE", DIK_WAKE},
    {"WEBSEARCH", DIK_WEBSEARCH},
    {"WEBFAVORITES", DIK_WEBFAVORITES},
    {"WEBREFRESH", DIK_WEBREFRESH},
    {"WEBSTOP", DIK_WEBSTOP},
    {"WEBFORWARD", DIK_WEBFORWARD},
    {"WEBBACK", DIK_WEBBACK},
    {"MYCOMPUTER", DIK_MYCOMPUTER},
    {"MAIL", DIK_MAIL},
    {"MEDIASELECT", DIK_MEDIASELECT},
};

// The lengths are compared first, which rules out most rows cheaply and lets the loop index both
// texts with one counter. The cast to unsigned char is needed because toupper is undefined for
// negative values, which a plain char can hold for bytes above 127.
bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

// For "Return", the rows of another length fail at once, ESCAPE and EQUALS fail on their first
// letter, and RETURN matches. The whole name must match: "DIK_RETURN" or a name with a space
// around it gives 0, and so does an empty name.
int keyCodeFromName(std::string_view name)
{
    for (const KeyName& key : KEY_NAMES)
        if (sameIgnoringCase(key.name, name)) return key.code;
    return 0;
}

// The view returned points into the table's literals, so callers may keep it without copying. With
// no match its data pointer is null, so test it for empty before handing it to anything that
// expects a C string.
std::string_view keyNameOf(int code)
{
    for (const KeyName& key : KEY_NAMES)
        if (key.code == code) return key.name;
    return {};
}

} // namespace platform
