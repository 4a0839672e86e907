// The choice of language near the end of loading: which languages the language mask allows, and
// the one the user's locale asks for.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class ContextLanguageSelect : public ContextMenu
{
public:
    // A language is allowed when the mask is empty or its character for the language is '1'.
    static bool isLanguageAllowed(int language);
    // The allowed language whose ISO code equals the locale's exactly; the first allowed language
    // when none does (the first language when the mask allows none), so that the result is always
    // a language the program has.
    static int autodetectLanguage();
};
