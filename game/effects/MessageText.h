// Announcements on the screen: a text laid out in lines whose letters fly in one by one from the
// middle of each line and fly out again; where letters cannot be animated (right-to-left
// languages, or by choice) whole coloured runs fade in and out instead. Local to each peer.
#pragma once

#include "engine/core/text/UString.h"
#include "engine/media/graphics/Renderable.h"

class FontQuad;

// One glyph of a message: it stretches in from the line centre, holds, and flies outward, a
// little stretched, as it fades.
class FlyingLetter : public Renderable
{
public:
    FlyingLetter(Skin* sprite, const V3& at, float lineCentre, float lineHalfWidth, double duration, UColor colour);
    void tick(double time, double dt) override;

    float lineCentreX;
    float spread;
    V3 home;
    double delay;
    double hold;
};

class MessageText : public ZeqBase
{
public:
    enum Align : int32_t { CENTRE_X = 4, RIGHT_X = 8, CENTRE_Y = 0x10, BOTTOM_Y = 0x20 };

    MessageText(FontQuad* font, float x, float y, float depth, bool perLetter, int32_t align);
    // Replaces the previous text at once; an empty text only clears it.
    void setText(const UString& text, double duration);
    void tick(double time, double dt) override;
    // Letters are animated only for languages read left to right.
    bool animatesLetters() const;

    float maxWidth;
    bool removeWhenEmpty = true;
    // The top of the text last laid out (y up, in the units of `y`); it stands while the text shows.
    float shownTop = 0.0f;
    FontQuad* font;
    float x;
    float y;
    float depth;
    bool perLetter;
    int32_t align;
};
