// The notice over the main menu at start-up when a file of the data folder could not be used: one
// line per file saying which it was, where a damaged one was kept and that the defaults are in use,
// with one button (or Escape) that removes it. Shown only when there is something to say.
#pragma once

#include "engine/core/text/UString.h"
#include "game/frontend/gui/ContextMenu.h"

#include <vector>

class MenuButton;
class MessageViewer;

class ContextFileNotice : public ContextMenu
{
public:
    static constexpr int BUTTON_WIDTH = 160;
    // Room for three files' notices, each wrapped over a few lines.
    static constexpr int MAX_LINES = 15;

    explicit ContextFileNotice(std::vector<UString> notices);

    // The notices are written when the screen first shows, so that the log has them when the
    // player reads them.
    void onActivate(bool bFirstTime) override;
    void tickContents(double time, double dt) override;

    std::vector<UString> notices;
    MessageViewer* messages;
    MenuButton* okButton;
};
