// Cleaning text received from outside.
#include "engine/core/text/ReceivedText.h"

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
    // A joiner left at an end, once the blanks it stood between are gone, joins nothing.
    auto taken = [](char16_t c) { return looksBlank(c) || isJoiner(c); };
    size_t b = 0;
    while (b < text.size() && taken(text[b]))
        ++b;
    size_t e = text.size();
    while (e > b && taken(text[e - 1]))
        --e;
    text = text.substr(b, e - b);
}

UString cutForLine(std::u16string_view text, size_t maxUnits)
{
    if (text.size() <= maxUnits) return UString(text);
    size_t cut = maxUnits;
    // The second unit of a pair stays with its first.
    if (cut > 0 && text[cut] >= 0xDC00 && text[cut] < 0xE000) --cut;
    return UString(text.substr(0, cut)) + u"...";
}
