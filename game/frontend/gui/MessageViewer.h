// A scrolling list of text lines: system and chat messages, status lines of the network screens,
// the beta notice. The owner places and styles it through its fields and adds messages; each is
// word-wrapped, logged, and only the newest maxLines lines are kept. With a fade time the text
// fades out during the last second of that time after the newest message.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/UColor.h"
#include "engine/core/text/UString.h"
#include "engine/core/text/V3.h"

#include <deque>

class FontQuad;

class MessageViewer : public ZeqBase
{
public:
    MessageViewer();

    void addMessage(const UString& text);
    // The children are not ticked.
    void tick(double time, double dt) override;
    void render() override;

    int width;
    int maxLines = 9;
    V3 position;
    float lineSpacing;
    UColor color = 0xFFFFFFFFu;
    int align = 4;
    double fadeTime = 0.0;
    bool growUpward = false;
    bool dimOlder = false;
    bool hidden = false;
    FontQuad* font;
    std::deque<UString> lines;
    double lastMessageTime = 0.0;
    float alpha = 1.0f;

    // The engine's clock, which the fade follows.
    static double now();
};
