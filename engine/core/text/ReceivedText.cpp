// Cleaning text received from outside.
#include "engine/core/text/ReceivedText.h"

#include <algorithm>
#include <iterator>

namespace
{

bool isJoiner(char16_t c)
{
    return c == 0x200C || c == 0x200D;
}

bool isRemoved(char16_t c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    // Invisible characters that change how the text around them reads: the soft hyphen, the
    // direction marks, embeddings, overrides and isolates, the zero-width space and word joiner, the
    // line and paragraph separators, the invisible operators, the byte-order mark and the annotation
    // marks. The two joiners are judged by their neighbours.
    return c == 0x00AD || c == 0x061C || c == 0x180E || c == 0x200B || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

// The invisible tag characters U+E0000 to U+E007F, as their surrogate pairs.
bool isTagPair(std::u16string_view text, size_t at)
{
    return text[at] == 0xDB40 && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDC7F;
}

// A joiner shapes the writing around it only between two characters of a script that joins or of
// an emoji sequence, none of them ASCII; anywhere else it only hides a difference.
bool keepsJoiner(const UString& before, std::u16string_view text, size_t at)
{
    if (before.empty() || before.back() < 0x80 || isJoiner(before.back())) return false;
    if (at + 1 >= text.size()) return false;
    const char16_t next = text[at + 1];
    return next >= 0x80 && !isJoiner(next) && !isRemoved(next) && !isTagPair(text, at + 1);
}

// Characters that show nothing: the spaces of every width, the Hangul fillers and the blank
// Braille pattern.
bool looksBlank(char16_t c)
{
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
           c == 0x3000 || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 || c == 0x2800;
}

struct CodeRange {
    char32_t first;
    char32_t last;
};

// The characters that show nothing of their own, first and last of each range in order: Unicode's
// Default_Ignorable_Code_Point property as of version 15 (DerivedCoreProperties.txt), which takes in
// every variation selector (U+180B to U+180F, U+FE00 to U+FE0F, U+E0100 to U+E01EF).
constexpr CodeRange IGNORABLE[] = {
    {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},
    {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
    {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};
static_assert(std::is_sorted(std::begin(IGNORABLE), std::end(IGNORABLE),
                             [](const CodeRange& a, const CodeRange& b) { return a.last < b.first; }));

bool isIgnorable(char32_t c)
{
    const auto* after = std::upper_bound(std::begin(IGNORABLE), std::end(IGNORABLE), c,
                                         [](char32_t v, const CodeRange& r) { return v < r.first; });
    return after != std::begin(IGNORABLE) && c <= after[-1].last;
}

struct CodeAt {
    char32_t code;
    size_t units;
};

// The code point at unit `at` and its units. Half a pair stands for itself: wherever the text is
// written out it becomes U+FFFD, which shows.
CodeAt codeAt(std::u16string_view text, size_t at)
{
    const char16_t c = text[at];
    if (c >= 0xD800 && c < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] < 0xE000)
        return {0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[at + 1]) - 0xDC00), 2};
    return {c, 1};
}

enum class Look { SHOWN, BLANK, IGNORABLE };

struct LookedAt {
    Look look;
    size_t units;
};

// How the character at unit `at` shows, and its units.
LookedAt lookAt(std::u16string_view text, size_t at)
{
    const CodeAt here = codeAt(text, at);
    if (here.units == 1 && (looksBlank(text[at]) || isJoiner(text[at]))) return {Look::BLANK, 1};
    return {isIgnorable(here.code) ? Look::IGNORABLE : Look::SHOWN, here.units};
}

} // namespace

UString stripControlCharacters(std::u16string_view text)
{
    UString out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (isTagPair(text, i))
            ++i;
        else if (isJoiner(text[i]) ? keepsJoiner(out, text, i) : !isRemoved(text[i]))
            out.push_back(text[i]);
    }
    return out;
}

void trimBlankLooking(UString& text)
{
    // What stands before the first character shown, or after a blank past the last one, shapes
    // nothing; a joiner left at an end, once the blanks it stood between are gone, joins nothing.
    // Invisible characters right after a character shown stay with it: a variation selector picks
    // the emoji or the form of the character before it.
    size_t begin = text.size();
    size_t end = 0;
    bool bAfterShown = false;
    for (size_t at = 0; at < text.size();) {
        const LookedAt here = lookAt(text, at);
        if (here.look == Look::SHOWN) begin = std::min(begin, at);
        if (here.look == Look::SHOWN || (here.look == Look::IGNORABLE && bAfterShown)) end = at + here.units;
        if (here.look != Look::IGNORABLE) bAfterShown = here.look == Look::SHOWN;
        at += here.units;
    }
    text = begin < end ? text.substr(begin, end - begin) : UString();
}

UString shownForm(std::u16string_view text)
{
    UString out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const CodeAt here = codeAt(text, at);
        if (!isIgnorable(here.code)) out.append(text.substr(at, here.units));
        at += here.units;
    }
    return out;
}

UString cutForLine(std::u16string_view text, size_t maxUnits)
{
    if (text.size() <= maxUnits) return UString(text);
    size_t cut = maxUnits;
    // The second unit of a pair stays with its first.
    if (cut > 0 && text[cut] >= 0xDC00 && text[cut] < 0xE000) --cut;
    return UString(text.substr(0, cut)) + u"...";
}
