// The notice about files of the data folder that could not be used: which file it was, where a
// damaged one was kept and that the defaults are in use. One page per file ("1 of 3" under the
// title), its lines broken to the screen's width (a path, which has no spaces, after a slash) and
// kept between the title and the button; a notice too long for one page goes on over the next.
// NEXT turns the page, OK on the last one (or Escape) removes it. Shown over the first screens at
// start-up, and over the game that found a saved game it could not read.
#pragma once

#include "engine/core/text/UString.h"
#include "game/frontend/gui/ContextMenu.h"

#include <vector>

class FontQuad;
class MenuButton;
class TextLabel;

class ContextFileNotice : public ContextMenu
{
public:
    // Screen units: the button's width, the room kept clear between the text and the title, the
    // page count and the button, and the margin at each side of the text.
    static constexpr int BUTTON_WIDTH = 160;
    static constexpr float TEXT_GAP = 12.0f;
    static constexpr float SIDE_MARGIN = 40.0f;

    explicit ContextFileNotice(std::vector<UString> notices);

    // Opens a notice above the top screen for the notices not yet shown, if there are any. Runs
    // that a test switch starts straight into a game have no one to read it: the log names the
    // files there.
    static void openPending();

    // The text broken into lines no wider than `maxWidth`: at spaces where a line can end there, a
    // word wider than a line after its last slash that fits, else after as many characters as fit
    // (at least one).
    static std::vector<UString> wrap(FontQuad& font, const UString& text, float maxWidth);

    // The notices are written when the screen first shows, so that the log has them when the
    // player reads them.
    void onActivate(bool bFirstTime) override;
    void tickContents(double time, double dt) override;

    // Shows page `index` (0 first) with its count and button.
    void showPage(int index);
    int pageCount() const { return int(pages.size()); }

    std::vector<UString> notices;
    std::vector<std::vector<UString>> pages;
    int page = 0;
    TextLabel* title;
    TextLabel* pageLabel;
    // The shown page's lines, one label each, top down.
    ZeqBase* lines;
    MenuButton* okButton;
    // The text's band: the first line's centre, the line step (downwards) and the lines a page holds.
    float firstLineY = 0.0f;
    float lineStep = 0.0f;
    int linesPerPage = 1;
};
