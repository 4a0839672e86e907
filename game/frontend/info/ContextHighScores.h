// The hall of fame: the ten entries of the high-score table (name, level reached, score), the
// entry the last game added pulsing in a yellow green. The main menu opens it, and so does the
// online layer when a game returns to the menus; its "More options..." button opens the page that
// can reset the table.
#pragma once

#include "engine/core/text/UColor.h"
#include "game/frontend/gui/ContextMenu.h"

class MenuButton;

class ContextHighScores : public ContextMenu
{
public:
    // Layout in screen units: the first row's height, the rows' spacing, the columns' distance
    // from the centre (the name starts left of it, the level and the score end right of it).
    static constexpr float FIRST_ROW_Y = 150.0f;
    static constexpr float ROW_SPACING = 30.0f;
    static constexpr float NAME_X = -250.0f;
    static constexpr float LEVEL_X = 100.0f;
    static constexpr float SCORE_X = 250.0f;
    static constexpr int OK_WIDTH = 160;
    // The level stored for a game that won the whole campaign.
    static constexpr int LEVEL_WON = 121;

    ContextHighScores();

    void tickContents(double time, double dt) override;
    void renderContents() override;

    // The texts of one row as drawn: the name ("..." for none), the level ("WIN" when won) and the
    // score with thousands separators.
    static UString nameText(int place);
    static UString levelText(int place);
    static UString scoreText(int place);
    // The pulse colour at a time in seconds.
    static UColor pulseColor(double time);

    UColor highlightColor = 0xFFFFFFFFu;
    MenuButton* optionsButton = nullptr;
};
