// What text received from outside (a peer, a server's reply) is reduced to before it is stored or
// shown. The text layer declares it too (TextMarkup.h), for the screens that show such text.
#pragma once

#include "engine/core/text/UString.h"

#include <string_view>

// The text without its control characters (U+0000 to U+001F and U+007F to U+009F), so that it
// cannot carry markup, line controls or terminal escapes.
UString stripControlCharacters(std::u16string_view text);
