// The career statistics: twelve figures of the current profile's totals over all games (score,
// flight time, five counts and five percentages), each a label and a value meeting in the middle of
// the screen, built once when the screen opens; only BACK leaves it.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class ContextCareerStatistics : public ContextMenu
{
public:
    static constexpr float FIRST_LINE_Y = 150.0f;
    static constexpr float LINE_STEP = 30.0f;
    // Half the gap between a line's label and its value.
    static constexpr float COLUMN_GAP = 5.0f;
    static constexpr uint32_t LABEL_COLOUR = 0xff00a8f0u;
    // Labels and figures in the small outlined font enlarged, so that their capitals stand 11 pixels
    // or more on a screen of 1024 x 768 pixels (the font's own are 9).
    static constexpr float TEXT_SCALE = 1.3f;
    static constexpr float BACK_INSET = 80.0f;
    static constexpr int BACK_WIDTH = 160;
    static constexpr int LINE_COUNT = 12;

    ContextCareerStatistics();

    // One line: the label right-aligned left of p, the value left-aligned right of it (the sides
    // swap in right-to-left languages).
    void addStatisticsLine(const V3& p, const UString& label, const UString& value);

    // The score high · 1,000,000,000 + low with the language's thousands separators, computed in 64
    // bits so that a damaged record's low part cannot overflow.
    static UString formatCareerScore(int low, int high);
    // "hh:mm:ss" of the whole seconds; the hours are not limited to two digits.
    static UString formatFlightTime(double seconds);
    // achieved / available as "%.2lf%%", 0 when nothing was available.
    static UString formatPercentage(int achieved, int available);
};
