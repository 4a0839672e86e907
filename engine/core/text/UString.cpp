// UTF-8 conversion and small text helpers for wide strings.
#include "engine/core/text/UString.h"

#include <cstddef>
#include <cwctype>

namespace
{

// Converts between UTF-8 and 16-bit text and edits such text in place. Reading asks utf8Lead for a
// sequence's length and second-byte range and puts this unit where the bytes do not fit. Writing
// and measuring both step through the text with wideCharacterAt, so utf8Length agrees with what
// wideToUtf8 produces. No function keeps state between calls.
constexpr UChar REPLACEMENT = 0xFFFD;

bool isHighSurrogate(UChar u)
{
    return u >= 0xD800 && u < 0xDC00;
}

bool isLowSurrogate(UChar u)
{
    return u >= 0xDC00 && u < 0xE000;
}

// The range the second byte of a sequence must lie in, by its lead byte: the narrow ones keep out
// overlong forms (E0, F0), surrogates (ED) and code points above U+10FFFF (F4). Zero for a byte that
// starts no sequence.
struct Utf8Lead {
    int length;
    unsigned char secondLow, secondHigh;
};

Utf8Lead utf8Lead(unsigned char b)
{
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

} // namespace

UString utf8ToWide(std::string_view bytes)
{
    UString out;
    utf8ToWideInto(bytes, out);
    return out;
}

void utf8ToWideInto(std::string_view bytes, UString& out)
{
    out.clear();
    // One reservation is enough: no byte yields more than one unit, and a four-byte sequence
    // yields only two.
    out.reserve(bytes.size());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // Earlier builds wrote a character beyond U+FFFF as its two surrogates, three bytes each; a
        // name saved so reads back as that character. A lone encoded surrogate stays broken.
        if (b == 0xED && i + 6 <= n) {
            const auto* s = reinterpret_cast<const unsigned char*>(bytes.data() + i);
            if (s[1] >= 0xA0 && s[1] <= 0xAF && (s[2] & 0xC0) == 0x80 && s[3] == 0xED && s[4] >= 0xB0 && s[4] <= 0xBF &&
                (s[5] & 0xC0) == 0x80) {
                // 0xD000 plus the low six bits of the last two bytes restores the surrogate: ED A0
                // BD gives 0xD83D and ED B8 80 gives 0xDE00, together U+1F600.
                out.push_back(static_cast<UChar>(0xD000 | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu)));
                out.push_back(static_cast<UChar>(0xD000 | ((s[4] & 0x3Fu) << 6) | (s[5] & 0x3Fu)));
                i += 6;
                continue;
            }
        }
        // A broken sequence becomes one U+FFFD for the longest start of a valid sequence it holds
        // (a lone byte when not even that), and decoding goes on at the first byte that did not fit.
        const Utf8Lead lead = utf8Lead(b);
        uint32_t code = lead.length == 2 ? (b & 0x1Fu) : lead.length == 3 ? (b & 0x0Fu) : (b & 0x07u);
        size_t taken = 1;
        while (lead.length != 0 && taken < static_cast<size_t>(lead.length) && i + taken < n) {
            const auto c = static_cast<unsigned char>(bytes[i + taken]);
            const bool bFits = taken == 1 ? c >= lead.secondLow && c <= lead.secondHigh : (c & 0xC0) == 0x80;
            // The byte that does not fit is left out of `taken`. E2 82 41 stops with two bytes
            // taken, giving one U+FFFD and then "A".
            if (!bFits) break;
            code = (code << 6) | (c & 0x3Fu);
            ++taken;
        }
        i += taken;
        if (lead.length == 0 || taken < static_cast<size_t>(lead.length)) {
            out.push_back(REPLACEMENT);
        } else if (code >= 0x10000) {
            // U+1F600 leaves 0xF600 here; its upper ten bits, 0x3D, give 0xD83D and its lower ten,
            // 0x200, give 0xDE00.
            code -= 0x10000;
            out.push_back(static_cast<UChar>(0xD800 + (code >> 10)));
            out.push_back(static_cast<UChar>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<UChar>(code));
        }
    }
}

// `at` must lie inside the text. Half a pair falls through to three bytes, which is the UTF-8 size
// of the U+FFFD that wideToUtf8 writes for it.
WideCharacter wideCharacterAt(std::u16string_view text, size_t at)
{
    const UChar u = text[at];
    if (u < 0x80) return {1, 1};
    if (u < 0x800) return {1, 2};
    if (isHighSurrogate(u) && at + 1 < text.size() && isLowSurrogate(text[at + 1])) return {2, 4};
    return {1, 3};
}

size_t utf8Length(std::u16string_view text)
{
    size_t bytes = 0;
    for (size_t i = 0; i < text.size();) {
        const WideCharacter c = wideCharacterAt(text, i);
        bytes += c.utf8Bytes;
        i += c.units;
    }
    return bytes;
}

std::string wideToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const WideCharacter c = wideCharacterAt(text, i);
        uint32_t code = text[i];
        if (c.units == 2)
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
        else if (isHighSurrogate(static_cast<UChar>(code)) || isLowSurrogate(static_cast<UChar>(code)))
            code = REPLACEMENT; // half a pair has no UTF-8 form
        i += c.units;
        if (c.utf8Bytes == 1) {
            out.push_back(static_cast<char>(code));
        } else if (c.utf8Bytes == 2) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (c.utf8Bytes == 3) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

bool typeTextUnit(UString& text, UChar unit, size_t maxUnits, bool bAtFront)
{
    // The first unit of a pair typed last, still waiting for its second.
    const size_t waitingAt = bAtFront ? 0 : text.size() - 1;
    // On an empty text typed at its end `waitingAt` has wrapped around, so empty() must be tested
    // before the index is used. At the front, a first unit already followed by its second is a
    // whole character and waits for nothing.
    const bool bWaiting =
        !text.empty() && isHighSurrogate(text[waitingAt]) && !(bAtFront && text.size() > 1 && isLowSurrogate(text[1]));
    if (isLowSurrogate(unit)) {
        if (!bWaiting || text.size() >= maxUnits) return false;
        text.insert(text.begin() + std::ptrdiff_t(waitingAt + 1), unit);
        return true;
    }
    // The abandoned half goes before the room is measured, so it is gone even when the new unit is
    // then refused.
    if (bWaiting) text.erase(waitingAt, 1);
    // A first unit claims room for its second as well: with 9 of 10 units used, a plain letter
    // goes in but a first unit does not.
    if (text.size() + (isHighSurrogate(unit) ? 2 : 1) > maxUnits) return false;
    text.insert(bAtFront ? text.begin() : text.end(), unit);
    return true;
}

void eraseTextCharacter(UString& text, bool bAtFront)
{
    if (text.empty()) return;
    if (bAtFront) {
        text.erase(0, wideCharacterAt(text, 0).units);
        return;
    }
    const size_t last = text.size() - 1;
    // A second unit without its first before it is erased alone; `last > 0` keeps the look back
    // inside the text.
    const bool bPair = last > 0 && isLowSurrogate(text[last]) && isHighSurrogate(text[last - 1]);
    text.erase(bPair ? last - 1 : last);
}

void replaceAll(UString& text, const UString& from, const UString& to)
{
    // An empty `from` would be found at every position and the loop would never end.
    if (from.empty()) return;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != UString::npos) {
        text.replace(pos, from.size(), to);
        // Going on behind the inserted text keeps replacements from being searched again, so
        // replacing "a" with "aa" ends.
        pos += to.size();
    }
}

void toUpperCase(UString& text)
{
    // Each unit is mapped alone under the C library's current locale, so the length never changes.
    for (UChar& c : text)
        c = static_cast<UChar>(std::towupper(static_cast<wint_t>(c)));
}

void trimWhitespace(UString& text)
{
    auto white = [](UChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    size_t b = 0;
    while (b < text.size() && white(text[b]))
        ++b;
    size_t e = text.size();
    // Stopping at `b` makes a text of nothing but white space come out empty.
    while (e > b && white(text[e - 1]))
        --e;
    text = text.substr(b, e - b);
}

UString extractFileName(const UString& path)
{
    size_t pos = path.find_last_of(u"\\/");
    // A path that ends in a separator gives an empty name.
    return pos == UString::npos ? path : path.substr(pos + 1);
}

std::vector<UString> splitLines(const UString& text)
{
    std::vector<UString> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            size_t end = i;
            // The `end > start` test keeps an empty first line from reading before the text.
            if (end > start && text[end - 1] == u'\r') --end;
            lines.push_back(text.substr(start, end - start));
            start = i + 1;
        }
    }
    // Only a non-empty rest becomes a line: "a\r\n\nb\n" gives "a", "" and "b", with no empty line
    // after the last break.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

uint32_t lerpColor(float t, uint32_t from, uint32_t to)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float a = static_cast<float>((from >> shift) & 0xFF);
        float b = static_cast<float>((to >> shift) & 0xFF);
        // Each of the four bytes is blended alone and cut down, not rounded: from 0 to 255 at 0.5
        // gives 127. `t` is not clamped, so callers keep it within 0 to 1; beyond that the mask
        // below wraps the byte.
        float v = a + (b - a) * t;
        result |= (static_cast<uint32_t>(static_cast<int>(v)) & 0xFF) << shift;
    }
    return result;
}
