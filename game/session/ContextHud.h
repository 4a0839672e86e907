// The in-game HUD, drawn over the play area on client roles only (the server's copy neither ticks
// nor draws): the score corner with a counter that runs up to the score, the counter corner (lives,
// missiles, weapon power, food), the five-segment heat bar and its overheat beep, the destruction
// meter, the progress indicator, the scoreboard of network games, the touch buttons, the bonus
// popups, the controller's four message lines and a debug overlay of the wave counters. It reads
// the controller, the player records and the configuration every frame and changes none of them.
// Every panel of the HUD fades while a ship or its speech bubble lies under it, so that no ship is
// hidden in a corner of the screen.
#pragma once

#include "engine/core/text/UString.h"
#include "engine/media/animation/InterpolatedValue.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/graphics/Vertex.h"
#include "game/shell/ProgressBar.h"

#include <cstdint>
#include <vector>

class FontQuad;
class MessageText;
class NinePatchQuad;
class GameController;
class PlayerInfo;

// What the local player's shots dealt in one frame, kept for a quarter of a second.
class DamageSample : public ZeqBase
{
public:
    DamageSample(float amount, double time) : amount(amount), time(time) {}
    float amount;
    double time;
};

class ContextHud : public Context
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t HEAT_SEGMENTS = 5;
    // Heat h fills segment i by (h - HEAT_START[i]) / HEAT_SPAN[i].
    static constexpr float HEAT_START[HEAT_SEGMENTS] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f};
    static constexpr float HEAT_SPAN[HEAT_SEGMENTS] = {0.96f, 0.87f, 0.78f, 0.69f, 0.6f};
    // The beep sounds below this coolant and is armed again above the second.
    static constexpr float BEEP_COOLANT = 0.15f;
    static constexpr float REARM_COOLANT = 0.3f;
    // The score corner, in screen units from the screen edge: the score's far end (the number
    // grows toward the edge, and 999,999,999 fits the well) and the middle of the heat gauge.
    static constexpr float SCORE_END = 170.0f;
    static constexpr float HEAT_MIDDLE = 250.0f;
    // The progress gauge (a boss's health) stands on its plate at the bottom middle of the
    // screen, under the play and clear of the bosses at the top: the plate's height, the bar's
    // middle (left of the screen's middle and above the bottom edge) and where the percentage
    // starts, right of the bar.
    static constexpr float GAUGE_PLATE_HEIGHT = 30.0f;
    static constexpr float GAUGE_BAR_X = -60.0f;
    static constexpr float GAUGE_Y = 14.0f;
    static constexpr float GAUGE_TEXT_X = 12.0f;
    // Bonus popups: how many stand in the list, how far apart, and the scroll speed.
    static constexpr int32_t SHOWN_POPUPS = 5;
    static constexpr float POPUP_SPACING = 30.0f;
    // Damage per second that fills the destruction meter, and where it rests.
    static constexpr double FULL_DAMAGE_RATE = 8000.0;
    static constexpr double RESTING_LEVEL = 0.025;
    static constexpr int32_t DESTRUCTION_METER = 15;
    static constexpr uint32_t DEBUG_COUNTERS = 0x100;
    // The scoreboard of a network game: a panel SCOREBOARD_MARGIN inside the top edge and the edge
    // the reading ends at, SCOREBOARD_WIDTH wide, with the title's row and a row per player of
    // SCOREBOARD_ROW each; the names and values keep SCOREBOARD_PADDING inside its sides.
    static constexpr float SCOREBOARD_MARGIN = 6.0f;
    static constexpr float SCOREBOARD_WIDTH = 216.0f;
    static constexpr float SCOREBOARD_ROW = 24.0f;
    static constexpr float SCOREBOARD_PADDING = 8.0f;
    // The rows' texts start this far below the panel's top, and the panel ends this far below the
    // last row.
    static constexpr float SCOREBOARD_TOP_GAP = 4.0f;
    static constexpr float SCOREBOARD_BOTTOM_GAP = 6.0f;
    // The HUD's panels. Each fades to FADED_PANEL (its opacity) while a ship or its speech bubble
    // lies under it, and back, at PANEL_FADE_RATE opacity a second. A ship counts within
    // SHIP_REACH world units of its position.
    enum Panel : int32_t {
        PANEL_SCORE,
        PANEL_COUNTERS,
        PANEL_GAUGE,
        PANEL_SCOREBOARD,
        PANEL_DESTRUCTION,
        PANEL_COUNT,
    };
    static constexpr float FADED_PANEL = 0.25f;
    static constexpr float PANEL_FADE_RATE = 4.0f;
    static constexpr float SHIP_REACH = 36.0f;

    ContextHud();
    ~ContextHud() override;

    void tickContents(double time, double dt) override;
    void renderContents() override;

    // Lays out a text on a message line (0 to 3: messengers 1, 2, 3 and the tips) for the duration.
    void showMessage(int32_t line, const UString& text, double duration);
    // The line's message text; made on first use, null while the game has no fonts.
    MessageText* messageLine(int32_t line);

    // The lowest y at the bottom middle of the screen that the HUD leaves clear for a line of text
    // (a tip, a menu's hint): the top of the progress gauge's plate while this peer shows the
    // gauge, else the screen's bottom edge.
    float lowestClearY() const;
    // The same above the tip line while a tip shows: where a menu over the paused game puts its hint.
    float lowestClearYAboveTip() const;
    // The controller this HUD belongs to (its parent).
    GameController* controller() const;
    // The value the score corner shows for a score.
    int32_t shownScore(int32_t score) const;
    // The screen size the layout was made for (the graphics device's, or the logical default).
    static int32_t screenWidth();
    static int32_t screenHeight();
    // Where a panel stands on the screen now, in screen units; empty (left > right) while it is not
    // shown.
    FloatRect panelBox(int32_t panel) const;

    MessageText* messageLines[4] = {};
    // BonusPopup children appended by the player record; not a child of the HUD.
    ZeqBase bonusList;
    // -1: the score corner on the left; +1: on the right (second local player, or mirrored).
    int32_t hudSide = -1;
    int32_t scoreboardColumn = 0;
    InterpolatedValue scoreCounter{1.25f, 1};
    float listScroll = 0.0f;
    ProgressBar* heatSegments[HEAT_SEGMENTS] = {};
    ProgressBar* progressBar = nullptr;
    ProgressBar* destructionBar = nullptr;
    InterpolatedValue destructionLevel{4.0f, 1};
    bool overheatBeepArmed = true;
    ZeqBase damageSamples;
    TextLabel destructionLabel;
    Renderable touchMarker;
    // The touch buttons: menu, missile, fire.
    V3 touchAnchors[3];
    // Damage per second over the last quarter of a second, as last measured.
    double damageRate = 0.0;
    // Each panel's opacity now (1 opaque), and what lay under the panels at the last tick: the
    // boxes of the ships and of their speech bubbles on the screen.
    float panelOpacity[PANEL_COUNT] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<FloatRect> shipBoxes;

private:
    bool runsHere() const;
    void tickBonusList(double time, double dt);
    void tickHeat(PlayerInfo& player);
    void tickDestruction(PlayerInfo& player, double time, double dt);
    void renderPlayerParts(PlayerInfo& player);
    void drawScoreCorner(const PlayerInfo& player);
    void drawProgressGauge();
    void drawCounterCorner(PlayerInfo& player);
    void drawScoreboard();
    void drawTouchButtons(const PlayerInfo& player);
    void drawDebugLines();
    void hookController();
    // Where the panels stand, in screen units: the score corner and the counters' corner of a side,
    // the gauge's plate, and the scoreboard's panel for n players on the side the reading ends at.
    static V3 scoreCorner(int32_t side);
    static V3 counterCorner(int32_t side);
    static V3 gaugePlate();
    static FloatRect scoreboardBox(int32_t players);
    void measureShips();
    void tickPanelFades(double dt);
    // The scoreboard's panel: its size follows the players' count.
    NinePatchQuad* scoreboardPanel = nullptr;
    Renderable scoreboardSprite;
    static FontQuad* font(int32_t size);
};
