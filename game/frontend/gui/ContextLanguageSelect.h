// The choice of language: a grid of flags, one per language the language mask allows; and the
// language the user's locale asks for, when the choice is left to the program.
//
// Near the end of loading the player must pick one (Escape does nothing there). Opened from the
// options with the language in use, it is a page like the others: over the menus' starfield with
// its title and BACK, Escape leaves it unchanged, picking the language in use only closes it, and
// only another language restarts the program to load it.
//
// The pointer starts parked off the flags, where an arrow key may find no flag in its direction:
// then any arrow, or Enter, brings it to the nearest flag, so that the keyboard alone can choose.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class LanguageFlag;
class MenuButton;

class ContextLanguageSelect : public ContextMenu
{
public:
    // The ISO codes of the flags of the "languageFlags" set, in its order.
    static constexpr int FLAG_COUNT = 13;
    static const UChar* const flagIsoCodes[FLAG_COUNT];

    // One flag per allowed language, laid out; the pointer goes to the lower right, off the flags.
    // languageInUse: -1 for the loader's choice, else the current language (a page of the options).
    explicit ContextLanguageSelect(int languageInUse = -1);
    ~ContextLanguageSelect() override;

    // Menu navigation; then a navigation key that left the pointer on no flag moves it to the
    // nearest one. An Enter that only brought it there chooses nothing.
    void tickContents(double time, double dt) override;

    // A flag for the language with the given ISO code; fatal when no flag has that code.
    LanguageFlag* addFlag(int language, const UString& iso);
    // Places the flags, in the order they were added, in a centred grid.
    void layoutFlags();
    // Where the index-th of count flags goes: about a quarter as many columns as flags, filled
    // row by row from the top, 100 units apart.
    static V3 gridPosition(int index, int count);

    // A flag was pressed: the choice goes to the engine's setting and the screen closes; from the
    // options, the language in use changes nothing and another one asks for a restart.
    void choose(int language);

    // A language is allowed when the mask is empty or its character for the language is '1'.
    static bool isLanguageAllowed(int language);
    // The allowed language whose ISO code equals the locale's exactly; the first allowed language
    // when none does (the first language when the mask allows none), so that the result is always
    // a language the program has.
    static int autodetectLanguage();

    const int languageInUse;
    MenuButton* backButton = nullptr;

private:
    // Whether a flag or the BACK button lies under the pointer point (pointer coordinates).
    bool isOnItem(const V3& pointer);
};
