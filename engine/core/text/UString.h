// The engine's wide string (16-bit units, as every text inside the program is held) and the
// printf-style wide formatting and UTF-8 conversions through which it meets files and peers.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using UString = std::u16string;
using UChar = char16_t;

// "%s" takes a wide string (const UChar*). Also: %d %i %u %x %X %o %c %% %f %e %g with
// flags, width, precision and the length prefixes h, l, ll, I64. A malformed format or a
// failed conversion gives "<XXX>". Text that came from outside is never passed as a format.
UString formatStringV(const UChar* format, va_list args);
UString formatString(const UChar* format, ...);
void formatStringInto(UString& target, const UChar* format, ...);

// scanf's rules on wide text; "%s" fills a UString*. Returns the count of converted fields,
// or -1 when the text ended before the first conversion.
int scanStringV(const UChar* text, const UChar* format, va_list args);
int scanString(const UChar* text, const UChar* format, ...);

// UTF-8 and the wide form meet only in valid text: a character beyond U+FFFF is a surrogate pair
// in the wide form and four bytes in UTF-8. Reading, each broken sequence (a stray or missing
// continuation byte, an overlong form, a lone encoded surrogate, a code point above U+10FFFF, a
// byte that starts nothing) becomes one U+FFFD per maximal invalid part; a high and a low
// surrogate encoded one after the other (three bytes each, as earlier builds stored a character
// beyond U+FFFF) read as that one character. Writing, half a pair becomes U+FFFD. Valid text goes
// through both ways unchanged.
UString utf8ToWide(std::string_view bytes);
// The same into `out`, whose storage is kept: a reader that decodes into one string again and again
// allocates nothing once the string has grown to the longest text.
void utf8ToWideInto(std::string_view bytes, UString& out);
std::string wideToUtf8(std::u16string_view text);
// The character that starts at unit `at`: its wide units (2 for a pair) and its UTF-8 bytes as
// wideToUtf8 writes them; and the UTF-8 length of a whole text, without converting it.
struct WideCharacter {
    size_t units;
    size_t utf8Bytes;
};
WideCharacter wideCharacterAt(std::u16string_view text, size_t at);
size_t utf8Length(std::u16string_view text);
// Lossless helpers for ASCII/UTF-8 literals in code.
inline UString W(std::string_view utf8)
{
    return utf8ToWide(utf8);
}
inline std::string N(std::u16string_view text)
{
    return wideToUtf8(text);
}

// A text line typed into one UTF-16 unit at a time, as the keyboard brings them, at its end (or
// its front, for a line typed right to left), within `maxUnits` units and never cutting a
// character: the first unit of a pair goes in only with room for both, the second only right after
// a first that waits for it (its own first goes before it at the front), a stray second unit goes
// nowhere, and a first left waiting makes way for whatever comes next. True when the unit went in.
// Backspace takes the last (or the first) character away whole, both units of a pair.
bool typeTextUnit(UString& text, UChar unit, size_t maxUnits, bool bAtFront = false);
void eraseTextCharacter(UString& text, bool bAtFront = false);

void replaceAll(UString& text, const UString& from, const UString& to);
void toUpperCase(UString& text);
void trimWhitespace(UString& text);
UString extractFileName(const UString& path);
std::vector<UString> splitLines(const UString& text);
int parseInt(const UString& text);
double parseDouble(const UString& text);
uint32_t lerpColor(float t, uint32_t from, uint32_t to);
