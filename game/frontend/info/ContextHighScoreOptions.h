// The hall of fame's "More options" page: one button that resets the high-score table after an
// "Are you sure?" question, and OK at the bottom centre. The reset also ends the highlight of the
// last game's entry; the table is written with the configuration the next time it is saved.
#pragma once

#include "game/frontend/options/ContextOptionsPage.h"

class ContextHighScoreOptions : public ContextOptionsPage
{
public:
    static constexpr int OK_WIDTH = 160;

    ContextHighScoreOptions();

    void tickContents(double time, double dt) override;

    MenuButton* resetButton = nullptr;
};
