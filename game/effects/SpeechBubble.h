// The balloon a ship carries for chat lines and short remarks: a nine-patch panel sized to its
// word-wrapped text, shown for a time that follows the text's length, up and to the right of its
// speaker and turned to the other side where that would leave the view.
#pragma once

#include "engine/core/text/UString.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/media/graphics/Vertex.h"

#include <memory>

class FontQuad;
class NinePatchQuad;
class TextParagraph;

class SpeechBubble : public Renderable
{
public:
    SpeechBubble();
    ~SpeechBubble() override;

    // A duration of 0 or less: 0.1 s a character, at least 2.5 s. A width of 0 or less: a third
    // of the screen. An empty text hides the bubble.
    void setText(const UString& newText, double duration, float width);
    // Places the bubble beside its speaker at `unitScale` world units a panel unit: its bottom-left
    // corner at the speaker + SPEAKER_OFFSET; left of the speaker where it would pass the view's
    // right edge, below where it would pass the top (the panel mirrored, its tail towards the
    // speaker); then moved inside the view, its shadow too. A bubble larger than the view is drawn
    // smaller to fit. Without a view it keeps the first place.
    void placeBeside(const V3& speaker, float unitScale, const FloatRect* view);
    void tick(double time, double dt) override;
    void render() override;

    // The panel's size (at least 40 x 40).
    float panelWidth() const;
    float panelHeight() const;

    // World units from the speaker to the bubble's nearest corner, and how far below the panel its
    // shadow falls.
    static constexpr V3 SPEAKER_OFFSET{10.0f, 10.0f, 0.0f};
    static constexpr float SHADOW_DROP = 2.0f;
    // Panel units the text stands off the panel's middle, away from the tail.
    static constexpr float TEXT_LIFT = 5.0f;
    // The text is drawn this many times its font's size, so that its capitals stand 11 pixels or
    // more in a game on a screen of 1024 x 768 pixels.
    static constexpr float TEXT_SCALE = 1.3f;

    bool autoRemove = true;
    FontQuad* font = nullptr;
    std::unique_ptr<TextParagraph> text;
    // A dark blue at 7:1 or more on the white panel.
    UColor defaultColour = 0xff0a4280u;
    double remaining = 0.0;
    NinePatchQuad* panel = nullptr; // the skin, owned
};
