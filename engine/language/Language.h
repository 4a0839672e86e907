// The text table: every text the program shows, by text id, in each language the program has
// texts for; which language is current and whether it reads right to left; and the display
// names of the input codes, which it writes into the input service when a language is chosen.
// The ids, keys and English texts come from texts.tsv (generated LanguageStringId.h).
#pragma once

#include "engine/core/text/UString.h"
#include "engine/language/LanguageStringId.h"

#include <cstdint>
#include <unordered_map>

// Languages the program has texts for. Language 0 holds the built-in English texts; a further
// language would be a further array of the same ids.
constexpr int32_t LANGUAGE_MAX = 1;

// Input codes of the input service: 0 none, 1-255 keyboard scan codes, four joysticks of 48
// codes from 256, the mouse at 448-455.
constexpr int32_t INPUT_CODE_COUNT = 456;

// Key name of a text id to that id.
using LanguageKeyMap = std::unordered_map<UString, int32_t>;

class Language
{
public:
    // Builds the whole table; a text missing from a language ends the program.
    Language();
    ~Language();
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    // The text of id in the current language; the pointer stays valid for the whole program.
    // An id outside the table, or a call before a language is selected, gives the empty text.
    const UChar* getString(int32_t id) const;
    // The text of id in any language (the language selection reads every language's iso code);
    // the empty text for a language or id outside the table.
    const UChar* getStringOfLanguage(int32_t language, int32_t id) const;

    // Selects the language (0 to LANGUAGE_MAX - 1; anything else is fatal), sets the reading
    // direction and rewrites the input service's key names (through zeq->pKeyNames).
    void setCurrentLanguage(int32_t index);

    // Writes the display name of each of the INPUT_CODE_COUNT input codes in the current
    // language into names[0 .. INPUT_CODE_COUNT - 1].
    void applyKeyNames(UString* names) const;

    // Ends the program with "String %d ('%s') is missing from language %d." at the first null
    // text; construction runs it.
    void checkStrings() const;

    const UChar* texts[LANGUAGE_MAX][LANGUAGE_STRING_COUNT];
    LanguageKeyMap keyMap;
    int32_t currentLanguage;
    // 1 while the current language reads right to left.
    int32_t rightToLeft;

private:
    void registerKeys();
    void setDefaultStrings();
};
