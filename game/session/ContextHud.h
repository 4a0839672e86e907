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

private:
    void drawMessages(GameController& gc, float w2, float h2);
    void drawScoreboard(float w2, float h2);
    void drawPopups(float w2);
    static FontQuad* font(int32_t size);
};
