// A score panel that slides in from one side of the screen with a caption and a value, mirrored
// on the right-hand side. It has no lifetime: its creator removes it.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/core/text/UString.h"
#include "engine/media/graphics/Renderable.h"

class BonusPopup : public Renderable
{
public:
    // side −1: the panel enters from the left; 1: from the right, mirrored.
    BonusPopup(UColor colour, int32_t side, const UString& caption, const UString& value);

    // Slides in over half a second, easing out, to the target position.
    void tick(double time, double dt) override;
    // The panel, then the caption and the value in the small font.
    void render() override;

    V3 target;
    int32_t side;
    UString caption;
    UString value;

private:
    // The caption as drawn: cut where it would run into the value; worked out at the first draw.
    UString shownCaption;
    bool bCaptionFitted = false;
};
