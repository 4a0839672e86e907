// One string in a bitmap font at a place in a context: alignment flags, an optional drop shadow,
// an optional delay, a lifetime with fade-in and fade-out of its alpha, and self-deletion when the
// lifetime is over. The text is drawn as it is; `TextBlock` is the form that reads colour markup.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/core/text/UString.h"
#include "engine/core/text/V3.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextMarkup.h"
#include "engine/media/graphics/Renderable.h"

class TextLabel : public Renderable
{
public:
    TextLabel(const V3& position, const UString& text, FontQuad* font, UColor colour);
    ~TextLabel() override;

    // Delay, age and fades; the label's children are not ticked.
    void tick(double time, double dt) override;
    void render() override;

    // Alpha of the shadow at full label alpha, and where it falls (two units below).
    static constexpr int SHADOW_ALPHA = 64;
    static constexpr V3 SHADOW_OFFSET{0.0f, -2.0f, 0.0f};

    bool bDeleteWhenExpired = true;
    bool bShadow = true;
    double delay = 0.0;
    double lifetime = 999999.0;
    double fadeInTime = 0.0;
    double fadeOutTime = 0.0;
    TextAlignFlags flags = 5;
    FontQuad* pFont;
    UString text;
    double age = 0.0;
    // Where the text came from; a block laid out from an outside text shows broken colour codes
    // instead of stopping.
    MarkupSource markupSource = MARKUP_OWN;
};

// A label's text wrapped into lines, with one child label per coloured run. The owner label is
// only a template: its font, text, colour, flags, scale, shadow and timing are copied; a scaled
// owner's lines still wrap within the block's width.
class TextBlock : public ZeqBase
{
public:
    TextBlock(TextLabel& owner, int32_t maxWidth);

    // The labels, then the block's own end once they have all gone.
    void tick(double time, double dt) override;

    float width = 0.0f;
    float height = 0.0f;
    bool bDeleteWhenEmpty = true;
};
