// The balloon a ship carries for chat lines and short remarks: a nine-patch panel sized to its
// word-wrapped text, shown for a time that follows the text's length.
#pragma once

#include "engine/core/text/UString.h"
#include "engine/media/graphics/Renderable.h"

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
    void tick(double time, double dt) override;
    void render() override;

    // The panel's size (at least 40 x 40).
    float panelWidth() const;
    float panelHeight() const;

    bool autoRemove = true;
    FontQuad* font = nullptr;
    std::unique_ptr<TextParagraph> text;
    UColor defaultColour = 0xff00a8f0u;
    double remaining = 0.0;
    NinePatchQuad* panel = nullptr; // the skin, owned
};
