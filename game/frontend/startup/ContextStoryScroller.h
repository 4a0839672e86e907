// Centred lines of text scrolling up a plane seen from below, so that they recede as they climb,
// fading in near the bottom of the screen and out near its top: the intro's story and the
// credits. Its owner adds it as a child of its own screen, which ticks and draws it; lines are
// added before or while it runs, each at the next line's place, and leave once they have risen
// well past the top.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/core/text/UString.h"
#include "engine/media/graphics/Context.h"

#include <utility>
#include <vector>

class Renderable;
class TextLabel;

class ContextStoryScroller : public Context
{
public:
    // Units per second the lines rise.
    static constexpr float SCROLL_SPEED = 20.0f;
    // Where the first line starts above the bottom edge, where lines have faded in fully, and
    // the distances below and above the top edge over which they fade out and are dropped.
    static constexpr float FIRST_LINE_ABOVE_BOTTOM = 32.0f;
    static constexpr float FADED_IN_ABOVE_BOTTOM = 160.0f;
    static constexpr float FADE_OUT_BELOW_TOP = 128.0f;
    static constexpr float DROPPED_ABOVE_TOP = 64.0f;
    // A line's height, in line heights of its font.
    static constexpr double LINE_STEP = 1.15;
    // Depths of the copies behind a line.
    static constexpr float TITLE_DEPTHS[2] = {10.0f, 5.0f};
    static constexpr float SHADOW_DEPTH = 5.0f;
    // Lines stay this far inside the screen's sides where they are nearest, at the bottom.
    static constexpr float SIDE_MARGIN = 24.0f;

    ContextStoryScroller();

    // The title in the large font, with two grey copies behind it for depth.
    void setTitle(const UString& text);
    // One line: with an empty right column the left text is centred; otherwise the two columns
    // stand on either side of `columnSplit`, at `columnScale`. A line wider than the screen where
    // lines are nearest is made smaller to fit.
    void addLine(const UString& left, const UString& right);
    // Places the split and the scale of two-column lines so that the widest left and the widest
    // right column of these rows (first, second) together are centred and fit the screen.
    void layOutColumns(const std::vector<std::pair<UString, UString>>& rows);
    // Screen units per unit of the plane at this height of it, seen from the camera.
    float screenScaleAt(float y) const;
    // The scale at which text this wide fits between the side margins where lines are nearest: 1
    // or less.
    float fitScale(float width) const;
    // The label of one line at one depth.
    void addLineLabel(const UString& left, const UString& right, UColor colour, float depth);
    // The credits, in their order.
    void addCreditsText();

    void tickContents(double time, double dt) override;

    // Holds every line's label, in the order they were added.
    ZeqBase* lines;
    V3 velocity{0.0f, SCROLL_SPEED, 0.0f};
    float nextLineY;
    // Where the gap between two columns is centred, and their scale (see layOutColumns).
    float columnSplit = 0.0f;
    float columnScale = 1.0f;

    // The top and bottom edges of the screen on the plane, from the camera.
    float topEdge() const;
    float bottomEdge() const;

private:
    // The label's alpha from its height: fading in above the bottom, out below the top.
    void applyFade(Renderable& label) const;
    void adopt(TextLabel* label);
};
