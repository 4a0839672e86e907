// The text table: construction, lookup, language selection, the built-in texts' rules and the
// display names of the input codes.
#include "engine/language/Language.h"

#include "engine/runtime/Zeq.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{

// Failure messages and std::regex work on narrow strings, so keys and texts pass through here
// before they are printed or matched.
std::string utf8(const UChar* text)
{
    return wideToUtf8(text);
}

// The conversions of a printf format, in order ("s", "d", "lf"); "%%" is not one.
std::vector<std::string> conversions(const UString& text)
{
    // Group 1 is the length modifier, group 2 the type. The type class includes "%" so that "%%"
    // is consumed as one match: in "%%d" the search goes on at "d" and finds nothing more, where
    // it would otherwise take the second "%" as the start of "%d". A space counts as a flag, so
    // plain prose such as "90% of" yields "o".
    static const std::regex conversionPattern("%[-+ #0]*[0-9]*(?:\\.[0-9]+)?(hh|h|ll|l|I64)?([diouxXcsfeEgG%])");
    std::vector<std::string> found;
    std::string s = wideToUtf8(text);
    for (auto it = std::sregex_iterator(s.begin(), s.end(), conversionPattern); it != std::sregex_iterator(); ++it) {
        if ((*it)[2] == "%") continue;
        // Flags, width and precision are dropped, because they don't change which argument is
        // read: "%.1lf" and "%lf" both give "lf".
        found.push_back((*it)[1].str() + (*it)[2].str());
    }
    return found;
}

// GoogleTest builds a new fixture for each test, so each one starts with a newly constructed table
// and no language selected.
class LanguageTest : public ::testing::Test
{
protected:
    Language language;
};

TEST_F(LanguageTest, ConstructionRegistersEveryKeyOnceInIdOrder)
{
    // Fatal to the test, because the loop below indexes the tables up to this count.
    ASSERT_EQ(LANGUAGE_STRING_COUNT, 1228);
    // The size and the loop together rule out duplicates: if two ids shared a key, the map would
    // be one entry short and one of the two lookups would return the other's id.
    EXPECT_EQ(language.keyMap.size(), 1228u);
    for (int32_t id = 0; id < LANGUAGE_STRING_COUNT; ++id) {
        auto it = language.keyMap.find(LANGUAGE_KEYS[id]);
        // The iterator is dereferenced on the next line, so a missing key has to end the test
        // here.
        ASSERT_NE(it, language.keyMap.end()) << utf8(LANGUAGE_KEYS[id]);
        EXPECT_EQ(it->second, id) << utf8(LANGUAGE_KEYS[id]);
        // Null means a missing text. Rows without words hold a pointer to an empty string instead.
        EXPECT_NE(language.texts[0][id], nullptr) << id;
    }
    // Construction fills the table but selects nothing; -1 stands for that state.
    EXPECT_EQ(language.currentLanguage, -1);
    EXPECT_EQ(language.rightToLeft, 0);
}

TEST_F(LanguageTest, KeysAreTheFixedNamesOfTheirIds)
{
    // The ids are written out as numbers so that a shift is noticed even when constants and key
    // table move together. A key inserted at 500 would turn STR_CHANGELANGUAGETEXT into 559, while
    // its row still says 558.
    const struct {
        int32_t id;
        int32_t constant;
        const char16_t* key;
    } rows[] = {
        {0, STR_NULL, u"NULL"},
        {1, STR_LANGUAGENAME, u"LANGUAGENAME"},
        {13, STR_DIK_UNKNOWN, u"DIK_UNKNOWN"},
        {14, STR_DIK_ESCAPE, u"DIK_ESCAPE"},
        {157, STR_DIK_MEDIASELECT, u"DIK_MEDIASELECT"},
        {202, STR_COUNTRYNONE, u"COUNTRYNONE"},
        {442, STR_COUNTRYZW, u"COUNTRYZW"},
        {443, STR_CONFIRM, u"CONFIRM"},
        {558, STR_CHANGELANGUAGETEXT, u"CHANGELANGUAGETEXT"},
        {628, STR_HIGHSCOREWON, u"HIGHSCOREWON"},
        {743, STR_UNLOCKED, u"UNLOCKED"},
        {832, STR_MEDALPLANETNOSATELLITESSHINT, u"MEDALPLANETNOSATELLITESSHINT"},
        {877, STR_CREDITS10B00, u"CREDITS10B00"},
        {905, STR_NETPLACEHOLDERI, u"NETPLACEHOLDERI"},
        {1053, STR_WAVEXX, u"WAVEXX"},
        {1119, STR_WAVEWORMHOLE, u"WAVEWORMHOLE"},
        {1124, STR_GAMEOVER, u"GAMEOVER"},
        {1154, STR_TIPAPPLECORE, u"TIPAPPLECORE"},
        {1205, STR_IOS_SENSITIVITY, u"IOS_SENSITIVITY"},
        {1227, STR_IOS_TIPAUTOFIRE, u"IOS_TIPAUTOFIRE"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.constant, row.id);
        EXPECT_EQ(UString(LANGUAGE_KEYS[row.id]), row.key);
    }
}

TEST_F(LanguageTest, LookupBeforeSelectionOrOutsideTheTableGivesTheEmptyText)
{
    // This has to run before the selection below, while currentLanguage is still -1.
    EXPECT_EQ(UString(language.getString(STR_LANGUAGENAME)), u"");
    language.setCurrentLanguage(0);
    // The ids tried here are the first ones past each end of the table, -1 and 1228. Both give an
    // empty string, not null, so the result can be wrapped in a UString.
    EXPECT_EQ(UString(language.getString(-1)), u"");
    EXPECT_EQ(UString(language.getString(LANGUAGE_STRING_COUNT)), u"");
    // Language 0 is the only one, so 1 is the first index out of range. Lookup answers it with the
    // empty text, whereas setCurrentLanguage treats the same index as fatal.
    EXPECT_EQ(UString(language.getStringOfLanguage(1, STR_LANGUAGENAME)), u"");
    EXPECT_EQ(UString(language.getStringOfLanguage(0, STR_LANGUAGEISOCODE)), u"en");
}

TEST_F(LanguageTest, SelectingEnglishGivesItsTextsAndProperties)
{
    language.setCurrentLanguage(0);
    EXPECT_EQ(language.currentLanguage, 0);
    EXPECT_EQ(language.rightToLeft, 0);
    const struct {
        int32_t id;
        const char16_t* text;
    } rows[] = {
        {0, u""},
        {1, u"English"},
        {2, u"en"},
        {3, u"1252"},
        {4, u"LTR"},
        {5, u"Yes"},
        {6, u","},
        {7, u"."},
        {8, u""},
        {12, u""},
        {13, u"UNKNOWN"},
        {STR_COUNTRYNONE, u"not specified"},
        {STR_COUNTRYAF, u"Afghanistan"},
        {STR_COUNTRYDE, u"Germany"},
        {STR_COUNTRYTP, u"East Timor"},
        {STR_COUNTRYMK, u"F.Y.R.O.M."},
        {STR_COUNTRYZW, u"Zimbabwe"},
        {STR_STARTGAME, u"Save the World"},
        {STR_OPTIONSDOTS, u"Options..."},
        {STR_CHANGELANGUAGETEXT, u"Please restart the game|and select your new language."},
        {STR_ENUMDIFFICULTY2, u"Superstar Hero"},
        {STR_WEAPONNAME9, u"Positron Stream"},
        {STR_BONUSNAME13, u"Satellite"},
        {STR_PLANETNAME1, u"Mad Madam Mah'D\u00e0mme"},
        {STR_GAMEOVER, u"Game Over!"},
        {STR_DIFFICULTY2HINT, u"\"I eat quoblins for breakfast!\""},
    };
    // The UString wrapper compares contents; two bare pointers would be compared by address, which
    // is what the identity checks after this loop want.
    for (const auto& row : rows)
        EXPECT_EQ(UString(language.getString(row.id)), row.text) << row.id;
    // A text is handed out, not copied: the same constant every time.
    EXPECT_EQ(language.getString(STR_GAMEOVER), language.texts[0][STR_GAMEOVER]);
    // Equal texts share one constant.
    EXPECT_EQ(language.getString(STR_NULL), language.getString(STR_DIK_NONE));
}

TEST_F(LanguageTest, ReadingOrderIsRightToLeftOnlyForExactlyRTL)
{
    // Case and surrounding spaces count, and an empty order means left to right.
    const struct {
        const char16_t* order;
        int32_t rightToLeft;
    } rows[] = {{u"LTR", 0}, {u"RTL", 1}, {u"rtl", 0}, {u"RTL ", 0}, {u" RTL", 0}, {u"", 0}};
    for (const auto& row : rows) {
        // A new table for each row keeps the flag of the row before from leaking into this one.
        Language table;
        table.texts[0][STR_LANGUAGEREADINGORDER] = row.order;
        // The reading order is taken from the table at selection, so the text has to be in place
        // before this call.
        table.setCurrentLanguage(0);
        EXPECT_EQ(table.rightToLeft, row.rightToLeft) << utf8(row.order);
        // Selecting again starts from left to right.
        table.texts[0][STR_LANGUAGEREADINGORDER] = u"LTR";
        // This matters for the "RTL" row, where the flag is 1 at this point: a selection that only
        // ever set the flag would leave it standing.
        table.setCurrentLanguage(0);
        EXPECT_EQ(table.rightToLeft, 0);
    }
}

TEST_F(LanguageTest, SelectingALanguageOutsideTheTableIsFatal)
{
    // -1 is the state before any selection, yet it can't be passed in to return to that state.
    EXPECT_FATAL(language.setCurrentLanguage(-1), "currentLanguage>=0");
    EXPECT_FATAL(language.setCurrentLanguage(1), "currentLanguage<LANGUAGE_MAX");
    // The same call as above, checked for another part of the message: the method's name as well
    // as the failed condition.
    EXPECT_FATAL(language.setCurrentLanguage(1), "Language::setCurrentLanguage");
}

TEST_F(LanguageTest, MissingTextIsReportedWithItsIdTextAndLanguage)
{
    // Ids 1 and 1227 are tried, the latter being the last row, so a scan that ends one short is
    // caught. Only one text is null at a time, which leaves a single id that the message can name.
    language.texts[0][STR_LANGUAGENAME] = nullptr;
    EXPECT_FATAL(language.checkStrings(), "String 1 ('LANGUAGENAME') is missing from language 0.");
    // The message names the constructor even though the check is called directly here.
    EXPECT_FATAL(language.checkStrings(), "Language::Language");
    language.texts[0][STR_LANGUAGENAME] = u"English";
    language.texts[0][STR_IOS_TIPAUTOFIRE] = nullptr;
    EXPECT_FATAL(language.checkStrings(), "String 1227 ('IOS_TIPAUTOFIRE') is missing from language 0.");
    language.texts[0][STR_IOS_TIPAUTOFIRE] = LANGUAGE_ENGLISH_TEXTS[STR_IOS_TIPAUTOFIRE];
    // With the table whole again the check has to return normally.
    language.checkStrings();
}

// Only the rows that no screen shows are empty.
TEST_F(LanguageTest, EveryShownTextSaysSomething)
{
    // regex_match needs the whole key to fit, so a longer key that merely contains "NULL" or
    // "PLACEHOLDER0" is not excused.
    static const std::regex emptyKeys("NULL|PLACEHOLDER[0-3]|DIK_NONE|NETPLACEHOLDER[0-9A-I]|RESERVED[0-9]+");
    // The pattern accepts any number of RESERVED ids, so the total is pinned as well: 1 + 4 + 1 +
    // 19 + 99 = 124 empty rows, which leaves 1104 with text. Turning a reserved id into a real
    // text means lowering the 99.
    int empty = 0;
    for (int32_t id = 0; id < LANGUAGE_STRING_COUNT; ++id) {
        std::string key = utf8(LANGUAGE_KEYS[id]);
        UString text = LANGUAGE_ENGLISH_TEXTS[id];
        // The comparison works both ways: a listed key must be empty and any other key must have a
        // text.
        EXPECT_EQ(text.empty(), std::regex_match(key, emptyKeys)) << key;
        if (text.empty()) ++empty;
        // A text equal to its own key would be a key name standing in for words. "OK" is exempt,
        // since there the two may agree.
        if (!text.empty() && key != "OK") {
            EXPECT_NE(utf8(text.c_str()), key);
        }
        // The length is tested first because size() - 4 is unsigned and would wrap for shorter
        // keys. STR_OPTIONSDOTS, "Options...", is one of the keys that reach the check.
        if (key.size() > 4 && key.compare(key.size() - 4, 4, "DOTS") == 0) {
            EXPECT_EQ(text.substr(text.size() - 3), u"...") << key;
        }
    }
    // NULL, four placeholders, DIK_NONE, 19 network placeholders and the 99 reserved ids.
    EXPECT_EQ(empty, 1 + 4 + 1 + 19 + 99);
}

TEST_F(LanguageTest, IconLabelsCarryTheirGlyphs)
{
    // Codes 1 to 16 are glyphs here, including those that are tab (9), line feed (10) and carriage
    // return (13) elsewhere. Trimming or normalising whitespace in these texts would remove icons.
    // The four direction keys consist of a glyph alone, and the same glyphs come back as the names
    // of input codes 200, 203, 205 and 208 in the key name test.
    const struct {
        int32_t id;
        const char16_t* text;
    } rows[] = {
        {STR_BACK, u"\u0009  Back"},     {STR_NEXT, u"Next  \u000a"},
        {STR_CANCEL, u"\u0002  Cancel"}, {STR_QUIT, u"\u0002  Quit"},
        {STR_HELP, u"\u000d  Help"},     {STR_CUSTOMIZATIONDEFAULT, u"\u000c Default"},
        {STR_UNLOCK, u"\u000e Unlock"},  {STR_FLYMISSION, u"\u0010 Fly mission"},
        {STR_DIK_UP, u"\u0005"},         {STR_DIK_LEFT, u"\u0003"},
        {STR_DIK_RIGHT, u"\u0004"},      {STR_DIK_DOWN, u"\u0006"},
        {STR_DIK_BACKSLASH, u"\\"},      {STR_DIK_GRAVE, u"`"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(UString(LANGUAGE_ENGLISH_TEXTS[row.id]), row.text) << row.id;
}

// The fonts carry code page 1252 and the icon glyphs 1-16; the layout stops the program on a
// colour separator that is not followed by "{rrggbb}".
TEST_F(LanguageTest, EveryTextIsDrawable)
{
    // These are the 27 characters that code page 1252 keeps at 0x80 to 0x9f. Their Unicode values
    // lie above 0xff, so the range test in the loop can't cover them.
    static const std::u16string cp1252Extra =
        u"\u20ac\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u017d"
        u"\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u017e\u0178";
    static const std::regex markup("\x1e\\{[0-9a-fA-F]{6}\\}");
    for (int32_t id = 0; id < LANGUAGE_STRING_COUNT; ++id) {
        UString text = LANGUAGE_ENGLISH_TEXTS[id];
        for (UChar c : text) {
            // Code points 0x7f to 0x9f, 0x11 to 0x1d and 0x1f are refused. The separator 0x1e
            // passes here and is checked for its colour code below.
            bool ok = (c >= 1 && c <= 16) || c == 0x1e || (c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c <= 0xff) ||
                      cp1252Extra.find(c) != std::u16string::npos;
            EXPECT_TRUE(ok) << "id " << id << " has U+" << std::hex << int(c);
        }
        std::string s = utf8(text.c_str());
        // Each complete markup uses up exactly one separator, so equal counts mean that none is
        // left bare. A text with "{ffff00}" after one separator and "{12}" after another gives 2
        // against 1 and fails. Counting bytes is sound because 0x1e never occurs inside a
        // multi-byte UTF-8 sequence.
        size_t separators = std::count(s.begin(), s.end(), '\x1e');
        size_t codes = std::distance(std::sregex_iterator(s.begin(), s.end(), markup), std::sregex_iterator());
        EXPECT_EQ(separators, codes) << "id " << id;
    }
}

// Every text that callers format takes exactly the arguments they pass; no other text holds a
// conversion, so a text shown as it is never reads an argument that is not there.
TEST_F(LanguageTest, FormatTextsTakeTheirCallersArguments)
{
    // Arguments are listed in the order in which they are passed, with length modifiers, because a
    // variadic callee trusts the format: "d" where a double was passed reads the wrong data. A
    // text that gains or loses a conversion needs its row and its callers changed together.
    const struct {
        int32_t id;
        std::vector<std::string> args;
    } formats[] = {
        {STR_HELLO, {"s"}},
        {STR_DELETEPLAYERQUESTION, {"s"}},
        {STR_FPSTESTRESULT, {"lf"}},
        {STR_FPSTESTFAIL2, {"lf"}},
        {STR_FAILEDWITHCODE, {"d"}},
        {STR_ERRORREPORTUPLOADING, {"s"}},
        {STR_ERRORMINVERSIONCLIENT, {"s", "lf"}},
        {STR_ERRORMINVERSIONSERVER, {"s", "lf"}},
        {STR_CONNECTEDTO, {"s"}},
        {STR_DISCONNECTEDFROM, {"s"}},
        {STR_PLAYERJOINED, {"s"}},
        {STR_PLAYERLEFT, {"s"}},
        {STR_NETMANAGERRECEIVEDERROR, {"s"}},
        {STR_NETMANAGERMATCHEDWITH, {"s"}},
        {STR_NETMANAGERATTEMPTNORESPONSE, {"d"}},
        {STR_NETMANAGERPORTINUSE, {"d"}},
        {STR_NETMANAGERGAMEANSWERED, {"s"}},
        {STR_NETMANAGERFINALSCORE, {"s"}},
        {STR_NETMANAGERWONSCORE, {"s"}},
        {STR_QUITCONNECTIONLOST, {"d"}},
        {STR_UNLOCKED, {"d", "d"}},
        {STR_CHAPTERX, {"d"}},
        {STR_WAVEX, {"d"}},
        {STR_WAVEXX, {"d", "d"}},
        {STR_TIPCHAT, {"s"}},
        {STR_TIPFLYAROUND, {"s", "s", "s", "s"}},
        {STR_TIPFIRE, {"s", "s"}},
        {STR_TIPMISSILES, {"s", "s"}},
        {STR_TIPPAUSE, {"s"}},
        {STR_TIPSATELLITEFIRE, {"s", "s"}},
        {STR_TIPSATELLITEFIREREMINDER, {"s", "s"}},
    };
    std::set<int32_t> formatIds;
    for (const auto& row : formats) {
        // Comparing the vectors checks number, order and type at once.
        EXPECT_EQ(conversions(LANGUAGE_ENGLISH_TEXTS[row.id]), row.args) << utf8(LANGUAGE_KEYS[row.id]);
        formatIds.insert(row.id);
    }
    // Hints that speak of percentages are shown as they are, never formatted.
    const std::set<int32_t> literalPercent = {
        STR_UNLOCKABLEPROGRESSINDICATORHINT,
        STR_UNLOCKABLESPACESHIP_BLACKHINT,
        STR_UNLOCKABLESPACESHIP_GOLDHINT,
        STR_UNLOCKABLESCORING_ONELIFEHINT,
        STR_UNLOCKABLESCORING_NOEXTRALIVESHINT,
        STR_UNLOCKABLESCORING_HALVEMISSILESHINT,
        STR_UNLOCKABLESCORING_NOPOWERUPSHINT,
        STR_MEDALWAVE90COINSHINT,
        STR_MEDALWAVE90ACCURACYHINT,
        STR_MEDALWAVE90FOODHINT,
        STR_MEDALPLANET90KILLRATIOHINT,
    };
    for (int32_t id = 0; id < LANGUAGE_STRING_COUNT; ++id) {
        // Already checked above, and these texts contain "%" by design.
        if (formatIds.count(id)) continue;
        UString text = LANGUAGE_ENGLISH_TEXTS[id];
        // Any "%" counts, not just what conversions() would find, so a percent sign followed by
        // other characters is noticed too.
        bool hasPercent = text.find(u'%') != UString::npos;
        // A text in literalPercent that no longer has a percent sign fails as well, which keeps
        // that set from going stale.
        EXPECT_EQ(hasPercent, literalPercent.count(id) == 1) << utf8(LANGUAGE_KEYS[id]);
    }
}

TEST_F(LanguageTest, FormatTextsReadAsCallersFillThem)
{
    language.setCurrentLanguage(0);
    // Looks up in the selected language, which is why the selection comes first.
    auto text = [&](int32_t id) { return language.getString(id); };
    EXPECT_EQ(formatString(text(STR_WAVEXX), 3, 7), u"Wave 3.7");
    EXPECT_EQ(formatString(text(STR_UNLOCKED), 12, 20), u"Unlocked: 12/20");
    EXPECT_EQ(formatString(text(STR_WAVEX), 120), u"Wave 120");
    EXPECT_EQ(formatString(text(STR_CHAPTERX), 12), u"Chapter 12");
    EXPECT_EQ(formatString(text(STR_HELLO), u"Ann"), u"Hello, Ann!");
    // One decimal with rounding: 59.96 becomes 60.0. The next text shows its double without
    // decimals.
    EXPECT_EQ(formatString(text(STR_FPSTESTRESULT), 59.96), u"Average frames per second: 60.0");
    EXPECT_EQ(formatString(text(STR_FPSTESTFAIL2), 20.0), u"You need at least 20 frames per second.");
    // The required version arrives as a string and the own version as a double. The double nearest
    // to 0.005 lies slightly above it, so two decimals round up to 0.01.
    EXPECT_EQ(formatString(text(STR_ERRORMINVERSIONCLIENT), u"0.01", 0.005),
              u"You need at least version 0.01 of the game (you have 0.01).");
    EXPECT_EQ(formatString(text(STR_NETMANAGERATTEMPTNORESPONSE), 2), u"Attempt 2: No response.");
    EXPECT_EQ(formatString(text(STR_PLAYERLEFT), u"Bo"), u"Player 'Bo' has left the game.");
    // The colour codes belong to the text, so callers pass bare key names and the highlight ends
    // after each of them.
    EXPECT_EQ(formatString(text(STR_TIPFIRE), u"Left-click", u"Space"),
              u"\u001e{ffff00}Left-click\u001e{000001} or press \u001e{ffff00}Space\u001e{000001} to fire your "
              u"main weapon.");
}

TEST_F(LanguageTest, KeyNamesOfEveryInputCode)
{
    language.setCurrentLanguage(0);
    // The filler shows up any entry that applyKeyNames leaves untouched; even code 0 has to be
    // overwritten, with an empty name.
    std::vector<UString> names(INPUT_CODE_COUNT, u"stale");
    language.applyKeyNames(names.data());
    // Codes below 256 are keys. Each of four joysticks then takes 48 codes: 4 directions, 12
    // unnamed, 32 buttons. Joystick 3 starts at 256 + 2 * 48 = 352, so its button 0 is 352 + 16 =
    // 368. The mouse follows at 256 + 4 * 48 = 448. The first joystick has no number in its names.
    // Names are not unique: 0x65 and 0x7d are both "F14", so a name can't be turned back into a
    // code.
    const struct {
        int32_t code;
        const char16_t* name;
    } rows[] = {
        {0, u""},
        {1, u"Esc"},
        {2, u"1"},
        {11, u"0"},
        {14, u"Backspace"},
        {28, u"Enter"},
        {29, u"Ctrl"},
        {43, u"\\"},
        {57, u"Space"},
        {84, u"UNKNOWN-84"},
        {0x65, u"F14"},
        {0x7d, u"F14"},
        {0x9c, u"Num Enter"},
        {0xc5, u"Pause"},
        {200, u"\u0005"},
        {203, u"\u0003"},
        {205, u"\u0004"},
        {208, u"\u0006"},
        {0xdb, u"Left Windows"},
        {237, u"MEDIASELECT"},
        {238, u"UNKNOWN-238"},
        {255, u"UNKNOWN-255"},
        {256, u"JOYUP"},
        {259, u"JOYRIGHT"},
        {260, u"UNKNOWN-260"},
        {271, u"UNKNOWN-271"},
        {272, u"JOYBUTTON0"},
        {303, u"JOYBUTTON31"},
        {304, u"JOYUP (2)"},
        {368, u"JOYBUTTON0 (3)"},
        {401, u"JOYDOWN (4)"},
        {447, u"JOYBUTTON31 (4)"},
        {448, u"MOUSEUP"},
        {451, u"MOUSERIGHT"},
        {452, u"MOUSE BUTTON 0"},
        {455, u"MOUSE BUTTON 3"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(names[row.code], row.name) << row.code;

    // 144 keyboard keys, 4 x 36 joystick codes and the 8 mouse codes are named; the rest of the
    // 456 codes but code 0 keep the unknown form.
    int named = 0;
    // Starts at 1 because the empty name of code 0 differs from "UNKNOWN-0" and would be counted
    // as named.
    for (int32_t code = 1; code < INPUT_CODE_COUNT; ++code) {
        if (names[code] != formatString(u"UNKNOWN-%d", code)) ++named;
    }
    // That makes 296 of the 455 codes counted. The other 159 are 111 keyboard codes and the 12
    // unnamed ones of each joystick.
    EXPECT_EQ(named, 144 + 4 * 36 + 8);
}

TEST_F(LanguageTest, SelectingWithoutAnInputServiceLeavesNoKeyNames)
{
    // If an engine were still registered, the selection below would say nothing about the case
    // without one.
    ASSERT_EQ(zeq, nullptr);
    // The selection has to complete with the global engine pointer null.
    language.setCurrentLanguage(0);
    EXPECT_EQ(language.currentLanguage, 0);
}

} // namespace
