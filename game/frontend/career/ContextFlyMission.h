// The mission start behind the hub's first button: continue the saved mission or start a new one,
// and for a new one the difficulty (the third only with the "Superstar hero" unlockable on). NEXT
// closes the screen and starts a solo game above the hub; a new mission first forgets both saved
// games of the current profile, so that the game cannot resume them.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class MenuButton;
class MenuRadioButton;
class TextLabel;

class ContextFlyMission : public ContextMenu
{
public:
    enum Selection { CONTINUE_MISSION = 0, NEW_MISSION = 1 };

    // Layout in screen units: the radio buttons' column, the hint labels' column (mirrored in
    // right-to-left languages), the difficulty column, and each row's drop below the top row.
    static constexpr float RADIO_X = -128.0f;
    static constexpr float HINT_X = -98.0f;
    static constexpr float DIFFICULTY_X = -48.0f;
    static constexpr float CONTINUE_HINT_DROP = 15.0f;
    static constexpr float NEW_MISSION_DROP = 75.0f;
    static constexpr float NEW_MISSION_HINT_DROP = 90.0f;
    static constexpr float DIFFICULTY_DROPS[3] = {150.0f, 190.0f, 230.0f};
    static constexpr float DIFFICULTY_ZOOM = 0.75f;
    // A teal quieter than the captions that still reads on the screen's dark backdrop, in the small
    // font enlarged so that its capitals stand 11 pixels or more on a screen of 1024 x 768 pixels:
    // the small font's own are 9 and the tiny font's 7, too small to read at a glance.
    static constexpr uint32_t HINT_COLOUR = 0xff50b8dcu;
    static constexpr float HINT_SCALE = 1.3f;
    static constexpr float CORNER_INSET = 80.0f;
    static constexpr int CORNER_WIDTH = 160;

    ContextFlyMission();

    void tickContents(double time, double dt) override;

    MenuButton* nextButton = nullptr;
    MenuRadioButton* continueButton = nullptr;
    MenuRadioButton* difficultyButtons[3] = {};
    int selection = CONTINUE_MISSION;
    // The hint under "Continue mission" (null without a saved game) and the one under "Start new
    // mission".
    TextLabel* continueHint = nullptr;
    TextLabel* newMissionHint = nullptr;
};
