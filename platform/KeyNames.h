// The keyboard's input codes by name: the names of KeyCodes.h without their "DIK_" prefix, as
// scripts and people write them ("Return", "LShift", "F9"), matched in any case.
#pragma once

#include <string_view>

namespace platform
{

// The input code of a key name (any case), or 0 when no key has that name.
int keyCodeFromName(std::string_view name);
// The name of an input code as KeyCodes.h spells it without "DIK_" (upper case); empty for none.
std::string_view keyNameOf(int code);

} // namespace platform
