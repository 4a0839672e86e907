// Cleaning text received from outside.
#include "engine/core/text/ReceivedText.h"

namespace
{

bool isRemoved(char16_t c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

UString stripControlCharacters(std::u16string_view text)
{
    UString out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (!isRemoved(c)) out.push_back(c);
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
