// Colour codes after the markup separator, and the cleaning of received texts.
#include "engine/media/fonts/TextMarkup.h"

#include <algorithm>

namespace
{

int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

} // namespace

UColor markupColour(uint32_t value)
{
    return value == MARKUP_DEFAULT_COLOUR ? MARKUP_DEFAULT_COLOUR : (0xFF000000u | value);
}

MarkupCode readMarkupCode(std::u16string_view text, size_t start, MarkupSource source)
{
    MarkupCode code;
    if (start > text.size()) start = text.size();
    const std::u16string_view chars = text.substr(start, std::min(MARKUP_CODE_LENGTH, text.size() - start));
    code.bComplete = chars.size() == MARKUP_CODE_LENGTH;

    if (source == MARKUP_OUTSIDE) {
        // Only the exact form counts as markup; anything else stays visible text.
        if (!code.bComplete || chars.front() != u'{' || chars.back() != u'}') return code;
        uint32_t value = 0;
        for (size_t i = 1; i + 1 < MARKUP_CODE_LENGTH; ++i) {
            const int digit = hexDigit(chars[i]);
            if (digit < 0) return code;
            value = value << 4 | uint32_t(digit);
        }
        code.bParsed = true;
        code.colour = markupColour(value);
        code.length = MARKUP_CODE_LENGTH;
        return code;
    }

    // Our own texts are read the way they were written: as much of "{%08x}" as matches.
    code.length = chars.size();
    const UString copy(chars);
    uint32_t value = 0;
    if (scanString(copy.c_str(), u"{%08x}", &value) >= 1) {
        code.bParsed = true;
        code.colour = markupColour(value);
    }
    return code;
}
