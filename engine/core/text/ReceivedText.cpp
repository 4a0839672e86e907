// Cleaning text received from outside.
#include "engine/core/text/ReceivedText.h"

namespace
{

bool isRemoved(char16_t c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    // Invisible characters that change how the text around them reads: the soft hyphen, the
    // direction marks, embeddings, overrides and isolates, the zero-width characters, the line and
    // paragraph separators, the invisible operators, the byte-order mark and the annotation marks.
    return c == 0x00AD || c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

// The invisible tag characters U+E0000 to U+E007F, as their surrogate pairs.
bool isTagPair(std::u16string_view text, size_t at)
{
    return text[at] == 0xDB40 && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDC7F;
}

} // namespace

UString stripControlCharacters(std::u16string_view text)
{
    UString out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (isTagPair(text, i))
            ++i;
        else if (!isRemoved(text[i]))
            out.push_back(text[i]);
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
