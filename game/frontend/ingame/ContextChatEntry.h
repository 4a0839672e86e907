// The chat strip of a network game: a panel half off the bottom edge with a one-line text box that
// takes typing wherever the pointer is. Releasing Return sends the line as the local player's chat
// message (an empty line sends nothing) and closes the strip; releasing Escape closes it without
// sending. The root object opens it, ticks and draws it above the game and any overlay, and deletes
// it once it is done; the game does not stop meanwhile. What was typed between the chat key's press
// and the strip's opening stands in the line already.
#pragma once

#include "engine/core/text/UString.h"
#include "engine/media/graphics/Context.h"
#include "game/player/PlayerInfo.h"

class MenuEditBox;
class MenuPanel;

class ContextChatEntry : public Context
{
public:
    // Layout in screen units: the panel spans the screen less PANEL_MARGIN, its centre on the
    // bottom edge; the box stands BOX_RISE above that edge, BOX_X right of the centre.
    static constexpr float PANEL_MARGIN = 100.0f;
    static constexpr float PANEL_HEIGHT = 140.0f;
    static constexpr float BOX_X = 75.0f;
    static constexpr float BOX_RISE = 30.0f;
    // The line takes what a chat message carries, so that what stands in it is what goes out.
    static constexpr int MAX_LINE = PlayerInfo::MAX_CHAT;
    // The box's caption, left of it, stays this far inside the panel's left edge.
    static constexpr float CAPTION_INSET = 20.0f;

    // `typedAhead`: what was typed after the chat key went down, before the strip opened.
    explicit ContextChatEntry(const UString& typedAhead = UString());

    void tickContents(double time, double dt) override;

    UString text;
    MenuPanel* panel = nullptr;
    MenuEditBox* editBox = nullptr;
};
