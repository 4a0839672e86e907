// The in-game HUD: the controller's four message lines (titles at the top, tips at the bottom),
// the local player's score, lives and missiles in the top corners, and bonus popups that rise on
// the right and fade. It draws through its own camera above the world, and hands the controller
// the way to show a bonus popup.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/core/text/UString.h"
#include "engine/media/graphics/Context.h"

#include <cstdint>
#include <deque>

class FontQuad;
class MessageText;
class GameController;

class ContextHud : public Context
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr double POPUP_SECONDS = 2.5;
    static constexpr size_t MAX_POPUPS = 4;

    ContextHud();

    void tickContents(double time, double dt) override;
    void renderContents() override;

    void addBonusPopup(UColor colour, const UString& title, const UString& line);
    // Lays out a text on a message line (0 to 3: messengers 1, 2, 3 and the tips) for the duration.
    void showMessage(int32_t line, const UString& text, double duration);
    // The line's message text; made on first use, null while the game has no fonts.
    MessageText* messageLine(int32_t line);

    // The controller this HUD belongs to (its parent).
    GameController* controller() const;

    struct Popup {
        UColor colour;
        UString title;
        UString line;
        double age = 0.0;
    };
    // Newest last; the oldest goes when a fifth arrives.
    std::deque<Popup> popups;
    // The title lines and the tip line, children of the HUD that stay for the whole game.
    MessageText* messageLines[4] = {};

private:
    void drawScoreboard(float w2, float h2);
    void drawPopups(float w2);
    static FontQuad* font(int32_t size);
};
