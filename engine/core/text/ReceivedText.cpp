// Cleaning text received from outside.
#include "engine/core/text/ReceivedText.h"

UString stripControlCharacters(std::u16string_view text)
{
    UString out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
        out.push_back(c);
    }
    return out;
}
