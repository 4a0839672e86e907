// The hall of fame.
#include "game/frontend/info/ContextHighScores.h"

#include "engine/core/text/ReceivedText.h"
#include "engine/core/text/UString.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/info/ContextHighScoreOptions.h"
#include "game/session/GameHelpers.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"

#include <cmath>
#include <cstring>

namespace
{

// Shows the high-score table from the global configuration, one row for each place, and leads on
// to the page that can reset it. Each tick computes the pulse colour that renderContents then uses
// for the newest entry. The row texts are made afresh at every draw by static functions that reach
// the table through entryAt, so a reset shows at once. For a place outside the table, or without
// the global object, entryAt gives null and the texts come out empty.
const HighScoreEntry* entryAt(int place)
{
    if (!global || place < 0 || place >= HIGHSCORE_COUNT) return nullptr;
    return &global->configuration.highScores[place];
}

} // namespace

ContextHighScores::ContextHighScores()
{
    bDeleteWhenDone = true;
    if (global) {
        background = global->background;
        postHook = global->foreground;
    }
    auto* title = new TextLabel(V3(0.0f, float(layoutHalfHeight), 0.0f), menuText(STR_HIGHSCORES),
                                global ? global->fontLarge : nullptr, 0xFFFFFFFFu);
    title->flags |= TEXT_CENTER_Y;
    addChild(title);
    optionsButton = new MenuButton(V3(float(layoutHalfWidth) - 128.0f, -float(layoutHalfHeight), 0.0f),
                                   menuText(STR_HIGHSCOREOPTIONSDOTS), UString());
    auto* ok = new MenuBackButton(V3(80.0f - float(layoutHalfWidth), -float(layoutHalfHeight), 0.0f), menuText(STR_OK),
                                  UString());
    ok->setWidth(OK_WIDTH);
    addItem(ok);
    // The page does not end when this button is clicked: the options page is added as a child and
    // this one is there to return to.
    addItem(optionsButton);
    // A game over opens this screen: an Enter meant for the game must lead back, not on to the
    // page that resets the table.
    setSafeItem(ok);
}

// Green stays at 255 while red swings between 128 and 192 and blue between 0 and 128. The sine
// runs at 16 radians per second, about two and a half pulses a second. At time 0, s is 0.5, so red
// is 160 and blue 64, which gives 0xFFA0FF40.
UColor ContextHighScores::pulseColor(double time)
{
    const float s = float(std::sin(16.0 * time) * 0.5 + 0.5);
    const uint32_t red = uint32_t(128.0f + 64.0f * s);
    const uint32_t blue = uint32_t(128.0f * s);
    return 0xFF000000u | (red << 16) | 0x0000FF00u | blue;
}

void ContextHighScores::tickContents(double time, double dt)
{
    ContextMenu::tickContents(time, dt);
    // The member time is meant; the parameter of the same name hides it.
    highlightColor = pulseColor(this->time);
    if (optionsButton->clicked) {
        optionsButton->clicked = false;
        if (global && global->contextManager) global->contextManager->addChildContext(new ContextHighScoreOptions());
    }
}

UString ContextHighScores::nameText(int place)
{
    const HighScoreEntry* entry = entryAt(place);
    if (!entry) return UString();
    // The record's name field need not end in a zero when the file was damaged, nor hold only
    // what the name entry lets a player type.
    const std::string name(entry->name, strnlen(entry->name, sizeof(entry->name)));
    return name.empty() ? UString(u"...") : stripControlCharacters(utf8ToWide(name));
}

UString ContextHighScores::levelText(int place)
{
    const HighScoreEntry* entry = entryAt(place);
    if (!entry) return UString();
    // The stored value 121 is a marker and must not be printed as a level number.
    if (entry->wave == LEVEL_WON) return menuText(STR_HIGHSCOREWON);
    return formatString(u"%d", entry->wave);
}

UString ContextHighScores::scoreText(int place)
{
    const HighScoreEntry* entry = entryAt(place);
    return entry ? formatThousands(entry->score) : UString();
}

void ContextHighScores::renderContents()
{
    ContextMenu::renderContents();
    FontQuad* font = global ? global->fontMedium : nullptr;
    // This also covers a missing global object, which the loop below uses without a further test.
    if (!font) return;
    // With a sign of -1 the columns swap sides: names move from x = -250 to 250. Their alignment
    // comes from the same layout, so they still run inwards.
    const float sign = menuLayout.mirrorSignF;
    for (int i = 0; i < HIGHSCORE_COUNT; ++i) {
        // Place 0 is drawn at 150 and place 9 at 150 - 270 = -120.
        const float y = FIRST_ROW_Y - ROW_SPACING * float(i);
        // An index of -1 matches no row, so then all of them are white.
        const UColor colour = i == global->newHighScoreIndex ? highlightColor : UColor(0xFFFFFFFFu);
        font->drawText(V3(sign * NAME_X, y, 0.0f), colour, TextAlignFlags(menuLayout.alignStart) | TEXT_USE_GDI,
                       nameText(i));
        // Right alignment keeps the units digits of the numbers in one column.
        font->drawText(V3(sign * LEVEL_X, y, 0.0f), colour, TEXT_RIGHT, levelText(i));
        font->drawText(V3(sign * SCORE_X, y, 0.0f), colour, TEXT_RIGHT, scoreText(i));
    }
}
