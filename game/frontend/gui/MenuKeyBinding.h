// One control's key: the item shows the name of the key (or joystick button) bound to it; a press
// opens `ContextKeyCapture`, which waits for the next key. Once the item's screen is on top again
// the captured code is taken away from every other control of both players and from the chat key,
// then bound here. Escape in the popup keeps the old binding.
#pragma once

#include "game/frontend/gui/ContextPopup.h"
#include "game/frontend/gui/MenuItem.h"

class MenuKeyBinding : public MenuItem
{
public:
    MenuKeyBinding(const V3& position, int* binding, const UString& caption, const UString& hint);

    void tick(double time, double dt) override;
    void renderOverlay(const V3& position) override;

    // One key slot of the configuration.
    int* binding;
    // Written by the capture popup; 0 while nothing was captured.
    int capturedKey = 0;
};

// The popup that waits for a key: no button; the first code that went down is stored, and the
// popup closes on the first frame after it without a new press. A pointer press, a primary-fire
// key (after it was stored) or Escape (stored as 1, which the item ignores) close it as well.
class ContextKeyCapture : public ContextPopup
{
public:
    ContextKeyCapture(int* keyTarget, const UString& title, const UString& text);

    void tickContents(double time, double dt) override;

    int* keyTarget;
};

// The display name of an input code; empty for 0 and for codes outside the table.
UString inputCodeName(int code);
