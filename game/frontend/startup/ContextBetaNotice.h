// The notice over the main menu at start-up: "BETA" and a few lines about the evaluation build,
// with one button (or Escape, or Enter wherever the pointer rests) that removes it and leaves the
// menu.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class MenuButton;
class MessageViewer;

class ContextBetaNotice : public ContextMenu
{
public:
    static constexpr int BUTTON_WIDTH = 160;

    ContextBetaNotice();

    // The notice's lines are written when it first shows, so that the log has them when the
    // player reads them.
    void onActivate(bool bFirstTime) override;
    void tickContents(double time, double dt) override;

    MessageViewer* messages;
    MenuButton* okButton;
};
