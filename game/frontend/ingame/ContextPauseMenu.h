// The in-game pause menu: a "Paused" panel over the frozen game with Resume, Quit game and a mute
// box. The root object opens it on the server when any player presses Escape or Pause, every peer
// shows its own copy (created by its class id) and the game stands still for everyone until it is
// closed on every peer. In network games it also shows the other players' pointers with their
// names in their colours, lightened to read on the dialog (in a replay every player's), each once
// it has moved over the menu: a player who has not pointed at it (one who plays by keyboard keeps
// the pointer where the game started it) has nothing to show there. Its hints stand clear of the
// game's progress gauge. When it closes, the mouse pointer goes back to where it was when the game
// was paused.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

#include <cstdint>
#include <utility>
#include <vector>

class MenuButton;
class MenuConfigCheckbox;
class PlayerInfo;

class ContextPauseMenu : public ContextGameMenu
{
    ZEQ_DECLARE_CLASS();

public:
    // Layout in screen units.
    static constexpr float PANEL_WIDTH = 384.0f;
    static constexpr float MUTE_X = -103.0f;
    // Where another player's name stands (its top left) from the tip of that player's pointer: just
    // right of the arrow, which reaches about 11 units right of its tip and 16 below it, level with
    // its lower half, so that the name reads as the arrow's label.
    static constexpr V3 NAME_OFFSET{14.0f, -10.0f, 0.0f};
    static constexpr uint32_t NAME_FLAGS = 0x203;
    // Another player's name is drawn in his colour, lightened where that is too dark to stand at
    // this contrast or more on the dialog's navy: the guidelines' 4.5 for text, with a margin for the
    // small font's softened strokes.
    static constexpr double NAME_CONTRAST = 5.0;

    ContextPauseMenu();

    void onActivate(bool bFirstTime) override;
    void onDeactivate(bool bClosing) override;
    void tickContents(double time, double dt) override;
    void renderContents() override;
    // Above the paused game's HUD at the bottom middle: its progress gauge and its tip stay in sight.
    float hintBottom() const override;

    MenuButton* resumeButton = nullptr;
    MenuButton* quitButton = nullptr;
    MenuConfigCheckbox* muteBox = nullptr;
    V3 savedPointerPosition;
    int savedInputMode = 0;

private:
    void renderOtherPointers();
    // Whether the player's pointer has moved since the menu first showed it.
    bool hasPointerMoved(const PlayerInfo& player);

    // Each other player's pointer where the menu first saw it, by connection.
    struct SeenPointer {
        uint32_t connectionId;
        V3 first;
        bool bMoved;
    };
    std::vector<SeenPointer> seenPointers;
    // A player's colour lifted to NAME_CONTRAST, found once for each colour rather than every frame.
    UColor nameColour(uint32_t colourKey);
    static constexpr size_t NAME_COLOURS_KEPT = 8;
    std::vector<std::pair<uint32_t, UColor>> nameColours;
};
